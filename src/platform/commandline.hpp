// The command lines of the programs: the installer's and the launcher's one optional directory
// with -h/--help, and the named options of the export and the import.
#pragma once

#include <string>
#include <vector>

// Reads "[DIR]": -h or --help prints `usage` to standard output (answer 0); any other
// argument that starts with "-", or more than one argument, prints it to standard error
// (answer 2). Otherwise answers -1 and sets `directory` to the argument, or to nullptr
// without one. "--" ends the options, so a directory named "-x" can still be given.
int readCommandLine(int argc, char** argv, const char* usage, const char*& directory);

enum class ArgumentKind {
  Plain,    // not an option: `text` is the argument as given
  Option,   // a named option: `name`, and `value` for one that takes a value
  Help,     // -h or --help
  Unknown,  // an option not named (`name`, up to an "="); nothing follows it
  NoValue,  // a named option with a value, last without it; nothing follows it
};

struct ScannedArgument {
  ArgumentKind kind = ArgumentKind::Plain;
  std::string name;
  std::string value;
  const char* text = nullptr;
};

// The arguments in their order, each option with its value: "--name VALUE" or "--name=VALUE"
// for the names in `valued`, the names in `flags` alone; "--" ends the options (it is not
// listed), so a file named "-x" can still be given. The caller takes them in order, so the
// first wrong one is the one it names.
std::vector<ScannedArgument> scanArguments(int argc, char** argv, const std::vector<std::string>& flags,
                                           const std::vector<std::string>& valued);

// What every program answers to the scan's Help, Unknown and NoValue: -h/--help prints `usage`
// to standard output (0); an unknown option ("Unbekannte Angabe: -x") or one missing its value
// ("--from braucht einen Wert.") prints why and `usage` to standard error (2). -1 for an
// argument or option the caller takes.
int commonAnswer(const ScannedArgument& scanned, const char* usage);
