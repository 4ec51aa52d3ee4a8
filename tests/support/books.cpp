/*
 * Builds installations and booking files for other tests, reads single records back from disk, and
 * runs the menu or the whole program on a scripted backend. File names without a directory depend
 * on the current one, so the order in which an installation is set up matters. A script that runs
 * out ends a run by an exception, which the run functions turn into a result.
 */
#include "store/changeset.hpp"
#include "support/books.hpp"

#include "accounts/datacheck.hpp"
#include "platform/headlessbackend.hpp"
#include <gtest/gtest.h>

#include "shell/mainmenu.hpp"
#include "shell/mainsequence.hpp"
#include "store/accountfiles.hpp"
#include "store/recordfile.hpp"
#include "store/settings.hpp"

LaunchedInstallation::LaunchedInstallation(const std::vector<Account>& accounts) {
  // The scratch path ends in "/", which is cut off for the installer but kept for InstallPath.
  installInto(dir.path.substr(0, dir.path.size() - 1));
  // Must come before enterDataDirectory, because the relative name is looked up in the
  // installation directory. The accounts come after it, as their files belong in the data
  // directory.
  writeSettingsInt3("tv.ini", 4, LauncherMarker);
  InstallPath = dir.path;
  enterDataDirectory();
  for (const Account& account : accounts) createAccount(account.name, account.openingText, account.opening);
}

std::vector<std::string> dataCheckLines(std::string dir) {
  // The length test keeps a lone "/" from becoming an empty path.
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::vector<std::string> lines;
  for (const Finding& finding : checkInstallation(dir)) lines.push_back(findingLine(finding));
  return lines;
}

void markAdjustedToday(const std::string& path) {
  SettingsFile settings = openSettingsFile(path);
  // Read first and then changed, so the record's texts survive.
  SettingsRecord record = readRecord(settings, 0);
  record.int1 = 23;
  record.int2 = 12;
  record.int3 = 26;
  writeRecord(settings, 0, record);
  closeFile(settings);
}

int16_t settingsInt3(const std::string& path, int k) {
  SettingsFile settings = openSettingsFile(path);
  const int16_t value = readRecord(settings, k).int3;
  closeFile(settings);
  return value;
}

BookingRecord headerOf(const std::string& file) {
  BookingFile booking = openBookingFile(file);
  const BookingRecord record = readRecord(booking, 0);
  closeFile(booking);
  return record;
}

BookingRecord bookingOf(const std::string& date, const std::string& payee, double amount, int frequency, int posted) {
  BookingRecord b;
  b.date = date;
  b.payee = payee;
  b.memo = "MEMO";
  b.amount = amount;
  b.frequency = static_cast<int16_t>(frequency);
  b.posted = static_cast<uint8_t>(posted);
  return b;
}

void writeBookingFile(const std::string& path, const std::string& payee, const std::string& memo, double opening,
                      const std::vector<BookingRecord>& bookings, bool accountFile) {
  BookingFile file = createBookingFile(path);
  BookingRecord header;
  header.payee = payee;
  header.memo = memo;
  header.number = static_cast<int16_t>(bookings.size());
  header.amount = accountFile ? opening : 0;
  // Written now to take place 0, since a record can't be written beyond the end of the file; its
  // amount is final only after the loop.
  writeRecord(file, 0, header);
  for (size_t k = 0; k < bookings.size(); ++k) {
    BookingRecord b = bookings[k];
    b.number = static_cast<int16_t>(k + 1);
    // With an opening of 100 and a posted 10, an account file's header ends at 110. In other files
    // the sum starts at 0 and the posted flag doesn't matter.
    if (!accountFile || b.posted == 1) header.amount += b.amount;
    writeRecord(file, static_cast<int>(k + 1), b);
  }
  writeRecord(file, 0, header);
  closeFile(file);
}

void writeClosedByTheOldProgram() {
  writeBookingFile("konto1.dat", "GIRO", "     150.00", 100, {bookingOf("1.12.26", "LADEN", 10)}, true);
  writeBookingFile("vorl1.dat", "GIRO", "     110.00", 110, {bookingOf("20.12.26", "MIETE", -30, 2)}, false);
  writeBookingFile("ablage1.dat", "", "", 0, {bookingOf("1.6.25", "LOHN", 50)}, false);
}

Script openFirstAccount() {
  Script script;
  script.step = 400;
  script.click(260, 157).click(200, 122).click(360, 135);
  return script;
}

std::string runMainMenuUntilScriptEnds() {
  try {
    runMainMenu();
  } catch (const ScriptEnded& ended) {
    // The exception leaves the process alive, so pending changes have to be dropped by hand or
    // they would reach the next run.
    discardChanges();
    return ended.waiter;
  }
  return "";
}

TalveroRun runTalveroUntilScriptEnds() {
  TalveroRun run;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    run.code = runTalvero();
  } catch (const ScriptEnded& ended) {
    run.scriptEnded = true;
    run.waiter = ended.waiter;
    discardChanges();
  }
  // Fetched after the catch, so capturing also ends when the script ran out; code then keeps its
  // -1.
  run.out = testing::internal::GetCapturedStdout();
  run.err = testing::internal::GetCapturedStderr();
  return run;
}
