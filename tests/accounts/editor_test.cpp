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

namespace {

constexpr int up = 72, down = 80, pageUpKey = 73, pageDownKey = 81, home = 71, end = 79, ins = 82;
constexpr int f2 = 60, f3 = 61, f4 = 62, f5 = 63;

// The main menu's "1", then Enter in the account overview: its highlight stands on the first
// account, with a mouse present or not.
Script openFirstAccountByKeys() {
  Script script;
  script.step = 400;
  script.key('1').key(13);
  return script;
}

// The row whose band carries the red frame of a marking or the highlight; 0 for none, -1
// for more than one.
int framedRow() {
  int framed = 0;
  for (int r = 1; r <= 7; ++r)
    if (pixelAt(300, 40 * r + 42) == 4) framed = framed == 0 ? r : -1;
  return framed;
}

// The payees of the plan in their order; its header holds no balance of its own to check.
std::string plannedPayees() {
  BookingFile file = openBookingFile("vorl1.dat");
  std::string text;
  for (int k = 1; k <= readRecord(file, 0).number; ++k) {
    const std::string payee = readRecord(file, k).payee;
    if (!text.empty()) text += ' ';
    text += payee.substr(0, payee.find_last_not_of(' ') + 1);
  }
  closeFile(file);
  return text;
}

// The last three digits of the number in row r: the highlight's frame runs through the first.
std::string numberBehindFrame(int r) { return textAt(33, 40 * r + 50, 3); }

int beepsIn(const HeadlessRun& run) {
  int beeps = 0;
  for (const ToneLogEntry& tone : run.backend.tones) beeps += tone.hz == 3000;
  return beeps;
}

const char* const accountTitle = "Konto - Name : GIRO";
const char* const planTitle = "Planung : GIRO     ";

}  // namespace

// Every command of the editor and the plan from the keyboard alone; the files and the screen
// as the mouse's commands leave them.
void wholeJobFromTheKeyboard(bool mouse) {
  {
    LaunchedInstallation books({{"GIRO", "100.00", 100}, {"SPAR", "0.00", 0}});
    addBookings({{"1.3.26", 10}, {"2.3.26", 20}, {"3.3.26", 30}, {"4.3.26", 40}, {"5.3.26", 50}});
    writeBookingFile("vorl1.dat", "GIRO", "     250.00", 250, {bookingOf("1.1.27", "MIETE", -30, 2)}, false);
    const std::vector<uint8_t> account = fileBytes("konto1.dat");
    const std::vector<uint8_t> plan = fileBytes("vorl1.dat");
    const std::vector<uint8_t> savings = fileBytes("konto2.dat");
    const int yes = mouse ? 13 : 'J';
    const int no = mouse ? 27 : 'N';
    struct Case {
      const char* name;
      std::function<void(Script&)> keys;
      std::string order;
      std::string shown;  // the "Endsaldo:" line, or the title of the screen left waiting
      int framed;         // the framed row; -1 when the editor is not on screen
      std::string planned;
    } cases[] = {
        {"Ins: a booking entered, Escape for Abbruch",
         [](Script& s) { enter(s.extended(ins), "9.3.26", "neu", "60").key(27); }, "B1 B2 B3 B4 B5 NEU",
         "Endsaldo:        310,00", 0, "MIETE"},
        {"Up shows the highlight on the last booking, Up moves it",
         [](Script& s) { s.extended(up).extended(up); }, "B1 B2 B3 B4 B5", "Endsaldo:        250,00", 4, "MIETE"},
        {"Enter edits the highlighted booking: 40 becomes 45",
         [](Script& s) { s.extended(up).extended(up).key(13).key(13).key(13).key(13).key(13).extended(del)
                             .type("45").key(13); },
         "B1 B2 B3 B4 B5", "Endsaldo:        255,00", 0, "MIETE"},
        {"Home, Del, yes: booking 1 deleted, the highlight stays on row 1",
         [yes](Script& s) { s.extended(home).extended(del).key(yes); }, "B2 B3 B4 B5", "Endsaldo:        240,00", 1,
         "MIETE"},
        {"Del shows the highlight, Del again, no: nothing deleted",
         [no](Script& s) { s.extended(del).extended(del).key(no); }, "B1 B2 B3 B4 B5", "Endsaldo:        250,00", 5,
         "MIETE"},
        {"F2: Saldoangleich", [](Script& s) { s.extended(f2).type("80").key(13); }, "B1 B2 B3 B4 B5 Saldoangleich",
         "Endsaldo:         80,00", 0, "MIETE"},
        {"F3 opens the transfer", [](Script& s) { s.extended(f3); }, "B1 B2 B3 B4 B5",
         "\x9A" "berweisung von : GIRO", -1, "MIETE"},
        {"F3, the transfer filled in by keys and left with Escape",
         [](Script& s) { s.extended(f3).key(13).extended(down).key(13).type("um").key(13).key(13).key(13)
                             .type("20").key(13).key(27); },
         "B1 B2 B3 B4 B5", "Endsaldo:        250,00", 0, "MIETE"},
        {"F4 opens the plan", [](Script& s) { s.extended(f4); }, "B1 B2 B3 B4 B5", planTitle, 0, "MIETE"},
        {"F4, Escape: the plan and back", [](Script& s) { s.extended(f4).key(27); }, "B1 B2 B3 B4 B5",
         "Endsaldo:        250,00", 0, "MIETE"},
        {"F4, Up, F4: the highlighted planned booking taken over, Escape back",
         [](Script& s) { s.extended(f4).extended(up).extended(f4).key(27); }, "B1 B2 B3 B4 B5 MIETE",
         "Endsaldo:        220,00", 0, ""},
        {"F5 only shows the highlight", [](Script& s) { s.extended(f5); }, "B1 B2 B3 B4 B5",
         "Endsaldo:        250,00", 5, "MIETE"},
        {"Up, Up, F5: the highlighted booking moved into the plan, which shows",
         [](Script& s) { s.extended(up).extended(up).extended(f5); }, "B1 B2 B3 B5", planTitle, 0, "B4 MIETE"},
        {"Up, Up, F5, Escape: back in the account without it",
         [](Script& s) { s.extended(up).extended(up).extended(f5).key(27); }, "B1 B2 B3 B5",
         "Endsaldo:        210,00", 0, "B4 MIETE"},
        {"F4, Up, F5: in the plan F5 moves nothing",
         [](Script& s) { s.extended(f4).extended(up).extended(f5); }, "B1 B2 B3 B4 B5", planTitle, 1, "MIETE"},
        {"Escape leaves the editor", [](Script& s) { s.key(27); }, "B1 B2 B3 B4 B5",
         " Konto - \x9A" "bersicht ", -1, "MIETE"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      writeFileBytes("konto1.dat", account);
      writeFileBytes("vorl1.dat", plan);
      Script s = openFirstAccountByKeys();
      c.keys(s);
      HeadlessRun session(s, mouse);
      run();
      EXPECT_EQ(payees(onDisk()), c.order);
      EXPECT_EQ(plannedPayees(), c.planned);
      EXPECT_EQ(fileBytes("konto2.dat"), savings);
      if (c.shown.rfind("Endsaldo:", 0) == 0) {
        EXPECT_EQ(textAt(30, 17, 19), accountTitle);
        EXPECT_EQ(endsaldo(), c.shown);
      } else if (c.shown == planTitle) {
        EXPECT_EQ(textAt(30, 17, 19), c.shown);
      } else {
        EXPECT_TRUE(textAt(172, 118, static_cast<int>(c.shown.size())) == c.shown ||
                    textAt(122, 78, static_cast<int>(c.shown.size())) == c.shown);
      }
      if (c.framed >= 0) {
        EXPECT_EQ(framedRow(), c.framed);
      }
      if (c.framed == 4 && mouse) saveScreenPng(TALVERO_TEST_OUTPUT "/editor-keys.png", currentPalette().data(), 2);
      EXPECT_EQ(dataCheckLines(books.dir.path), std::vector<std::string>{});
    }
  }
}

TEST(EditorKeys, TheWholeJobFromTheKeyboardWithAMousePresent) { wholeJobFromTheKeyboard(true); }

// From the main menu on without any mouse: the account overview opens the first account on
// Enter.
TEST(EditorKeys, TheWholeJobFromTheKeyboardWithoutAMouse) { wholeJobFromTheKeyboard(false); }

// S is the right click on the highlighted booking: the "Saldo : " box, the opening balance
// and the bookings up to it; the first S only shows the highlight, as Enter does.
TEST(EditorKeys, SShowsTheBalanceUpToTheHighlightedBooking) {
  struct Case {
    const char* name;
    std::function<void(Script&)> keys;
    std::string box;  // the box's text, blanks for none
    int framed;
  } cases[] = {
      {"S shows the highlight on the last booking", [](Script& s) { s.key('S'); }, std::string(19, ' '), 5},
      {"Up, Up, S: up to booking 4", [](Script& s) { s.extended(up).extended(up).key('S'); }, "Saldo :      200.00",
       -1},
      {"Home, s: up to booking 1", [](Script& s) { s.extended(home).key('s'); }, "Saldo :      110.00", -1},
      {"End, S, Enter: the box gone, the highlight kept",
       [](Script& s) { s.extended(end).key('S').key(13); }, std::string(19, ' '), 5},
  };
  for (const bool mouse : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mouse ? ", with a mouse" : ", without a mouse"));
      Books books;
      addBookings({{"1.3.26", 10}, {"2.3.26", 20}, {"3.3.26", 30}, {"4.3.26", 40}, {"5.3.26", 50}});
      const std::vector<uint8_t> account = fileBytes("konto1.dat");
      Script s = openFirstAccountByKeys();
      c.keys(s);
      HeadlessRun session(s, mouse);
      run();
      EXPECT_EQ(textAt(252, 318, 19), c.box);
      EXPECT_EQ(textAt(30, 17, 19), accountTitle);
      if (c.framed >= 0) {
        EXPECT_EQ(framedRow(), c.framed);
      }
      if (c.box[0] == 'S' && mouse)
        saveScreenPng(TALVERO_TEST_OUTPUT "/editor-balance-key.png", currentPalette().data(), 2);
      EXPECT_EQ(fileBytes("konto1.dat"), account);
    }
}

// The transfer's account chooser stands on the first account when it opens: Enter takes it.
TEST(EditorKeys, TheTransfersChooserTakesEnterAtOnce) {
  for (const bool mouse : {true, false}) {
    SCOPED_TRACE(mouse ? "with a mouse" : "without a mouse");
    LaunchedInstallation books({{"GIRO", "100.00", 100}, {"SPAR", "0.00", 0}});
    Script s = openFirstAccountByKeys();
    s.extended(f3).key(13);  // the transfer, its first field opened
    {
      HeadlessRun session(s, mouse);
      run();
      EXPECT_EQ(textAt(254, 158, 4), "GIRO");
      EXPECT_EQ(pixelAt(253, 158), 7);  // the first row highlighted
    }
    // Enter takes it; then payee, memo and date as offered, 20, Enter on OK: both bookings in GIRO.
    s.key(13).type("um").key(13).key(13).key(13).type("20").key(13).key(13);
    HeadlessRun session(s, mouse);
    run();
    EXPECT_EQ(payees(onDisk()), "UM UM");
    EXPECT_EQ(headerOf("konto2.dat").number, 0);
    EXPECT_EQ(dataCheckLines(books.dir.path), std::vector<std::string>{});
  }
}

// "Datensatz löschen ?" (JA | NEIN) answered by keys, alike with a mouse and without: J and
// Enter on the highlighted JA delete the booking on disk; N, Escape and Enter after moving to
// NEIN keep it.
TEST(EditorKeys, TheDeleteQuestionByKeys) {
  constexpr int left = 75, right = 77;
  struct Case {
    const char* name;
    std::function<void(Script&)> answer;
    bool deleted;
  } cases[] = {
      {"j", [](Script& s) { s.key('j'); }, true},
      {"J", [](Script& s) { s.key('J'); }, true},
      {"n", [](Script& s) { s.key('n'); }, false},
      {"N", [](Script& s) { s.key('N'); }, false},
      {"Escape", [](Script& s) { s.key(27); }, false},
      {"Enter on JA", [](Script& s) { s.key(13); }, true},
      {"Right, Enter", [](Script& s) { s.extended(right).key(13); }, false},
      {"Tab, Enter", [](Script& s) { s.key(9).key(13); }, false},
      {"Right, Left, Enter", [](Script& s) { s.extended(right).extended(left).key(13); }, true},
  };
  {
    // The question waits with the highlight moved onto NEIN at (350, 350): its dotted frame
    // from (356, 359) to (396, 373).
    Books books;
    addBookings({{"1.3.26", 10}, {"2.3.26", 20}});
    HeadlessRun session(openFirstAccount().extended(home).extended(del).extended(right));
    run();
    EXPECT_EQ(textAt(252, 318, 19), "Datensatz l\x94schen ?");
    for (int x = 356; x <= 396; x += 2) EXPECT_EQ(pixelAt(x, 359), 0) << x;
    EXPECT_EQ(pixelAt(257, 359), 7);  // none on JA
    saveScreenPng(TALVERO_TEST_OUTPUT "/editor-delete-question.png", currentPalette().data(), 2);
  }
  for (bool mouse : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mouse ? ", with a mouse" : ", without"));
      Books books;
      addBookings({{"1.3.26", 10}, {"2.3.26", 20}});
      Script s = openFirstAccountByKeys();
      s.extended(home).extended(del);  // the question for booking 1
      c.answer(s);
      HeadlessRun session(s, mouse);
      run();
      EXPECT_EQ(textAt(30, 17, 19), accountTitle);
      EXPECT_EQ(payees(onDisk()), c.deleted ? "B2" : "B1 B2");
      EXPECT_EQ(endsaldo(), c.deleted ? "Endsaldo:        120,00" : "Endsaldo:        130,00");
      EXPECT_EQ(dataCheckLines(books.dir.path), std::vector<std::string>{});
    }
  }
}

// Up and Down scroll one booking at the ends of the page, PgUp and PgDn page as the buttons
// do and the highlight keeps its row, Home and End go to the ends; the wheel pages quietly.
TEST(EditorKeys, PagingTheHighlightAndTheWheel) {
  Books books;
  std::vector<std::pair<std::string, double>> twenty;
  for (int i = 1; i <= 20; ++i) twenty.push_back({std::to_string(i) + ".1.26", 1});
  addBookings(twenty);
  struct Step {
    const char* name;
    std::function<void(Script&)> input;
    const char* first;
    int framed;
    int beeps;  // in all, so far
  } steps[] = {
      {"the wheel up a notch, no highlight yet", [](Script& s) { s.wheel(1); }, "  7", 0, 0},
      {"and down again", [](Script& s) { s.wheel(-1); }, " 14", 0, 0},
      {"Down shows the highlight on the last row", [](Script& s) { s.extended(down); }, " 14", 7, 0},
      {"Down past the end beeps", [](Script& s) { s.extended(down); }, " 14", 7, 1},
      {"six times Up: row 1", [](Script& s) { for (int i = 0; i < 6; ++i) s.extended(up); }, " 14", 1, 1},
      {"Up once more scrolls by one", [](Script& s) { s.extended(up); }, " 13", 1, 1},
      {"PgUp: booking 6 on row 1", [](Script& s) { s.extended(pageUpKey); }, "  6", 1, 1},
      {"PgUp: the first page", [](Script& s) { s.extended(pageUpKey); }, "  1", 1, 1},
      {"PgUp at the top beeps", [](Script& s) { s.extended(pageUpKey); }, "  1", 1, 2},
      {"End: booking 20 on row 7", [](Script& s) { s.extended(end); }, " 14", 7, 2},
      {"Home: booking 1 on row 1", [](Script& s) { s.extended(home); }, "  1", 1, 2},
      {"Up at booking 1 beeps", [](Script& s) { s.extended(up); }, "  1", 1, 3},
      {"PgDn", [](Script& s) { s.extended(pageDownKey); }, "  8", 1, 3},
      {"the wheel down: the last page, the highlight on its row", [](Script& s) { s.wheel(-1); }, " 14", 1, 3},
      {"two notches up at once", [](Script& s) { s.wheel(2); }, "  1", 1, 3},
      {"the wheel at the top is quiet", [](Script& s) { s.wheel(1); }, "  1", 1, 3},
      {"a click beside the list takes the highlight away", [](Script& s) { s.click(500, 20); }, "  1", 0, 3},
  };
  Script s = openFirstAccount();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.input(s);
    HeadlessRun session(s);
    run();
    EXPECT_EQ(numberBehindFrame(1), step.first);
    EXPECT_EQ(framedRow(), step.framed);
    EXPECT_EQ(beepsIn(session), step.beeps);
  }
  EXPECT_EQ(payees(onDisk()).size(), std::string("B1 B2 B3 B4 B5 B6 B7 B8 B9 B10 B11 B12 B13 B14 B15 B16 B17 "
                                                 "B18 B19 B20").size());
}

// After a left click has marked a row, keys stand in for the second click: Enter edits it,
// Del deletes it through the question, F4 moves it into the plan as "  Planung  " does.
TEST(EditorKeys, TheMouseMarkingTakesKeys) {
  Books books;
  addBookings({{"1.3.26", 10}, {"2.3.26", 20}, {"3.3.26", 30}});
  const std::vector<uint8_t> original = fileBytes("konto1.dat");
  struct Case {
    const char* name;
    std::function<void(Script&)> commands;
    std::string order;
    std::string title;
  } cases[] = {
      {"click, Enter: the amount edited",
       [](Script& s) { s.click(300, rowY(2)).key(13).key(13).key(13).key(13).key(13).extended(del).type("25")
                           .key(13); },
       "B1 B2 B3", accountTitle},
      {"click, Del, JA: deleted", [](Script& s) { s.click(300, rowY(3)).extended(del).key(13); }, "B1 B2", accountTitle},
      {"click, F4: moved into the plan", [](Script& s) { s.click(300, rowY(1)).extended(f4); }, "B2 B3", planTitle},
      {"click, another key: nothing", [](Script& s) { s.click(300, rowY(1)).type("x"); }, "B1 B2 B3", accountTitle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFileBytes("konto1.dat", original);
    Script s = openFirstAccount();
    c.commands(s);
    HeadlessRun session(s);
    run();
    EXPECT_EQ(payees(onDisk()), c.order);
    EXPECT_EQ(textAt(30, 17, 19), c.title);
    EXPECT_EQ(framedRow(), 0);
    EXPECT_EQ(dataCheckLines(books.dir.path), std::vector<std::string>{});
  }
  writeFileBytes("konto1.dat", original);
  Script s = openFirstAccount();
  s.click(300, rowY(2)).key(13).key(13).key(13).key(13).key(13).extended(del).type("25").key(13);
  HeadlessRun session(s);
  run();
  EXPECT_EQ(onDisk()[1].amount, 25);
}

// Keys the amount of a new booking cannot take are refused with the short beep each: a
// letter, a point, a minus in "Einzahlung" (a payment out goes under "Auszahlung"); the digits
// around them make the amount.
TEST(EditorKeys, RefusedKeysInTheAmountBeep) {
  struct Case {
    const char* name;
    std::string typed;
    double amount;
    int beeps;
  } cases[] = {
      {"a letter and a point", "6a0.5", 605, 2},
      {"a minus in Einzahlung", "-7,5", 7.5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Books books;
    Script s = openFirstAccount();
    // Typed as it stands into "Einzahlung", the first amount field.
    s.click(70, 445).extended(del).type("9.3.26").key(13).type("neu").key(13).key(13).key(13).type(c.typed)
        .key(13).key(27);
    HeadlessRun session(s);
    run();
    const std::vector<Booking> after = onDisk();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].amount, c.amount);
    EXPECT_EQ(beepsIn(session), c.beeps);
    EXPECT_EQ(dataCheckLines(books.dir.path), std::vector<std::string>{});
  }
}
