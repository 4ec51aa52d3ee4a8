// The due-booking dialog as the start-up adjustment shows it: what its fields give back to the
// booking, checked in the account file and on screen.
#include "periodic/dueconfirm.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/amounttext.hpp"
#include "shell/mainsequence.hpp"
#include "store/accountfiles.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"

namespace {

constexpr int del = 83;
constexpr int down = 80;

// GIRO (opening balance 100.00) holding `bookings`, last brought up to date long ago: the
// program started asks "Konten anpassen" and shows the dialog for each due booking.
struct Giro : LaunchedInstallation {
  explicit Giro(const std::vector<BookingRecord>& bookings) : LaunchedInstallation({{"GIRO", "100.00", 100}}) {
    const BookingRecord header = headerOf("konto1.dat");
    writeBookingFile("konto1.dat", header.payee, header.memo, 100, bookings, true);
    changeDirectory(InstallPath);
  }
  std::vector<std::string> findings() const {
    return dataCheckLines(dir.path);
  }
};

// The program started, "Ja" to "Konten anpassen"; the first dialog is shown then. Each event
// comes when the screen before has settled.
Script dialog() {
  Script s;
  s.step = 400;
  s.at(3000).key(13);
  return s;
}

// The program stopped two seconds after the script's last event, as if killed.
void runUntilScriptEnds(Script s) {
  s.at(s.t + 2000);
  HeadlessRun headless(s);
  runTalveroUntilScriptEnds();
  changeDirectory(InstallPath);  // a killed run is left in the data directory
}

Script& clickJa(Script& s) { return s.click(245, 350); }

// Dates, payees, posted flags and amounts of konto1.dat as on disk.
std::string bookingsOnDisk() {
  BookingFile file = openBookingFile("daten/konto1.dat");
  std::string text;
  for (int k = 1; k <= readRecord(file, 0).number; ++k) {
    const BookingRecord b = readRecord(file, k);
    text += (text.empty() ? "" : " | ") + b.date + " " + b.payee.substr(0, b.payee.find_last_not_of(' ') + 1) +
            (b.posted == 1 ? " + " : " - ") + plainAmountText(b.amount, 0);
  }
  closeFile(file);
  return text;
}

std::string title() { return textAt(172, 188, 40); }

}  // namespace

// A monthly series from a typed "1.9.2026" is due on "1.10.2026": Enter through the dialog
// keeps that date, so "Ja" books it once and the next dialog offers November.
TEST(DueConfirm, EnterThroughTheFieldsKeepsALongerDate) {
  Giro books({bookingOf("1.9.2026", "MIETE", -400, Monthly)});
  Script s = dialog();
  s.key(13).key(13).key(13).key(13).key(27);  // date, payee, memo, amount; Escape leaves it
  clickJa(s);
  runUntilScriptEnds(s);
  EXPECT_EQ(bookingsOnDisk(), "1.9.2026 MIETE + -400.00 | 1.10.2026 MIETE + -400.00");
  // The next dialog stems from the booking just made and offers the month after it.
  EXPECT_NE(title().find(" vom 1.10.2026  "), std::string::npos) << title();
  EXPECT_EQ(textAt(260, 220, 9), "1.11.2026");
  EXPECT_EQ(books.findings(), std::vector<std::string>{});
}

// An amount text longer than the field's eleven cells keeps every digit.
TEST(DueConfirm, EnterAndEscapeInBetragKeepTheAmount) {
  Giro books({bookingOf("20.12.26", "BAU", -12345678.99, Once, 0)});
  Script s = dialog();
  s.extended(down).extended(down).extended(down).key(13).key(27);
  clickJa(s);
  runUntilScriptEnds(s);
  EXPECT_EQ(bookingsOnDisk(), "20.12.26 BAU + -12345678.99");
  EXPECT_EQ(plainAmountText(headerOf("daten/konto1.dat").amount, 0), "-12345578.99");
  EXPECT_EQ(books.findings(), std::vector<std::string>{});
}

// A typed date that names no month or day is asked for again, as one without two dots is:
// the keys after it still go to the date field.
TEST(DueConfirm, ADateThatNamesNoMonthOrDayIsAskedForAgain) {
  for (const char* typed : {"1.13.26", "0.5.26", "99.99.99", "AB.CD.EF", "2212"}) {
    SCOPED_TRACE(typed);
    Giro books({bookingOf("20.12.26", "B", -50, Once, 0)});
    Script s = dialog();
    s.key(13).extended(del).type(typed).key(13).extended(del).type("22.12.26").key(13).key(27);
    clickJa(s);
    runUntilScriptEnds(s);
    EXPECT_EQ(bookingsOnDisk(), "22.12.26 B + -50.00");
    EXPECT_EQ(books.findings(), std::vector<std::string>{});
  }
}
