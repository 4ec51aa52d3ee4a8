// talvero [DIR]: the launcher. Installs DIR when it has no tv.ini, adopts DIR when its tv.ini
// names another directory (a copied or moved installation), marks the launch in tv.ini,
// changes into DIR and runs tv in its place, so that tv's exit code is its own.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/commandline.hpp"
#include "platform/sdlbackend.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/fileerror.hpp"
#include "store/oscalls.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"

namespace {

// tv lies beside the launcher.
std::string tvProgram() {
  std::error_code failure;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) return "tv";
  return (self.parent_path() / "tv").string();
}

// A refusal goes to standard error, and, started from the desktop menu (no terminal to
// read it in), into a message window too.
int refuse(const std::string& line, int code) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  if (!::isatty(STDERR_FILENO)) showDesktopMessage(line);
  return code;
}

// Brings DIR's tv.ini into the state tv expects: installed, checked, naming DIR, marked.
void prepare(const std::string& dir) {
  const std::string settings = dir + "/" + SettingsFileName;
  if (!fileExists(settings)) {
    // A copy from an old PC may hold TV.INI: installing adopts it.
    if (installInto(dir) == InstallResult::Created)
      std::printf("Talvero wurde in %s installiert.\n", printableText(dir).c_str());
    else
      std::printf("Die vorhandene Installation in %s wurde übernommen.\n", printableText(dir).c_str());
    std::fflush(stdout);
  } else {
    checkSettingsFile(settings);
    const std::string stored = storedInstallPath(settings);
    if (!namesInstallation(stored, dir)) {
      installInto(dir);
      std::printf("Die Installation in %s wurde übernommen (tv.ini nannte %s).\n", printableText(dir).c_str(),
                  printableText(stored).c_str());
      std::fflush(stdout);
    }
  }
  writeSettingsInt3(settings, 4, LauncherMarker);
}

}  // namespace

int main(int argc, char** argv) {
  const char* argument = nullptr;
  if (const int code = readCommandLine(argc, argv, "Aufruf: talvero [VERZEICHNIS]", argument); code >= 0)
    return code;
  std::string error;
  const std::string dir = installationDirectory(argument, error);
  if (dir.empty()) return refuse(error, 2);
  try {
    // Nothing is changed while a tv runs on these books: their tv.ini is the running one's,
    // and the tv started here would be refused anyway.
    // A change of several files that a crash cut short is completed first, as tv would:
    // adopting the installation rewrites tv.ini, which the change may still have to replace.
    const BooksSession session(installPathOf(dir), BooksAccess::Changing, true);
    if (!session.held) {
      std::printf("Talvero läuft bereits.\n");
      std::fflush(stdout);
      if (!::isatty(STDOUT_FILENO)) showDesktopMessage("Talvero läuft bereits.");
      return 0;
    }
    prepare(dir);
    // tv takes the lock itself: the session ends with this block, before tv starts, or tv
    // would refuse its own launcher's lock.
  } catch (const FileError& failure) {
    return refuse(fileErrorMessage(failure), failure.code);
  } catch (const DamagedSettingsFile& damage) {
    return refuse(damage.message, 100);
  }
  if (osCalls.chdir(dir.c_str()) != 0) {
    const FileError failure{dosErrorNumber(errno, FileAccess::Directory), "Verzeichniswechsel", dir};
    return refuse(fileErrorMessage(failure), failure.code);
  }
  const std::string tv = tvProgram();
  char* const arguments[] = {const_cast<char*>("tv"), nullptr};
  ::execv(tv.c_str(), arguments);
  return refuse(printableText(tv) + " kann nicht gestartet werden: " + std::strerror(errno), 127);
}
