// The programs keep the modes of the files they replace: after `chmod 600 daten/*` an import
// leaves the account it books into at 0600, and the export's -o keeps an old output's mode (a
// link's target its own) and gives a new one what the umask leaves of 0666.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/books.hpp"
#include "support/filemodes.hpp"
#include "support/programrun.hpp"
#include "support/tempdir.hpp"

namespace {

// Runs the import and export programs on fresh books and compares file modes afterwards. Each case
// prepares files in the installation's directory, starts one program under a chosen umask, then
// looks at the modes and contents left behind. Preparation uses relative paths, so the working
// directory has to be set first.
const std::string Import = std::string(TALVERO_BIN_DIR) + "/talvero-import";
const std::string Export = std::string(TALVERO_BIN_DIR) + "/talvero-export";

void closeTheBooks() {
  for (const auto& entry : std::filesystem::directory_iterator("daten")) setMode(entry.path().string(), 0600);
}

}  // namespace

TEST(Programs, KeepTheModesOfTheFilesTheyReplace) {
  struct Case {
    const char* name;
    mode_t umask;
    std::function<void()> prepare;
    std::string program;
    std::vector<std::string> arguments;  // the installation's directory follows
    std::vector<std::pair<std::string, mode_t>> after;
  };
  const std::string statement = std::string(TALVERO_FIXTURES) + "/statements/camt053.xml";
  // Each umask would give a new file a mode other than the kept one: under 022 it would be 0644,
  // not 0600, and under 077 it would be 0600, not the link target's 0640. For new outputs, 0666
  // without 002 is 0664.
  const std::vector<Case> cases = {
      {"an import into books at 0600", 022, closeTheBooks, Import, {"--account", "2", statement},
       {{"daten/konto2.dat", 0600}, {"daten/konto1.dat", 0600}}},
      {"an export over an output at 0600", 022, [] { writeFileBytes("out.csv", {'a'}); setMode("out.csv", 0600); },
       Export, {"--format", "csv", "-o", "out.csv"}, {{"out.csv", 0600}}},
      {"an export over a link to an output at 0640", 077,
       [] {
         writeFileBytes("real.csv", {'a'});
         setMode("real.csv", 0640);
         std::filesystem::create_symlink("real.csv", "out.csv");
       },
       Export, {"--format", "csv", "-o", "out.csv"}, {{"real.csv", 0640}}},
      {"an export to a new output under umask 002", 002, [] {}, Export, {"--format", "csv", "-o", "out.csv"},
       {{"out.csv", 0664}}},
      {"an export to a new output under umask 077", 077, [] {}, Export, {"--format", "csv", "-o", "out.csv"},
       {{"out.csv", 0600}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchedInstallation books({{"GIRO", "100.00", 100}, {"SPAR", "0.00", 0}});
    // Drops the trailing slash of the directory's path.
    const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
    ASSERT_EQ(::chdir(root.c_str()), 0);
    c.prepare();
    // Taken after the preparation, so a later difference comes from the program alone.
    const std::vector<uint8_t> before = fileBytes("daten/konto2.dat");
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(root);
    Ran ran;
    {
      const UmaskFor mask(c.umask);
      ran = runProgram(c.program, arguments);
    }
    ASSERT_EQ(ran.code, 0) << ran.err;
    // An import that booked nothing would leave the modes alone and prove nothing, so the
    // account's bytes must have changed.
    if (c.program == Import) {
      EXPECT_NE(fileBytes("daten/konto2.dat"), before);
    }
    for (const auto& [path, mode] : c.after) EXPECT_EQ(octal(modeOf(path)), octal(mode)) << path;
    EXPECT_FALSE(pathExists("out.csv~"));
  }
}
