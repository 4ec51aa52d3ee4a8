/*
 * Checks how an installation comes about and is guarded: installInto creates a new directory or
 * adopts an old one, checkSettingsFile refuses a damaged tv.ini, installationDirectory picks the
 * path, and lockBooks keeps programs apart. The settings file is looked at both through its
 * records and as raw bytes of 518 per record, so that changes outside the intended record show up.
 * One test changes environment variables, which hold for the whole process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "store/fileerror.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/tempdir.hpp"

namespace {

// Opens the file anew for each call, so the answer is what is on disk at that moment.
SettingsRecord settingsRecord(const std::string& path, int k) {
  SettingsFile settings = openSettingsFile(path);
  const SettingsRecord record = readRecord(settings, k);
  closeFile(settings);
  return record;
}

}  // namespace

TEST(Installation, CreatesDirectoryDataAndFiveRecords) {
  ScratchDir scratch;
  // Neither a nor a/b exists yet, so the installer has to create the parents too.
  const std::string dir = scratch.path + "a/b/talvero";
  EXPECT_EQ(installInto(dir), InstallResult::Created);
  struct stat info {};
  EXPECT_EQ(::stat((dir + "/daten").c_str(), &info), 0);
  EXPECT_EQ(fileBytes(dir + "/tv.ini").size(), 5u * 518);
  EXPECT_EQ(settingsRecord(dir + "/tv.ini", 3).text1, dir + "/");
  EXPECT_EQ(settingsRecord(dir + "/tv.ini", 1).int3, 0);
  EXPECT_EQ(settingsRecord(dir + "/tv.ini", 4).int3, 0);
}

TEST(Installation, AdoptsAnOldDirectory) {
  ScratchDir scratch;
  const std::string dir = scratch.path + "alt";
  ::mkdir(dir.c_str(), 0755);
  ::mkdir((dir + "/DATEN").c_str(), 0755);
  // A DOS installation: five records, the old path in record 3, an account in upper case.
  SettingsFile settings = createSettingsFile(dir + "/tv.ini");
  // Record k carries k and 10 + k, which makes the records differ and a mix-up between them
  // visible.
  for (int k = 0; k <= 4; ++k) writeRecord(settings, k, SettingsRecord{int16_t(k), 7, int16_t(10 + k), "", "X"});
  writeRecord(settings, 3, SettingsRecord{1, 2, 3, "C:\\TALVERO\\", "C:\\TALVERO\\DATEN"});
  closeFile(settings);
  const std::vector<uint8_t> booking(162, 0x2A);
  writeFileBytes(dir + "/DATEN/KONTO1.DAT", booking);
  writeFileBytes(dir + "/DATEN/VORL1.BAK", booking);
  writeFileBytes(dir + "/DATEN/README.TXT", booking);
  // Taken after closing, when the records are on disk, as the state to compare with after the
  // adoption.
  const std::vector<uint8_t> before = fileBytes(dir + "/tv.ini");

  EXPECT_EQ(installInto(dir), InstallResult::Adopted);

  const SettingsRecord record3 = settingsRecord(dir + "/tv.ini", 3);
  // Of record 3 only the installation path in text1 is rewritten; the old text2 and int3 stay.
  EXPECT_EQ(record3.text1, dir + "/");
  EXPECT_EQ(record3.text2, "C:\\TALVERO\\DATEN");
  EXPECT_EQ(record3.int3, 3);
  const std::vector<uint8_t> after = fileBytes(dir + "/tv.ini");
  ASSERT_EQ(after.size(), before.size());
  // Skips bytes 1554 to 2071, which are record 3.
  for (size_t i = 0; i < after.size(); ++i)
    if (i < 3 * 518 || i >= 4 * 518) {
      ASSERT_EQ(after[i], before[i]) << i;  // only record 3 changed
    }
  EXPECT_EQ(fileBytes(dir + "/daten/konto1.dat"), booking);
  EXPECT_EQ(fileBytes(dir + "/daten/vorl1.bak"), booking);
  EXPECT_TRUE(pathExists(dir + "/daten/README.TXT"));
}

// A tv.ini no program of ours wrote is refused before anything is changed, by the installer
// and the launcher alike (both check through checkSettingsFile).
TEST(Installation, RefusesADamagedSettingsFile) {
  ScratchDir scratch;
  std::vector<uint8_t> good(5 * 518, 0);
  // In a record three 16-bit numbers take bytes 0 to 5, then text1 follows with its length byte at
  // 6. This makes the path "//", two characters long.
  good[3 * 518 + 6] = 2;
  good[3 * 518 + 7] = '/';
  good[3 * 518 + 8] = '/';
  std::vector<uint8_t> noise(5 * 518);
  // The fixed start value gives the same noise in every run.
  uint32_t state = 12345;
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>((state = state * 1103515245 + 12345) >> 16);
  // A plausible length of 9 with a bell and a line break inside the path: the message that quotes
  // it must not pass them on raw.
  noise[3 * 518 + 6] = 9;
  noise[3 * 518 + 8] = '\a';
  noise[3 * 518 + 9] = '\n';
  // The field says holds the part of the message that tells the reasons apart. One byte less than
  // 5 x 518 is 2589, no whole number of records; four whole records are too few; a zeroed record 3
  // has no path.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* says;
  } cases[] = {
      {"2590 random bytes", noise, "Eintrag 3"},
      {"not whole records", std::vector<uint8_t>(good.begin(), good.end() - 1), "2589 Bytes"},
      {"four records", std::vector<uint8_t>(good.begin(), good.begin() + 4 * 518), "4 statt mindestens 5"},
      {"an empty path", std::vector<uint8_t>(5 * 518, 0), "Eintrag 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = scratch.path + "t";
    ::mkdir(dir.c_str(), 0755);
    writeFileBytes(dir + "/tv.ini", c.bytes);
    try {
      installInto(dir);
      // Reached only when nothing was thrown, so a silent adoption fails the test.
      ADD_FAILURE() << "adopted";
    } catch (const DamagedSettingsFile& damage) {
      EXPECT_NE(damage.message.find(c.says), std::string::npos) << damage.message;
      EXPECT_EQ(damage.message.find_first_of("\a\n"), std::string::npos);
    }
    EXPECT_EQ(fileBytes(dir + "/tv.ini"), c.bytes);
    EXPECT_FALSE(pathExists(dir + "/daten"));
  }
  // The undamaged file passes, so the cases cut from it fail for what was cut off and not for its
  // content.
  writeFileBytes(scratch.path + "t/tv.ini", good);
  EXPECT_NO_THROW(checkSettingsFile(scratch.path + "t/tv.ini"));
}

TEST(Installation, NeverOverwritesABookingFile) {
  ScratchDir scratch;
  const std::string dir = scratch.path + "t";
  installInto(dir);
  writeFileBytes(dir + "/daten/konto1.dat", std::vector<uint8_t>(81, 1));
  // Lowering this name would land on the konto1.dat beside it, and a plain rename replaces its
  // target without asking. Both files must keep their own bytes.
  writeFileBytes(dir + "/daten/KONTO1.DAT", std::vector<uint8_t>(81, 2));
  EXPECT_EQ(installInto(dir), InstallResult::Adopted);
  EXPECT_EQ(fileBytes(dir + "/daten/konto1.dat"), std::vector<uint8_t>(81, 1));
  EXPECT_EQ(fileBytes(dir + "/daten/KONTO1.DAT"), std::vector<uint8_t>(81, 2));
}

TEST(Installation, DirectoryRules) {
  ScratchDir scratch;
  // Kept to be put back at the end, since later tests run in the same process.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  std::string error;
  // A relative argument is taken from the current directory, here the scratch directory, and loses
  // its trailing slash.
  EXPECT_EQ(installationDirectory("rel/dir/", error), scratch.path + "rel/dir");
  ::setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(installationDirectory(nullptr, error), "/data/home/talvero");
  ::setenv("XDG_DATA_HOME", "", 1);
  ::setenv("HOME", "/home/anna", 1);
  // An empty XDG_DATA_HOME counts as not set, so HOME decides.
  EXPECT_EQ(installationDirectory(nullptr, error), "/home/anna/.local/share/talvero");
  // 254 characters are the limit: tv.ini stores the path with a "/" added, and 255 is the most a
  // length byte can count.
  EXPECT_EQ(installationDirectory(("/" + std::string(253, 'x')).c_str(), error).size(), 254u);
  EXPECT_EQ(installationDirectory(("/" + std::string(254, 'x')).c_str(), error), "");
  EXPECT_NE(error.find("254"), std::string::npos);
  // A relative HOME names no directory of its own; said as such, not as a HOME not set.
  ::setenv("HOME", "anna", 1);
  EXPECT_EQ(installationDirectory(nullptr, error), "");
  EXPECT_EQ(error, "Kein Installationsverzeichnis: HOME nennt keinen absoluten Pfad (anna); bitte das Verzeichnis angeben.");
  ::unsetenv("HOME");
  EXPECT_EQ(installationDirectory(nullptr, error), "");
  EXPECT_EQ(error, "Kein Installationsverzeichnis: HOME ist nicht gesetzt.");
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
}

TEST(Installation, OneLockAtATime) {
  ScratchDir scratch;
  installInto(scratch.path + "t");
  ASSERT_EQ(::symlink("t", (scratch.path + "link").c_str()), 0);
  // The lock is on the data directory itself: taken by one path, it is held for every other.
  EXPECT_TRUE(lockBooks(scratch.path + "link/daten", BooksAccess::Changing));
  // flock ties a lock to the opened file, so a second open conflicts with the first even within
  // one process.
  const int held = ::open((scratch.path + "t/daten").c_str(), O_RDONLY | O_DIRECTORY);
  // Even a shared request is refused, so the lock for changing is exclusive.
  EXPECT_NE(::flock(held, LOCK_SH | LOCK_NB), 0);
  unlockBooks();
  // Readers share it, and keep tv out.
  EXPECT_TRUE(lockBooks(scratch.path + "t/daten", BooksAccess::Reading));
  EXPECT_EQ(::flock(held, LOCK_SH | LOCK_NB), 0);
  // The shared lock on held is still in place here and stands for another reader.
  EXPECT_FALSE(lockBooks(scratch.path + "link/daten", BooksAccess::Changing));
  ::close(held);
  unlockBooks();
  EXPECT_TRUE(lockBooks(scratch.path + "nirgends/daten", BooksAccess::Changing)) << "no books, nothing to guard";
  unlockBooks();
}
