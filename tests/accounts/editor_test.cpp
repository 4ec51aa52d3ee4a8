// The booking editor driven from the main menu as a user would: "Konten", the account,
// "Bearbeiten", then the list, the entry form and the commands. Every step is checked on
// disk (records, header count and balance value) and on screen.
#include "accounts/editor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/screen.hpp"
#include "shell/mainmenu.hpp"
#include "store/accountfiles.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

constexpr int del = 83;

// An installation with one account "GIRO", opening balance 100.00, the data directory current.
struct Books : LaunchedInstallation {
  Books() : LaunchedInstallation({{"GIRO", "100.00", 100}}) {}
};

struct Booking {
  int number;
  std::string date;
  std::string payee;
  double amount;
  int posted;
};

// The account file as it is on disk; every invariant of the file is checked on the way.
std::vector<Booking> onDisk(const std::string& name = "konto1.dat") {
  const std::vector<uint8_t> bytes = fileBytes(name);
  EXPECT_EQ(bytes.size() % BookingRecordSize, 0u);
  BookingFile file = openBookingFile(name);
  const BookingRecord header = readRecord(file, 0);
  const long records = static_cast<long>(bytes.size() / BookingRecordSize);
  EXPECT_EQ(header.number, records - 1) << "header count";
  std::vector<Booking> bookings;
  double balance = std::stod(header.memo);
  for (int k = 1; k < records; ++k) {
    const BookingRecord b = readRecord(file, k);
    EXPECT_EQ(b.number, k) << "number of booking " << k;
    if (b.posted == 1) balance += b.amount;
    bookings.push_back({b.number, b.date, b.payee.substr(0, b.payee.find_last_not_of(' ') + 1), b.amount, b.posted});
  }
  EXPECT_NEAR(header.amount, balance, 1e-6) << "header balance value";
  closeFile(file);
  return bookings;
}

// One new booking through the form: date, payee, memo, frequency, then "Einzahlung"
// (amount >= 0) or "Auszahlung"; the form ends on the amount.
Script& enter(Script& s, const std::string& date, const std::string& payee, const std::string& amount) {
  s.extended(del).type(date).key(13).type(payee).key(13).key(13).key(13);
  if (amount[0] == '-') return s.key(13).type(amount.substr(1)).key(13);
  return s.type(amount).key(13);
}

int rowY(int r) { return 40 * r + 55; }

// Bookings written straight into konto1.dat, in order and all posted, as old books hold them.
void addBookings(const std::vector<std::pair<std::string, double>>& bookings) {
  BookingFile file = openBookingFile("konto1.dat");
  BookingRecord header = readRecord(file, 0);
  for (const auto& [date, amount] : bookings) {
    BookingRecord b;
    b.number = static_cast<int16_t>(++header.number);
    b.date = date;
    b.payee = std::to_string(b.number);
    b.payee.insert(b.payee.begin(), 'B');
    b.memo = std::string(27, ' ');
    b.frequency = 1;
    b.amount = amount;
    header.amount += amount;
    writeRecord(file, b.number, b);
  }
  writeRecord(file, 0, header);
  closeFile(file);
}

std::string payees(const std::vector<Booking>& bookings) {
  std::string text;
  for (const Booking& b : bookings) text += (text.empty() ? "" : " ") + b.payee;
  return text;
}

// The number in the first text line of list row r.
std::string numberInRow(int r) { return textAt(25, 40 * r + 50, 4); }

// Runs the main menu until the script runs out; then the program is gone, as if killed:
// what it had not written is lost.
void run() { runMainMenuUntilScriptEnds(); }

std::string endsaldo() { return textAt(421, 369, 23); }

// The colour of the text in `cells` character cells from (x, y) on the rows' grey.
int textColour(int x, int y, int cells) {
  for (int i = 0; i < cells * 8; ++i)
    for (int j = 0; j < 8; ++j)
      if (pixelAt(x + i, y + j) != 8) return pixelAt(x + i, y + j);
  return 8;
}

}  // namespace

TEST(Editor, EnterEditAndDeleteBookings) {
  Books books;
  // Today is 23.12.2026.
  Script s = openFirstAccount();
  s.click(70, 445);
  enter(s, "1.3.26", "miete", "-500").key(13);   // Weiter
  enter(s, "15.1.26", "lohn", "2000").key(13);   // goes in front
  enter(s, "5.1.27", "zukunft", "30").key(13);   // after today: not posted
  enter(s, "23.12.26", "heute", "-1,5").key(27); // today: posted; Abbruch
  HeadlessRun first(s);
  run();
  std::vector<Booking> expected = {{1, "15.1.26 ", "LOHN", 2000, 1},
                                   {2, "1.3.26  ", "MIETE", -500, 1},
                                   {3, "23.12.26", "HEUTE", -1.5, 1},
                                   {4, "5.1.27  ", "ZUKUNFT", 30, 0}};
  const std::vector<Booking> after = onDisk();
  ASSERT_EQ(after.size(), expected.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i].date, expected[i].date);
    EXPECT_EQ(after[i].payee, expected[i].payee);
    EXPECT_EQ(after[i].amount, expected[i].amount);
    EXPECT_EQ(after[i].posted, expected[i].posted);
  }
  EXPECT_EQ(endsaldo(), "Endsaldo:      1.598,50");
  EXPECT_EQ(textAt(25, rowY(4) - 5, 12), "   4 5.1.27 ");
  EXPECT_EQ(textColour(25, rowY(4) - 5, 40), 2);  // the future booking in green
  EXPECT_EQ(textColour(25, rowY(2) - 5, 40), 4);  // a payment in red
  saveScreenPng(TALVERO_TEST_OUTPUT "/editor.png", currentPalette().data(), 2);
}

// A double click edits, left then right click and "JA" deletes, a click on "Endsaldo:"
// books the difference to the typed balance.
TEST(Editor, EditDeleteAndAdjustTheBalance) {
  Books books;
  addBookings({{"1.3.26", 10}, {"2.3.26", 20}, {"3.3.26", 30}, {"4.3.26", 40}, {"5.3.26", 50}});
  struct Case {
    const char* name;
    std::function<void(Script&)> commands;
    std::string order;
    std::string shown;
  } cases[] = {
      {"edit the amount of booking 2: 20 becomes 25",
       [](Script& s) { s.click(300, rowY(2)).click(300, rowY(2)).key(13).key(13).key(13).key(13).extended(del)
                           .type("25").key(13); },
       "B1 B2 B3 B4 B5", "Endsaldo:        255,00"},
      {"edit the date of booking 2: it moves behind the others",
       [](Script& s) { s.click(300, rowY(2)).click(300, rowY(2)).extended(del).type("9.3.26").key(13).key(13)
                           .key(13).key(13).key(13); },
       "B1 B3 B4 B5 B2", "Endsaldo:        250,00"},
      {"delete booking 3", [](Script& s) { s.click(300, rowY(3)).click(300, rowY(3), 2).click(270, 365); },
       "B1 B2 B4 B5", "Endsaldo:        220,00"},
      {"NEIN deletes nothing", [](Script& s) { s.click(300, rowY(3)).click(300, rowY(3), 2).click(370, 365); },
       "B1 B2 B3 B4 B5", "Endsaldo:        250,00"},
      {"adjust to a lower balance", [](Script& s) { s.click(500, 372).type("80").key(13); },
       "B1 B2 B3 B4 B5 Saldoangleich", "Endsaldo:         80,00"},
      {"adjust to the same balance", [](Script& s) { s.click(500, 372).type("250").key(13); },
       "B1 B2 B3 B4 B5", "Endsaldo:        250,00"},
  };
  const std::vector<uint8_t> original = fileBytes("konto1.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFileBytes("konto1.dat", original);
    Script s = openFirstAccount();
    c.commands(s);
    HeadlessRun session(s);
    run();
    const std::vector<Booking> after = onDisk();
    EXPECT_EQ(payees(after), c.order);
    EXPECT_EQ(endsaldo(), c.shown);
  }
}

// Paging through 30 bookings seven at a time, and the running balance of one of them.
TEST(Editor, PagingAndTheRunningBalance) {
  Books books;
  std::vector<std::pair<std::string, double>> thirty;
  for (int i = 1; i <= 30; ++i) thirty.push_back({std::to_string(i) + ".1.26", 1.25});
  addBookings(thirty);
  struct Step {
    bool up;
    const char* first;
    const char* last;
    int beeps;
  } steps[] = {{true, "  17", "  23", 0},  {true, "  10", "  16", 0},  {true, "   3", "   9", 0},
               {true, "   1", "   7", 0},  {true, "   1", "   7", 1},  {false, "   8", "  14", 1},
               {false, "  15", "  21", 1}, {false, "  22", "  28", 1}, {false, "  24", "  30", 1},
               {false, "  24", "  30", 2}};
  Script s = openFirstAccount();
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.up ? "Hoch to " : "Runter to ") + step.first);
    s.click(580, step.up ? 425 : 460);
    HeadlessRun session(s);
    run();
    EXPECT_EQ(numberInRow(1), step.first);
    EXPECT_EQ(numberInRow(7), step.last);
    int beeps = 0;
    for (const ToneLogEntry& tone : session.backend.tones) beeps += tone.hz == 3000;
    EXPECT_EQ(beeps, step.beeps);
  }
  // A right click on row 1 (booking 24): the opening balance and bookings 1..24.
  Script balance = openFirstAccount();
  balance.click(300, rowY(1), 2);
  {
    HeadlessRun session(balance);
    run();
    EXPECT_EQ(textAt(252, 318, 19), "Saldo :      130.00");
  }
  balance.key(13);
  HeadlessRun session(balance);
  run();
  EXPECT_EQ(textAt(252, 318, 7), "       ");          // the box is gone
  EXPECT_EQ(textAt(30, 17, 19), "Konto - Name : GIRO");  // and the editor still waits
}

// The form ends with Escape and still stores what it holds; "Abbruch" only ends the series.
// A run stopped at any wait, in the middle of an edit too, leaves consistent files.
TEST(Editor, StoppedAtAnyWaitTheFilesAreWhole) {
  Books books;
  addBookings({{"1.3.26", 10}, {"2.3.26", 20}});
  const std::vector<uint8_t> original = fileBytes("konto1.dat");
  struct Case {
    const char* name;
    std::function<void(Script&)> commands;
    std::string order;
  } cases[] = {
      {"Escape in the memo of a new booking, then Abbruch",
       [](Script& s) { s.click(70, 445).extended(del).type("1.1.26").key(13).type("neu").key(13).key(27).key(27); },
       "NEU B1 B2"},
      {"stopped in the form of an edit", [](Script& s) { s.click(300, rowY(2)).click(300, rowY(2)).extended(del)
                                                             .type("9.9.26").key(13).type("xy"); },
       "B1 B2"},
      {"stopped in the form of a new booking", [](Script& s) { s.click(70, 445).extended(del).type("1.1.26"); },
       "B1 B2"},
      {"stopped at Weiter/Abbruch", [](Script& s) { enter(s.click(70, 445), "9.3.26", "neu", "5"); },
       "B1 B2 NEU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFileBytes("konto1.dat", original);
    Script s = openFirstAccount();
    c.commands(s);
    HeadlessRun session(s);
    run();
    EXPECT_EQ(payees(onDisk()), c.order);
  }
  // The amount of the booking stored by Escape is 0.
  writeFileBytes("konto1.dat", original);
  Script s = openFirstAccount();
  cases[0].commands(s);
  HeadlessRun session(s);
  run();
  EXPECT_EQ(onDisk()[0].amount, 0);
}

// Deleting from a list scrolled down keeps up to seven bookings on screen, and paging up
// afterwards never reads past the end of the file.
TEST(Editor, PagingUpAfterDeletions) {
  Books books;
  std::vector<std::pair<std::string, double>> eight;
  for (int i = 1; i <= 8; ++i) eight.push_back({std::to_string(i) + ".1.26", 1});
  addBookings(eight);
  Script s = openFirstAccount();  // shows bookings 2..8
  for (int i = 0; i < 3; ++i) s.click(300, rowY(1)).click(300, rowY(1), 2).click(270, 365);
  s.click(580, 425);
  HeadlessRun session(s);
  run();
  EXPECT_EQ(payees(onDisk()), "B4 B5 B6 B7 B8");  // row 1 showed 2, then 1, then 3
  EXPECT_EQ(numberInRow(1), "   1");
  EXPECT_EQ(numberInRow(5), "   5");
  EXPECT_EQ(numberInRow(6), "    ");
  EXPECT_EQ(textAt(30, 17, 19), "Konto - Name : GIRO");  // still in the editor
}

// Old files: a frequency outside the known codes shows as blanks, a length byte beyond its
// field reads as the whole field.
TEST(Editor, OldFilesWithOddBytes) {
  Books books;
  addBookings({{"1.1.96", 5}});
  std::vector<uint8_t> bytes = fileBytes("konto1.dat");
  const size_t booking = BookingRecordSize;
  bytes[booking + 2 + 12] = 250;  // the payee's length byte, capacity 28
  bytes[booking + 2 + 12 + 29 + 29] = 9;  // the frequency
  writeFileBytes("konto1.dat", bytes);
  HeadlessRun session(openFirstAccount());
  run();
  EXPECT_EQ(textAt(25 + 8 * 42, rowY(1) - 5, 4), "    ");  // no frequency text
  EXPECT_EQ(textAt(25, rowY(1) - 5, 16), "   1 1.1.96   B1");
}
