// talvero-install [DIR]: creates an installation (DIR, DIR/daten, tv.ini), or adopts a
// directory that holds one already, such as a copy from an old PC.
#include <cstdio>
#include <string>

#include "platform/commandline.hpp"
#include "store/accountfiles.hpp"
#include "store/fileerror.hpp"
#include "store/settings.hpp"

int main(int argc, char** argv) {
  const char* argument = nullptr;
  if (const int code = readCommandLine(argc, argv, "Aufruf: talvero-install [VERZEICHNIS]", argument); code >= 0)
    return code;
  std::string error;
  const std::string dir = installationDirectory(argument, error);
  if (dir.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  try {
    // Adopting rewrites tv.ini, which a running tv (or the change it left for the next start)
    // holds: as the launcher, nothing is done while another program has the books, and a
    // change a crash cut short is completed first.
    const BooksSession session(installPathOf(dir), BooksAccess::Changing, true);
    if (!session.held) {
      std::fputs(BooksInUse, stderr);
      return 1;
    }
    if (installInto(dir) == InstallResult::Created)
      std::printf("Talvero ist in %s installiert.\n", printableText(dir).c_str());
    else
      std::printf("Die vorhandene Installation in %s wurde übernommen.\n", printableText(dir).c_str());
  } catch (const FileError& failure) {
    std::fprintf(stderr, "%s\n", fileErrorMessage(failure).c_str());
    return failure.code;
  } catch (const DamagedSettingsFile& damage) {
    std::fprintf(stderr, "%s\n", damage.message.c_str());
    return 100;
  }
  return 0;
}
