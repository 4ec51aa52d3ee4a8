/*
 * Reads program arguments in two ways. readCommandLine handles a single optional directory and
 * prints the usage itself, while scanArguments only sorts the arguments into kinds and prints
 * nothing. Its caller passes the entries to commonAnswer, which turns help and errors into output
 * and an exit code, or answers -1 to let the caller go on.
 */
#include "platform/commandline.hpp"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "platform/printabletext.hpp"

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
    // The short circuit keeps refused options out of the count, so given counts directories alone.
    if ((!optionsEnded && argument[0] == '-') || ++given > 1) {
      std::fprintf(stderr, "%s\n", usage);
      return 2;
    }
    directory = argument;
  }
  return -1;
}

std::vector<ScannedArgument> scanArguments(int argc, char** argv, const std::vector<std::string>& flags,
                                           const std::vector<std::string>& valued) {
  const auto named = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  std::vector<ScannedArgument> scanned;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    ScannedArgument found;
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      // text points into argv and is valid only as long as argv is.
      found.text = argv[i];
      scanned.push_back(found);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    found.name = argument;
    if (argument == "-h" || argument == "--help") {
      found.kind = ArgumentKind::Help;
    } else if (named(flags, argument)) {
      found.kind = ArgumentKind::Option;
    } else if (const size_t equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      // The first "=" splits: "--from=a=b" gives the name "--from" and the value "a=b". Only
      // valued is searched, so a flag written with "=" becomes Unknown.
      found.name.resize(equals);
      found.kind = named(valued, found.name) ? ArgumentKind::Option : ArgumentKind::Unknown;
      found.value = argument.substr(equals + 1);
    } else if (!named(valued, argument)) {
      found.kind = ArgumentKind::Unknown;
    } else if (i + 1 < argc) {
      found.kind = ArgumentKind::Option;
      // The next argument is taken whatever it looks like: with both names in valued, "--from
      // --to" gives "--from" the value "--to".
      found.value = argv[++i];
    } else {
      found.kind = ArgumentKind::NoValue;
    }
    scanned.push_back(found);
    if (found.kind == ArgumentKind::Unknown || found.kind == ArgumentKind::NoValue) break;
  }
  return scanned;
}

int commonAnswer(const ScannedArgument& scanned, const char* usage) {
  std::string why;
  switch (scanned.kind) {
    case ArgumentKind::Plain:
    case ArgumentKind::Option:
      return -1;
    case ArgumentKind::Help:
      std::printf("%s\n", usage);
      return 0;
    case ArgumentKind::Unknown:
      why = "Unbekannte Angabe: " + printableText(scanned.name);
      break;
    case ArgumentKind::NoValue:
      why = scanned.name + " braucht einen Wert.";
      break;
  }
  std::fprintf(stderr, "%s\n%s\n", why.c_str(), usage);
  return 2;
}
