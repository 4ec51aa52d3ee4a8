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

SettingsRecord settingsRecord(const std::string& path, int k) {
  SettingsFile settings = openSettingsFile(path);
  const SettingsRecord record = readRecord(settings, k);
  closeFile(settings);
  return record;
}

}  // namespace

TEST(Installation, CreatesDirectoryDataAndFiveRecords) {
  ScratchDir scratch;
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
  for (int k = 0; k <= 4; ++k) writeRecord(settings, k, SettingsRecord{int16_t(k), 7, int16_t(10 + k), "", "X"});
  writeRecord(settings, 3, SettingsRecord{1, 2, 3, "C:\\TALVERO\\", "C:\\TALVERO\\DATEN"});
  closeFile(settings);
  const std::vector<uint8_t> booking(162, 0x2A);
  writeFileBytes(dir + "/DATEN/KONTO1.DAT", booking);
  writeFileBytes(dir + "/DATEN/VORL1.BAK", booking);
  writeFileBytes(dir + "/DATEN/README.TXT", booking);
  const std::vector<uint8_t> before = fileBytes(dir + "/tv.ini");

  EXPECT_EQ(installInto(dir), InstallResult::Adopted);

  const SettingsRecord record3 = settingsRecord(dir + "/tv.ini", 3);
  EXPECT_EQ(record3.text1, dir + "/");
  EXPECT_EQ(record3.text2, "C:\\TALVERO\\DATEN");
  EXPECT_EQ(record3.int3, 3);
  const std::vector<uint8_t> after = fileBytes(dir + "/tv.ini");
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i)
    if (i < 3 * 518 || i >= 4 * 518) {
      ASSERT_EQ(after[i], before[i]) << i;  // only record 3 changed
    }
  EXPECT_EQ(fileBytes(dir + "/daten/konto1.dat"), booking);
  EXPECT_EQ(fileBytes(dir + "/daten/vorl1.bak"), booking);
  EXPECT_TRUE(pathExists(dir + "/daten/README.TXT"));
}

TEST(Installation, NeverOverwritesABookingFile) {
  ScratchDir scratch;
  const std::string dir = scratch.path + "t";
  installInto(dir);
  writeFileBytes(dir + "/daten/konto1.dat", std::vector<uint8_t>(81, 1));
  writeFileBytes(dir + "/daten/KONTO1.DAT", std::vector<uint8_t>(81, 2));
  EXPECT_EQ(installInto(dir), InstallResult::Adopted);
  EXPECT_EQ(fileBytes(dir + "/daten/konto1.dat"), std::vector<uint8_t>(81, 1));
  EXPECT_EQ(fileBytes(dir + "/daten/KONTO1.DAT"), std::vector<uint8_t>(81, 2));
}

TEST(Installation, DirectoryRules) {
  ScratchDir scratch;
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  std::string error;
  EXPECT_EQ(installationDirectory("rel/dir/", error), scratch.path + "rel/dir");
  ::setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(installationDirectory(nullptr, error), "/data/home/talvero");
  ::setenv("XDG_DATA_HOME", "", 1);
  ::setenv("HOME", "/home/anna", 1);
  EXPECT_EQ(installationDirectory(nullptr, error), "/home/anna/.local/share/talvero");
  EXPECT_EQ(installationDirectory(("/" + std::string(253, 'x')).c_str(), error).size(), 254u);
  EXPECT_EQ(installationDirectory(("/" + std::string(254, 'x')).c_str(), error), "");
  EXPECT_NE(error.find("254"), std::string::npos);
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
}

TEST(Installation, OneLockAtATime) {
  ScratchDir scratch;
  installInto(scratch.path + "t");
  ASSERT_EQ(::chdir((scratch.path + "t").c_str()), 0);
  EXPECT_TRUE(lockSettingsFile());
  // A second open file description cannot take it while the first holds it.
  const int held = ::open("tv.ini", O_RDONLY);
  EXPECT_NE(::flock(held, LOCK_EX | LOCK_NB), 0);
  unlockSettingsFile();
  EXPECT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  ::close(held);
}
