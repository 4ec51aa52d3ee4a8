/*
 * Creates, counts, backs up and deletes accounts on real files in a scratch directory, then checks
 * the bytes, error codes and modes left behind. Tests that touch files begin with an Installation,
 * which makes the data directory current, so a bare name such as konto1.dat lies there and tv.ini
 * one level up. The number of accounts shows in two places, the run of konto files and record 1 of
 * tv.ini, and the tests compare both. Failures arrive as FileError and are compared by code
 * through errorOf.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "store/accountfiles.hpp"
#include "store/fileerror.hpp"
#include "store/records.hpp"
#include "support/books.hpp"
#include "support/filemodes.hpp"
#include "support/tempdir.hpp"

namespace {

// An installation: tv.ini with records 0 to 4 and an empty data directory, made current.
struct Installation {
  // Built before the constructor's body runs, and it makes the new directory current: the relative
  // names below depend on that. Its path ends in a slash, so names are simply appended.
  ScratchDir dir;
  Installation() {
    InstallPath = dir.path;
    ::mkdir("daten", 0755);
    // Must come before enterDataDirectory, or the relative name would put tv.ini inside daten.
    SettingsFile settings = createSettingsFile("tv.ini");
    for (int k = 0; k <= 4; ++k) writeRecord(settings, k, SettingsRecord{});
    closeFile(settings);
    enterDataDirectory();
  }
  // Takes the full path because the data directory, not the installation, is current while a test
  // runs.
  int storedCount() { return settingsInt3(dir.path + "tv.ini", 1); }
};

// Record 0 is the header and its number counts the bookings, so the new booking goes to number +
// 1: the first one into a new account becomes record 1. The raised header must be written back, or
// the next call would overwrite the same record.
void addBooking(const std::string& file, const std::string& payee) {
  BookingFile booking = openBookingFile(file);
  BookingRecord head = readRecord(booking, 0);
  head.number += 1;
  writeRecord(booking, head.number, BookingRecord{head.number, "01.02.95", payee, "", Once, 5.0, 1});
  writeRecord(booking, 0, head);
  closeFile(booking);
}

// Answers the code of the FileError thrown, or 0 when the action returns; other exceptions pass
// through. The plain function pointer admits only lambdas without captures.
int errorOf(void (*action)()) {
  try {
    action();
  } catch (const FileError& error) {
    return error.code;
  }
  return 0;
}

}  // namespace

TEST(AccountFiles, Names) {
  EXPECT_EQ(accountFileName(FileKind::Konto, 1, ".dat"), "konto1.dat");
  EXPECT_EQ(accountFileName(FileKind::Vorl, 12, ".bak"), "vorl12.bak");
  EXPECT_EQ(accountFileName(FileKind::Ablage, 99, ".dat"), "ablage99.dat");
}

TEST(AccountFiles, CreateWritesHeadersAndCount) {
  Installation install;
  EXPECT_TRUE(countAccounts().empty());
  EXPECT_EQ(createAccount("Girokonto", "1234.50", 1234.5), 1);
  EXPECT_EQ(install.storedCount(), 1);
  EXPECT_EQ(createAccount("Sparbuch", ".00", 0), 2);
  EXPECT_EQ(install.storedCount(), 2);

  // 81 bytes are one record: a new file holds its header and no bookings.
  for (const char* name : {"konto1.dat", "vorl1.dat", "ablage1.dat"}) EXPECT_EQ(fileBytes(name).size(), 81u) << name;
  const BookingRecord konto = headerOf("konto1.dat");
  EXPECT_EQ(konto.number, 0);
  EXPECT_EQ(konto.payee, "Girokonto");
  EXPECT_EQ(konto.memo, "1234.50");
  EXPECT_EQ(konto.amount, 1234.5);
  EXPECT_EQ(konto.posted, 1);
  const BookingRecord vorl = headerOf("vorl1.dat");
  EXPECT_EQ(vorl.payee, "Girokonto");
  EXPECT_EQ(vorl.memo, "1234.50");
  // The vorl header repeats the name and the balance's text, but its amount stays 0 where konto
  // has 1234.5.
  EXPECT_EQ(vorl.amount, 0);
  const std::vector<uint8_t> ablage = fileBytes("ablage1.dat");
  std::vector<uint8_t> emptyHeader(81, 0);
  emptyHeader[80] = 1;
  EXPECT_EQ(ablage, emptyHeader);

  EXPECT_EQ(countAccounts(), (std::vector<std::string>{"Girokonto", "Sparbuch"}));
}

TEST(AccountFiles, EnumerationStopsAtTheFirstGap) {
  Installation install;
  createAccount("Eins", ".00", 0);
  createAccount("Zwei", ".00", 0);
  createAccount("Drei", ".00", 0);
  // The search goes up from konto1.dat and ends at the first number missing, so account 3 is still
  // on disk but no longer listed.
  eraseFile("konto2.dat");
  EXPECT_EQ(countAccounts(), (std::vector<std::string>{"Eins"}));
  // A new account takes the number above the gap and never empties account 3.
  EXPECT_EQ(createAccount("Neu", ".00", 0), 2);
  EXPECT_EQ(headerOf("konto3.dat").payee, "Drei");
  EXPECT_EQ(install.storedCount(), 2);
}

TEST(AccountFiles, EnumerationFailsOnAnythingButAMissingFile) {
  Installation install;
  createAccount("Eins", ".00", 0);
  // Only the open of konto2.dat fails, the one that would end the search; other opens reach the
  // system. The length check keeps the comparison of the last 11 characters from starting before
  // the path does.
  osCalls.open = [](const char* path, int flags, mode_t mode) -> int {
    const size_t length = std::strlen(path);
    if (length >= 11 && std::strcmp(path + length - 11, "/konto2.dat") == 0) {
      errno = EMFILE;
      return -1;
    }
    return realOsCalls().open(path, flags, mode);
  };
  // Too many open files says nothing about whether account 2 exists, so it must surface as code 4
  // and not pass for the end of the list.
  EXPECT_EQ(errorOf([] { countAccounts(); }), 4);
}

TEST(AccountFiles, ADamagedFileNeverReplacesItsBackup) {
  Installation install;
  createAccount("Giro", ".00", 0);
  backupAccount(1);
  const std::vector<uint8_t> goodBackup = fileBytes("vorl1.bak");
  std::vector<uint8_t> damaged = fileBytes("vorl1.dat");
  // 100 bytes are one record of 81 and 19 bytes of a second, so the copy meets a partial record
  // and fails with 100.
  damaged.resize(100);
  writeFileBytes("vorl1.dat", damaged);
  EXPECT_EQ(errorOf([] { backupAccount(1); }), 100);
  EXPECT_EQ(fileBytes("vorl1.bak"), goodBackup);
  EXPECT_EQ(fileBytes("konto1.bak"), fileBytes("konto1.dat"));
}

TEST(AccountFiles, BackupCopiesTheCurrentState) {
  Installation install;
  createAccount("Giro", ".00", 0);
  addBooking("konto1.dat", "Erste");
  backupAccount(1);
  EXPECT_EQ(fileBytes("konto1.bak"), fileBytes("konto1.dat"));
  EXPECT_EQ(fileBytes("vorl1.bak"), fileBytes("vorl1.dat"));
  // Header and one booking, 2 * 81; the second booking below makes it 3 * 81 = 243.
  EXPECT_EQ(fileBytes("konto1.bak").size(), 162u);

  addBooking("konto1.dat", "Zweite");
  backupAccount(1);
  EXPECT_EQ(fileBytes("konto1.bak"), fileBytes("konto1.dat"));
  EXPECT_EQ(fileBytes("konto1.bak").size(), 243u);
}

TEST(AccountFiles, DeleteRenumbersEveryFileKind) {
  Installation install;
  for (const char* name : {"A", "B", "C", "D"}) createAccount(name, ".00", 0);
  // New ablage files are all alike, so without this booking the check could not tell account 3's
  // file from another's after the move.
  addBooking("ablage3.dat", "Archiv C");
  addBooking("vorl4.dat", "Plan D");
  backupAccount(2);
  backupAccount(3);  // account 4 has no backups
  const std::vector<uint8_t> kontoC = fileBytes("konto3.dat"), ablageC = fileBytes("ablage3.dat"),
                             bakC = fileBytes("konto3.bak"), vorlD = fileBytes("vorl4.dat");

  deleteAccount(2);

  EXPECT_EQ(countAccounts(), (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(install.storedCount(), 3);
  EXPECT_EQ(fileBytes("konto2.dat"), kontoC);
  EXPECT_EQ(fileBytes("ablage2.dat"), ablageC);
  EXPECT_EQ(fileBytes("konto2.bak"), bakC);
  EXPECT_EQ(fileBytes("vorl3.dat"), vorlD);
  // Account 4 moved down to 3 without backups, so C's old ones must go too, or they would pass for
  // D's.
  EXPECT_FALSE(pathExists("konto3.bak"));
  EXPECT_FALSE(pathExists("vorl3.bak"));
  for (const char* name : {"konto4.dat", "vorl4.dat", "ablage4.dat", "konto4.bak", "vorl4.bak"})
    EXPECT_FALSE(pathExists(name)) << name;

  deleteAccount(3);  // the highest: nothing is renamed
  EXPECT_EQ(countAccounts(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(fileBytes("konto2.dat"), kontoC);
  EXPECT_EQ(install.storedCount(), 2);
}

TEST(AccountFiles, DeleteOfAnIncompleteAccountErasesNothing) {
  Installation install;
  createAccount("A", ".00", 0);
  createAccount("B", ".00", 0);
  eraseFile("vorl1.dat");
  // The missing file is noticed before anything is erased or renamed: account 1 keeps its other
  // files and account 2 its number.
  EXPECT_EQ(errorOf([] { deleteAccount(1); }), 2);
  EXPECT_TRUE(pathExists("konto1.dat"));
  EXPECT_TRUE(pathExists("ablage1.dat"));
  EXPECT_TRUE(pathExists("konto2.dat"));
  EXPECT_EQ(install.storedCount(), 2);
}

TEST(AccountFiles, MissingDataDirectoryIsPathNotFound) {
  Installation install;
  leaveDataDirectory();
  // The directory can be removed because no account was created in it, and only by this name after
  // leaving it.
  ASSERT_EQ(::rmdir("daten"), 0);
  EXPECT_EQ(errorOf([] { enterDataDirectory(); }), 3);
  EXPECT_EQ(errorOf([] { updateAccountCount(1); }), 3);
}

TEST(AccountFiles, TooShortSettingsFileIsAReadError) {
  Installation install;
  leaveDataDirectory();
  writeFileBytes("tv.ini", std::vector<uint8_t>(518, 0));  // record 0 only
  enterDataDirectory();
  // The count belongs in record 1, which begins where this file ends, hence the read error.
  EXPECT_EQ(errorOf([] { setAccountCount(1); }), 100);
}

// A copy (a backup, an account moved down by a delete) is never more open than the file it
// copies: it has the mode a replaced or new file would have, narrowed to its source's.
TEST(AccountFiles, ACopyIsNeverMoreOpenThanItsSource) {
  // prepare runs under umask 022, copy under the case's own umask; the paths in after start from
  // the data directory.
  struct Case {
    const char* name;
    mode_t umask;
    std::function<void()> prepare;
    std::function<void()> copy;
    std::vector<std::pair<std::string, mode_t>> after;
  };
  // The expected mode keeps only bits that both sides grant: a new backup under umask 022 would be
  // 0644, and a source at 0640 narrows it to 0640. An old backup at 0600 stays so although its
  // source has 0644.
  const std::vector<Case> cases = {
      {"new backups of files at 0600 and 0640", 022,
       [] {
         setMode("konto1.dat", 0600);
         setMode("vorl1.dat", 0640);
       },
       [] { backupAccount(1); }, {{"konto1.bak", 0600}, {"vorl1.bak", 0640}}},
      {"new backups under umask 077", 077, [] {}, [] { backupAccount(1); },
       {{"konto1.bak", 0600}, {"vorl1.bak", 0600}}},
      {"an old backup more open than its source", 022,
       [] {
         backupAccount(1);
         setMode("konto1.dat", 0600);
         setMode("konto1.bak", 0644);
       },
       [] { backupAccount(1); }, {{"konto1.bak", 0600}, {"konto1.dat", 0600}}},
      {"an old backup closer than its source", 022,
       [] {
         backupAccount(1);
         setMode("konto1.bak", 0600);
       },
       [] { backupAccount(1); }, {{"konto1.bak", 0600}, {"konto1.dat", 0644}}},
      {"a backup of a link to a file at 0600", 022,
       [] {
         // The mode that counts is that of the link's target, and the backup must become a plain
         // file, not another link.
         std::filesystem::rename("konto1.dat", "../konto1.dat");
         std::filesystem::create_symlink("../konto1.dat", "konto1.dat");
         setMode("../konto1.dat", 0600);
       },
       [] { backupAccount(1); }, {{"konto1.bak", 0600}, {"../konto1.dat", 0600}}},
      {"an account moved down by a delete", 022,
       [] {
         // Both accounts need backups, so that konto3.bak at 0600 replaces a konto2.bak at 0644.
         // vorl3.bak is not narrowed, so vorl2.bak ends at 0644.
         backupAccount(2);
         backupAccount(3);
         for (const char* name : {"konto3.dat", "vorl3.dat", "ablage3.dat", "konto3.bak"}) setMode(name, 0600);
       },
       [] { deleteAccount(2); },
       {{"konto2.dat", 0600}, {"vorl2.dat", 0600}, {"ablage2.dat", 0600}, {"konto2.bak", 0600}, {"vorl2.bak", 0644}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation install;
    {
      // A fixed umask gives the starting files 0644 wherever the tests run; the block ends it
      // before the case's own is set.
      const UmaskFor mask(022);
      for (const char* name : {"A", "B", "C"}) createAccount(name, ".00", 0);
      c.prepare();
    }
    const UmaskFor mask(c.umask);
    // Starts after the preparation, so that only files born during the copy are judged, by their
    // mode at birth as well as at the end.
    recordCreations();
    c.copy();
    for (const auto& [path, mode] : c.after) EXPECT_EQ(octal(modeOf(path)), octal(mode)) << path;
    EXPECT_EQ(bornMoreOpenThanTheyEnd(), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::is_symlink("konto1.bak"));
  }
}
