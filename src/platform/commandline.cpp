#include "platform/commandline.hpp"

#include <cstdio>
#include <cstring>

int readCommandLine(int argc, char** argv, const char* usage, const char*& directory) {
  directory = nullptr;
  bool optionsEnded = false;
  int given = 0;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (!optionsEnded && std::strcmp(argument, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0)) {
      std::printf("%s\n", usage);
      return 0;
    }
    if ((!optionsEnded && argument[0] == '-') || ++given > 1) {
      std::fprintf(stderr, "%s\n", usage);
      return 2;
    }
    directory = argument;
  }
  return -1;
}
