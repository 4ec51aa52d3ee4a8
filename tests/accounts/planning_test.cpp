// The third button of the booking editor, driven from the main menu: "  Planung  " opens the
// plan of the account (moving the booking marked first into it), "Übernehmen " in the plan
// takes a marked planned booking over into the account. Checked on disk (records, header
// count, opening text and balance value of both files) and on screen.
#include "accounts/planning.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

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

// An installation with one account "GIRO", opening balance 100.00, the data directory current.
struct Books : LaunchedInstallation {
  Books() : LaunchedInstallation({{"GIRO", "100.00", 100}}) {}
};

struct Booking {
  std::string date;
  std::string payee;
  double amount;
  int posted;
  int frequency;
};

// Bookings appended to a booking file as given, the header's count and balance value kept.
void append(const std::string& name, const std::vector<Booking>& bookings) {
  BookingFile file = openBookingFile(name);
  BookingRecord header = readRecord(file, 0);
  for (const Booking& booking : bookings) {
    BookingRecord b;
    b.number = ++header.number;
    b.date = booking.date;
    b.payee = booking.payee;
    b.memo = "MEMO " + booking.payee;
    b.frequency = static_cast<int16_t>(booking.frequency);
    b.amount = booking.amount;
    b.posted = static_cast<uint8_t>(booking.posted);
    if (b.posted == 1) header.amount += b.amount;
    writeRecord(file, b.number, b);
  }
  writeRecord(file, 0, header);
  closeFile(file);
}

struct FileState {
  int count = 0;
  std::string memo;
  double amount = 0;
  std::string bookings;  // "payee date amount posted frequency", one booking after the other
};

// A booking file as it is on disk: the count matches the records and every booking carries
// its place. In an account file the balance value is the opening text plus the posted
// bookings; a plan's is the projection written when the plan was opened.
FileState onDisk(const std::string& name) {
  const std::vector<uint8_t> bytes = fileBytes(name);
  EXPECT_EQ(bytes.size() % BookingRecordSize, 0u) << name;
  const int records = static_cast<int>(bytes.size() / BookingRecordSize);
  BookingFile file = openBookingFile(name);
  const BookingRecord header = readRecord(file, 0);
  FileState state{header.number, header.memo, header.amount, ""};
  EXPECT_EQ(header.number, records - 1) << name << " header count";
  double balance = std::stod(header.memo);
  for (int k = 1; k < records; ++k) {
    const BookingRecord b = readRecord(file, k);
    EXPECT_EQ(b.number, k) << name << " number of booking " << k;
    if (b.posted == 1) balance += b.amount;
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", b.amount);
    state.bookings += (k > 1 ? " | " : "") + b.payee + " " + b.date + " " + amount + " " +
                      std::to_string(b.posted) + " " + std::to_string(b.frequency);
  }
  if (name.rfind("konto", 0) == 0) {
    EXPECT_NEAR(header.amount, balance, 1e-6) << name << " header balance value";
  }
  closeFile(file);
  return state;
}

int rowY(int r) { return 40 * r + 55; }

// A left click on list row r, then the third button: the booking is marked for it.
Script& thirdButtonOn(Script& s, int r) { return s.click(300, rowY(r)).click(310, 445); }

// Runs the main menu until the script runs out; what the program had not written is lost.
void run() { runMainMenuUntilScriptEnds(); }

std::string title() { return textAt(30, 17, 19); }
std::string anfSaldo() { return textAt(33, 369, 25); }
std::string endsaldo() { return textAt(421, 369, 23); }

// The account: 100.00 and five posted bookings (250.00), and one of 5.1.27, after today, not
// posted. The plan: -30.00 monthly from 15.1.27.
void fillBooks() {
  append("konto1.dat", {{"1.3.26", "B1", 10, 1, 1},
                        {"2.3.26", "B2", 20, 1, 1},
                        {"3.3.26", "B3", 30, 1, 1},
                        {"4.3.26", "B4", 40, 1, 1},
                        {"5.3.26", "B5", 50, 1, 1},
                        {"5.1.27", "B6", 70, 0, 3}});
  append("vorl1.dat", {{"15.1.27", "MIETE", -30, 1, 2}});
}

const std::string B1 = "B1 1.3.26 10.00 1 1", B2 = "B2 2.3.26 20.00 1 1", B3 = "B3 3.3.26 30.00 1 1",
                  B4 = "B4 4.3.26 40.00 1 1", B5 = "B5 5.3.26 50.00 1 1", B6 = "B6 5.1.27 70.00 0 3",
                  B6posted = "B6 5.1.27 70.00 1 3", Miete = "MIETE 15.1.27 -30.00 1 2";

std::string list(const std::vector<std::string>& bookings) {
  std::string text;
  for (const std::string& b : bookings) text += (text.empty() ? "" : " | ") + b;
  return text;
}

}  // namespace

TEST(Planning, MovingIntoThePlanAndTakingOver) {
  Books books;
  fillBooks();
  const std::vector<uint8_t> account = fileBytes("konto1.dat");
  const std::vector<uint8_t> plan = fileBytes("vorl1.dat");
  struct Case {
    const char* name;
    std::function<void(Script&)> commands;
    FileState account;
    FileState plan;
    std::string title, opening, closing;
  } cases[] = {
      {"the plan opened without a selection: its opening line is the account's closing line",
       [](Script& s) { s.click(310, 445); },
       {6, "100.00", 250, list({B1, B2, B3, B4, B5, B6})},
       {1, "       250.00", 220, Miete},
       "Planung : GIRO     ", "Anf. Saldo:        250,00", "Endsaldo:        220,00"},
      {"the third button alone in the plan does nothing", [](Script& s) { s.click(310, 445).click(310, 445); },
       {6, "100.00", 250, list({B1, B2, B3, B4, B5, B6})},
       {1, "       250.00", 220, Miete},
       "Planung : GIRO     ", "Anf. Saldo:        250,00", "Endsaldo:        220,00"},
      {"posted booking 3 moved into the plan", [](Script& s) { thirdButtonOn(s, 3); },
       {5, "100.00", 220, list({B1, B2, B4, B5, B6})},
       {2, "       220.00", 220, list({B3, Miete})},
       "Planung : GIRO     ", "Anf. Saldo:        220,00", "Endsaldo:        220,00"},
      {"Escape after the move: the account without booking 3", [](Script& s) { thirdButtonOn(s, 3).key(27); },
       {5, "100.00", 220, list({B1, B2, B4, B5, B6})},
       {2, "       220.00", 220, list({B3, Miete})},
       "Konto - Name : GIRO", "Anf. Saldo:        100,00", "Endsaldo:        220,00"},
      {"the unposted booking moved into the plan: posted there, the account's balance stays",
       [](Script& s) { thirdButtonOn(s, 6); },
       {5, "100.00", 250, list({B1, B2, B3, B4, B5})},
       {2, "       250.00", 290, list({B6posted, Miete})},
       "Planung : GIRO     ", "Anf. Saldo:        250,00", "Endsaldo:        290,00"},
      {"booking 3 moved into the plan and taken back", [](Script& s) { thirdButtonOn(thirdButtonOn(s, 3), 1); },
       {6, "100.00", 250, list({B1, B2, B3, B4, B5, B6})},
       {1, "       250.00", 220, Miete},
       "Planung : GIRO     ", "Anf. Saldo:        250,00", "Endsaldo:        220,00"},
      {"the planned booking taken over: by date, posted, monthly", [](Script& s) { thirdButtonOn(s.click(310, 445), 1); },
       {7, "100.00", 220, list({B1, B2, B3, B4, B5, B6, Miete})},
       {0, "       220.00", 220, ""},
       "Planung : GIRO     ", "Anf. Saldo:        220,00", "Endsaldo:        220,00"},
      {"Escape in the plan returns to the account", [](Script& s) { s.click(310, 445).key(27); },
       {6, "100.00", 250, list({B1, B2, B3, B4, B5, B6})},
       {1, "       250.00", 220, Miete},
       "Konto - Name : GIRO", "Anf. Saldo:        100,00", "Endsaldo:        250,00"},
      {"Escape in the plan after a take-over: the account with the booking",
       [](Script& s) { thirdButtonOn(s.click(310, 445), 1).key(27); },
       {7, "100.00", 220, list({B1, B2, B3, B4, B5, B6, Miete})},
       {0, "       220.00", 220, ""},
       "Konto - Name : GIRO", "Anf. Saldo:        100,00", "Endsaldo:        220,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFileBytes("konto1.dat", account);
    writeFileBytes("vorl1.dat", plan);
    Script s = openFirstAccount();
    c.commands(s);
    HeadlessRun session(s);
    run();
    for (const auto& [name, expected] : {std::pair{"konto1.dat", c.account}, std::pair{"vorl1.dat", c.plan}}) {
      SCOPED_TRACE(name);
      const FileState actual = onDisk(name);
      EXPECT_EQ(actual.count, expected.count);
      EXPECT_EQ(actual.memo, expected.memo);
      EXPECT_NEAR(actual.amount, expected.amount, 1e-6);
      EXPECT_EQ(actual.bookings, expected.bookings);
    }
    EXPECT_EQ(title(), c.title);
    EXPECT_EQ(anfSaldo(), c.opening);
    EXPECT_EQ(endsaldo(), c.closing);
  }
  // After the last, the take-over and Escape, the account's row 7 shows the booking taken over.
  EXPECT_EQ(textAt(25, rowY(7) - 5, 15), "   7 15.1.27  M");
}

// A booking moved into the plan and back is the record it was, apart from its number and the
// posted byte; a posted one leaves the account file as it was, byte for byte.
TEST(Planning, ThereAndBackKeepsTheRecord) {
  Books books;
  fillBooks();
  const std::vector<uint8_t> account = fileBytes("konto1.dat");
  const std::vector<uint8_t> plan = fileBytes("vorl1.dat");
  const size_t numberBytes = 2, postedByte = BookingRecordSize - 1;
  for (const int k : {3, 6}) {
    SCOPED_TRACE(k);
    writeFileBytes("konto1.dat", account);
    writeFileBytes("vorl1.dat", plan);
    Script s = openFirstAccount();
    // 3.3.26 goes in front of the planned booking, 5.1.27 too; both come back to their place.
    thirdButtonOn(thirdButtonOn(s, k), 1).key(27);
    HeadlessRun session(s);
    run();
    const std::vector<uint8_t> after = fileBytes("konto1.dat");
    ASSERT_EQ(after.size(), account.size());
    const auto record = [](const std::vector<uint8_t>& bytes, int j) {
      return std::vector<uint8_t>(bytes.begin() + j * BookingRecordSize, bytes.begin() + (j + 1) * BookingRecordSize);
    };
    std::vector<uint8_t> before = record(account, k), back = record(after, k);
    EXPECT_EQ(back[postedByte], 1);
    before[postedByte] = back[postedByte];
    EXPECT_EQ(std::vector<uint8_t>(back.begin() + numberBytes, back.end()),
              std::vector<uint8_t>(before.begin() + numberBytes, before.end()));
    if (k == 3) {
      EXPECT_EQ(after, account);
    }
    EXPECT_EQ(onDisk("vorl1.dat").bookings, Miete);
    EXPECT_EQ(title(), "Konto - Name : GIRO");
  }
}
