// talvero [DIR]: the launcher. Installs DIR when it has no tv.ini, marks the launch in
// tv.ini, changes into DIR and runs tv in its place, so that tv's exit code is its own.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "store/fileerror.hpp"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fputs("Aufruf: talvero [VERZEICHNIS]\n", stderr);
    return 2;
  }
  std::string error;
  const std::string dir = installationDirectory(argc == 2 ? argv[1] : nullptr, error);
  if (dir.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  try {
    if (!std::filesystem::exists(dir + "/" + SettingsFileName)) {
      std::printf("Talvero wird in %s installiert.\n", dir.c_str());
      std::fflush(stdout);
      installInto(dir);
    }
    writeSettingsInt3(dir + "/" + SettingsFileName, 4, LauncherMarker);
  } catch (const FileError& failure) {
    std::fprintf(stderr, "%s\n", fileErrorMessage(failure).c_str());
    return failure.code;
  }
  if (::chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "Laufzeitfehler 3: Pfad nicht gefunden: %s\n", dir.c_str());
    return 3;
  }
  const std::string tv = tvProgram();
  char* const arguments[] = {const_cast<char*>("tv"), nullptr};
  ::execv(tv.c_str(), arguments);
  std::fprintf(stderr, "%s kann nicht gestartet werden: %s\n", tv.c_str(), std::strerror(errno));
  return 127;
}
