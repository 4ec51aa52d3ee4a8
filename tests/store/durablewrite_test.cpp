// The streamed file: replacing a file keeps its mode (a link's target its own), a new one
// follows the umask, and its temporary file is born no more open than the file ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/durablewrite.hpp"
#include "support/filemodes.hpp"
#include "support/tempdir.hpp"

TEST(StreamedFile, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
  struct Case {
    const char* name;
    mode_t umask;
    int before;  // the mode of the old file, -1 for none
    bool linked;  // "out.txt" a link to the file elsewhere
    mode_t after;
  };
  const std::vector<Case> cases = {
      {"a file at 0600", 022, 0600, false, 0600},
      {"a file at 0640 under umask 077", 077, 0640, false, 0640},
      {"a read-only file", 022, 0444, false, 0444},
      {"a link to a file at 0600", 022, 0600, true, 0600},
      {"a new file under umask 077", 077, -1, false, 0600},
      {"a new file under umask 022", 022, -1, false, 0644},
      {"a new file under umask 002", 002, -1, false, 0664},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string file = c.linked ? "elsewhere.txt" : "out.txt";
    if (c.before >= 0) {
      writeFileBytes(file, {'a', 'l', 't'});
      setMode(file, static_cast<mode_t>(c.before));
    }
    if (c.linked) std::filesystem::create_symlink(file, "out.txt");
    const UmaskFor mask(c.umask);
    recordCreations();
    StreamedFile out = beginStreamedFile("out.txt");
    streamBytes(out, "neu\n");
    finishStreamedFile(out);
    EXPECT_EQ(fileText(file), "neu\n");
    EXPECT_EQ(std::filesystem::is_symlink("out.txt"), c.linked);
    EXPECT_EQ(octal(modeOf(file)), octal(c.after));
    ASSERT_EQ(creations().size(), 1u);
    EXPECT_EQ(bornMoreOpenThanTheyEnd(), std::vector<std::string>{});
  }
}
