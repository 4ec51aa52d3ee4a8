/*
 * Feeds short argument lists to the command line scanner and compares what it finds, in order,
 * with expected texts. A helper puts a program name in front, scans with one flag and two options
 * that take a value, and flattens each result to a string, so a table row states a whole outcome.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/commandline.hpp"

namespace {

// The scan of `arguments` (after the program's name), one "kind:name=value" or the plain text
// per argument.
std::vector<std::string> scan(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "talvero-export");
  // The pointers lead into the strings' own buffers, so the program's name must be inserted before
  // them: a later insertion could move the strings.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  std::vector<std::string> seen;
  for (const ScannedArgument& a : scanArguments(static_cast<int>(argv.size()), argv.data(), {"--archive"},
                                                {"--format", "-o"})) {
    switch (a.kind) {
      case ArgumentKind::Plain: seen.push_back(a.text); break;
      case ArgumentKind::Option: seen.push_back("option:" + a.name + "=" + a.value); break;
      case ArgumentKind::Help: seen.push_back("help:" + a.name); break;
      case ArgumentKind::Unknown: seen.push_back("unknown:" + a.name); break;
      case ArgumentKind::NoValue: seen.push_back("novalue:" + a.name); break;
    }
  }
  return seen;
}

}  // namespace

TEST(ScanArguments, OptionsValuesAndPlainArguments) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> seen;
  } cases[] = {
      {{"--format", "csv", "DIR"}, {"option:--format=csv", "DIR"}},
      {{"--format=html", "-o", "a.html"}, {"option:--format=html", "option:-o=a.html"}},
      {{"--format="}, {"option:--format="}},
      {{"--archive", "--archive=1", "DIR"}, {"option:--archive=", "unknown:--archive"}},
      {{"-o"}, {"novalue:-o"}},
      {{"--format", "--archive"}, {"option:--format=--archive"}},  // a value may start with "-"
      {{"-x", "DIR"}, {"unknown:-x"}},
      {{"--bogus=1"}, {"unknown:--bogus"}},
      {{"-o=a"}, {"unknown:-o=a"}},
      {{"DIR", "-h", "--help"}, {"DIR", "help:-h", "help:--help"}},
      {{"--", "-x", "--format"}, {"-x", "--format"}},
      {{"", "-"}, {"", "unknown:-"}},
  };
  for (const Case& c : cases) {
    // Brackets keep an empty argument visible in a failure message: {"", "-"} shows as "[][-]".
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    EXPECT_EQ(scan(c.arguments), c.seen) << shown;
  }
}
