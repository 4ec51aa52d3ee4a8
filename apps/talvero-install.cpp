// talvero-install [DIR]: creates an installation (DIR, DIR/daten, tv.ini), or adopts a
// directory that holds one already, such as a copy from an old PC.
#include <cstdio>
#include <string>

#include "store/fileerror.hpp"
#include "store/settings.hpp"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fputs("Aufruf: talvero-install [VERZEICHNIS]\n", stderr);
    return 2;
  }
  std::string error;
  const std::string dir = installationDirectory(argc == 2 ? argv[1] : nullptr, error);
  if (dir.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  try {
    if (installInto(dir) == InstallResult::Created)
      std::printf("Talvero ist in %s installiert.\n", dir.c_str());
    else
      std::printf("Die vorhandene Installation in %s wurde übernommen.\n", dir.c_str());
  } catch (const FileError& failure) {
    std::fprintf(stderr, "%s\n", fileErrorMessage(failure).c_str());
    return failure.code;
  }
  return 0;
}
