// "Überweisung" driven from the main menu: the dialog, the account choice, and the two
// bookings it stores, checked on disk (records, header count and balance value) and on screen.
#include "accounts/transfer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "accounts/amounttext.hpp"
#include "platform/screen.hpp"
#include "shell/mainmenu.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

constexpr int del = 83;
constexpr int down = 80;

// Accounts GIRO (opening balance 100.00), SPAR (0.00) and KASSE (50.00), the data directory current.
struct Books : LaunchedInstallation {
  Books() : LaunchedInstallation({{"GIRO", "100.00", 100}, {"SPAR", "0.00", 0}, {"KASSE", "50.00", 50}}) {}
};

struct Booking {
  std::string date;
  std::string payee;
  double amount;
  int posted;
};

// The account file as it is on disk; every invariant of the file is checked on the way.
std::vector<Booking> onDisk(const std::string& name) {
  const std::vector<uint8_t> bytes = fileBytes(name);
  EXPECT_EQ(bytes.size() % BookingRecordSize, 0u);
  BookingFile file = openBookingFile(name);
  const BookingRecord header = readRecord(file, 0);
  const long records = static_cast<long>(bytes.size() / BookingRecordSize);
  EXPECT_EQ(header.number, records - 1) << name << " header count";
  std::vector<Booking> bookings;
  double balance = std::stod(header.memo);
  for (int k = 1; k < records; ++k) {
    const BookingRecord b = readRecord(file, k);
    EXPECT_EQ(b.number, k) << name << " number of booking " << k;
    EXPECT_EQ(b.frequency, Once) << name;
    if (b.posted == 1) balance += b.amount;
    bookings.push_back({b.date, b.payee.substr(0, b.payee.find_last_not_of(' ') + 1), b.amount, b.posted});
  }
  EXPECT_NEAR(header.amount, balance, 1e-6) << name << " header balance value";
  closeFile(file);
  return bookings;
}

void expectBookings(const std::string& name, const std::vector<Booking>& expected) {
  SCOPED_TRACE(name);
  const std::vector<Booking> after = onDisk(name);
  ASSERT_EQ(after.size(), expected.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].date, expected[i].date);
    EXPECT_EQ(after[i].payee, expected[i].payee);
    EXPECT_EQ(after[i].amount, expected[i].amount);
    EXPECT_EQ(after[i].posted, expected[i].posted);
  }
}

// The main menu, "Konten", account n of the list, "Bearbeiten"; each event comes when the
// screen before has settled.
Script openAccount(int n) {
  Script script;
  script.step = 400;
  script.click(260, 157).click(200, 110 + 12 * n).click(360, 135);
  return script;
}

// "Überweisung", Enter on "auf Konto :" and account n chosen; the payee field is open then.
Script& chooseTarget(Script& s, int n) {
  s.click(190, 445).key(13);
  for (int i = 1; i < n; ++i) s.extended(down);
  return s.key(13);
}

// Payee, memo (left empty), date (empty keeps today) and amount, each ended by Enter; Enter
// in the amount goes on to "OK", where the dialog waits with no field open.
Script& fill(Script& s, const std::string& payee, const std::string& date, const std::string& amount) {
  s.type(payee).key(13).key(13);
  if (!date.empty()) s.extended(del).type(date);
  return s.key(13).type(amount).key(13);
}

Script& clickOk(Script& s) { return s.click(255, 275); }

// Runs the main menu until the script runs out; then the program is gone, as if killed:
// what it had not written is lost.
void run() { runMainMenuUntilScriptEnds(); }

std::string endsaldo() { return textAt(421, 369, 23); }

// The data check of the installation, one line per broken rule.
std::vector<std::string> findings(const Books& books) {
  return dataCheckLines(books.dir.path);
}

std::string saldo(const std::string& amount) { return "Endsaldo:" + std::string(14 - amount.size(), ' ') + amount; }

}  // namespace

TEST(Transfer, StoresTheBookingInBothAccounts) {
  Books books;
  struct Case {
    const char* name;
    std::function<void(Script&)> dialog;
    int target;
    std::vector<Booking> source;
    std::vector<Booking> received;
    std::string sourceShown;
    std::string targetShown;
  } cases[] = {
      {"100 to account 3, today",
       [](Script& s) { clickOk(fill(chooseTarget(s, 3), "umbuchung", "", "100")); }, 3,
       {{"23.12.26", "UMBUCHUNG", -100, 1}}, {{"23.12.26", "UMBUCHUNG", 100, 1}}, saldo("0,00"), saldo("150,00")},
      {"dated tomorrow: neither is posted",
       [](Script& s) { clickOk(fill(chooseTarget(s, 3), "bald", "24.12.26", "100")); }, 3,
       {{"24.12.26", "BALD", -100, 0}}, {{"24.12.26", "BALD", 100, 0}}, saldo("100,00"), saldo("50,00")},
      {"a negative amount reverses the direction",
       [](Script& s) { clickOk(fill(chooseTarget(s, 2), "zurueck", "", "-50")); }, 2,
       {{"23.12.26", "ZURUECK", 50, 1}}, {{"23.12.26", "ZURUECK", -50, 1}}, saldo("150,00"), saldo("-50,00")},
      // A click on "OK" ends the open field with what it holds, the last digit included.
      {"OK clicked in the open amount field",
       [](Script& s) { clickOk(chooseTarget(s, 3).type("kurz").key(13).key(13).key(13).type("75")); }, 3,
       {{"23.12.26", "KURZ", -75, 1}}, {{"23.12.26", "KURZ", 75, 1}}, saldo("25,00"), saldo("125,00")},
      // Asked for again as one without two dots is: the keys after it still go to the date.
      {"a date that names no month or day is asked for again",
       [](Script& s) {
         chooseTarget(s, 3).type("frueher").key(13).key(13);
         for (const char* date : {"1.13.26", "0.5.26", "99.99.99", "22.12.26"}) s.extended(del).type(date).key(13);
         clickOk(s.type("100").key(13));
       }, 3,
       {{"22.12.26", "FRUEHER", -100, 1}}, {{"22.12.26", "FRUEHER", 100, 1}}, saldo("0,00"), saldo("150,00")},
      // The edited account as its own target: a pair that cancels out.
      {"to the edited account itself",
       [](Script& s) { clickOk(fill(chooseTarget(s, 1), "selbst", "", "30")); }, 1,
       {{"23.12.26", "SELBST", 30, 1}, {"23.12.26", "SELBST", -30, 1}}, {}, saldo("100,00"), saldo("100,00")},
  };
  std::vector<std::vector<uint8_t>> original;
  for (int n = 1; n <= 3; ++n) original.push_back(fileBytes(accountFileName(FileKind::Konto, n, ".dat")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n = 1; n <= 3; ++n) writeFileBytes(accountFileName(FileKind::Konto, n, ".dat"), original[n - 1]);
    Script s = openAccount(1);
    c.dialog(s);
    {
      HeadlessRun session(s);
      run();
      EXPECT_EQ(endsaldo(), c.sourceShown);
      EXPECT_EQ(textAt(30, 17, 19), "Konto - Name : GIRO");  // back in the editor
      EXPECT_EQ(textAt(25, 90, 4), "   1");                  // with the new booking listed
    }
    expectBookings("konto1.dat", c.source);
    if (c.target != 1) {
      expectBookings(accountFileName(FileKind::Konto, c.target, ".dat"), c.received);
      const int other = c.target == 2 ? 3 : 2;
      EXPECT_EQ(fileBytes(accountFileName(FileKind::Konto, other, ".dat")), original[other - 1]);
    }
    HeadlessRun session(openAccount(c.target));
    run();
    EXPECT_EQ(endsaldo(), c.targetShown);
    EXPECT_EQ(findings(books), std::vector<std::string>{});
  }
}

// An amount whose text is longer than the field's eleven cells is shown whole when its field
// is left again, and stored as typed.
TEST(Transfer, ALongerAmountTextStaysWhole) {
  Books books;
  Script s = openAccount(1);
  // Up from "OK" and Enter open the amount field again, Enter leaves it.
  fill(chooseTarget(s, 3), "gross", "", "-12345678,9").extended(72).key(13).key(13);
  {
    HeadlessRun session(s);
    run();
    EXPECT_EQ(textAt(260, 230, 12), "-12345678.90");
  }
  clickOk(s);
  HeadlessRun session(s);
  run();
  EXPECT_EQ(endsaldo(), saldo("12.345.778,90"));
  const std::vector<Booking> received = onDisk("konto3.dat");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(plainAmountText(received[0].amount, 0), "-12345678.90");
  EXPECT_EQ(findings(books), std::vector<std::string>{});
}

// Nothing reaches a file unless "OK" is clicked with a target chosen: not on "Abbruch", not
// on Escape, not when the program is stopped in the middle of the dialog.
TEST(Transfer, LeftWithoutOkChangesNoFile) {
  Books books;
  struct Case {
    const char* name;
    std::function<void(Script&)> dialog;
  } cases[] = {
      {"Abbruch", [](Script& s) { fill(chooseTarget(s, 3), "nichts", "", "100").click(370, 275); }},
      {"Escape while no field is open", [](Script& s) { fill(chooseTarget(s, 3), "nichts", "", "100").key(27); }},
      {"Abbruch clicked in the open amount field",
       [](Script& s) { chooseTarget(s, 3).key(13).key(13).key(13).type("75").click(370, 275); }},
      {"OK without a target: the chooser left with Escape",
       [](Script& s) { clickOk(fill(s.click(190, 445).key(13).key(27), "nichts", "", "100")); }},
      {"stopped in the dialog", [](Script& s) { fill(chooseTarget(s, 3), "nichts", "", "100"); }},
      {"stopped in the chooser", [](Script& s) { s.click(190, 445).key(13); }},
  };
  std::vector<std::vector<uint8_t>> original;
  for (int n = 1; n <= 3; ++n) original.push_back(fileBytes(accountFileName(FileKind::Konto, n, ".dat")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script s = openAccount(1);
    c.dialog(s);
    HeadlessRun session(s);
    run();
    for (int n = 1; n <= 3; ++n)
      EXPECT_EQ(fileBytes(accountFileName(FileKind::Konto, n, ".dat")), original[n - 1]) << "account " << n;
    EXPECT_FALSE(pathExists(JournalName));
  }
}

// J and N answer as "OK" and "Abbruch" do while no field is open; typed into the payee or the
// memo they are text. (The editor's "\x9A" "berweisung" is clicked: the rest is keys.)
TEST(Transfer, JAndNAnswerWhileNoFieldIsOpen) {
  Books books;
  struct Case {
    const char* name;
    std::function<void(Script&)> dialog;
    bool stored;
    std::string payee;
    double amount;
  } cases[] = {
      {"J", [](Script& s) { fill(chooseTarget(s, 3), "jan", "", "20").key('J'); }, true, "JAN", 20},
      {"j, after the memo field was left with Escape",
       [](Script& s) { chooseTarget(s, 3).type("njn").key(13).key(27).key('j'); }, true, "NJN", 0},
      {"N", [](Script& s) { fill(chooseTarget(s, 3), "jan", "", "20").key('N'); }, false, "", 0},
      {"n", [](Script& s) { fill(chooseTarget(s, 3), "jan", "", "20").key('n'); }, false, "", 0},
  };
  std::vector<std::vector<uint8_t>> original;
  for (int n = 1; n <= 3; ++n) original.push_back(fileBytes(accountFileName(FileKind::Konto, n, ".dat")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n = 1; n <= 3; ++n) writeFileBytes(accountFileName(FileKind::Konto, n, ".dat"), original[n - 1]);
    Script s = openAccount(1);
    c.dialog(s);
    {
      HeadlessRun session(s.wait(400));
      run();
      EXPECT_NE(textAt(172, 118, 17), "\x9A" "berweisung von :");  // the dialog has closed
      EXPECT_EQ(textAt(30, 17, 19), "Konto - Name : GIRO");
    }
    if (c.stored) {
      expectBookings("konto1.dat", {{"23.12.26", c.payee, -c.amount, 1}});
      expectBookings("konto3.dat", {{"23.12.26", c.payee, c.amount, 1}});
    } else {
      for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(fileBytes(accountFileName(FileKind::Konto, n, ".dat")), original[n - 1]) << "account " << n;
    }
    EXPECT_EQ(findings(books), std::vector<std::string>{});
  }
}

// Without a mouse: "1" opens the overview, Enter the first account, F3 the transfer, and the
// keys alone fill it in and J books it.
TEST(Transfer, FromTheKeyboardAloneWithoutAMouse) {
  Books books;
  Script s;
  s.step = 400;
  s.key('1').key(13).extended(61).key(13);
  for (int i = 1; i < 3; ++i) s.extended(down);
  fill(s.key(13), "miete", "", "75,5").key('J');
  {
    HeadlessRun session(s.wait(400), false);
    run();
    EXPECT_EQ(textAt(30, 17, 19), "Konto - Name : GIRO");
    EXPECT_NE(textAt(172, 118, 17), "\x9A" "berweisung von :");
  }
  expectBookings("konto1.dat", {{"23.12.26", "MIETE", -75.5, 1}});
  expectBookings("konto3.dat", {{"23.12.26", "MIETE", 75.5, 1}});
  EXPECT_EQ(findings(books), std::vector<std::string>{});
}

// The keys alone, alike with a mouse and without: F3 opens the dialog, Enter the chooser; Enter
// and Tab go from field to field, Enter in "Betrag" on to the highlighted "OK", where Enter
// books; J books from the open amount or date field; Up goes back, Right to "Abbruch".
TEST(Transfer, ByKeysAlone) {
  constexpr int up = 72, right = 77, f3 = 61;
  Books books;
  struct Case {
    const char* name;
    std::function<void(Script&)> fields;  // from the open payee field on
    bool stored;
    double amount;
  } cases[] = {
      {"Enter through every field, Enter on OK",
       [](Script& s) { s.type("miete").key(13).key(13).key(13).type("75,5").key(13).key(13); }, true, 75.5},
      {"Tab through every field, Enter on OK",
       [](Script& s) { s.type("miete").key(9).key(9).key(9).type("75,5").key(9).key(13); }, true, 75.5},
      {"J in the open amount field",
       [](Script& s) { s.type("miete").key(13).key(13).key(13).type("75,5").key('J'); }, true, 75.5},
      {"j in the open date field",
       [](Script& s) { s.type("miete").key(13).key(13).key('j'); }, true, 0},
      {"Up from OK, Enter opens the amount again",
       [](Script& s) { s.type("miete").key(13).key(13).key(13).type("75,5").key(13).extended(up).key(13)
                           .extended(del).type("80").key(13).key(13); }, true, 80},
      {"Right to Abbruch, Enter", [](Script& s) { s.type("miete").key(13).key(13).key(13).type("75,5").key(13)
                                                      .extended(right).key(13); }, false, 0},
      {"Escape on OK", [](Script& s) { s.type("miete").key(13).key(13).key(13).type("75,5").key(13).key(27); },
       false, 0},
      {"N on OK", [](Script& s) { s.type("miete").key(13).key(13).key(13).type("75,5").key(13).key('N'); }, false,
       0},
  };
  std::vector<std::vector<uint8_t>> original;
  for (int n = 1; n <= 3; ++n) original.push_back(fileBytes(accountFileName(FileKind::Konto, n, ".dat")));
  for (bool mouse : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mouse ? ", with a mouse" : ", without"));
      for (int n = 1; n <= 3; ++n) writeFileBytes(accountFileName(FileKind::Konto, n, ".dat"), original[n - 1]);
      Script s;
      s.step = 400;
      s.key('1').key(13);  // GIRO, highlighted from the start, opened
      s.extended(f3).key(13).extended(down).extended(down).key(13);  // KASSE chosen
      c.fields(s);
      {
        HeadlessRun session(s.wait(400), mouse);
        run();
        EXPECT_NE(textAt(172, 118, 17), "\x9A" "berweisung von :");  // the dialog has closed
        EXPECT_EQ(textAt(30, 17, 19), "Konto - Name : GIRO");
      }
      if (c.stored) {
        expectBookings("konto1.dat", {{"23.12.26", "MIETE", -c.amount, 1}});
        expectBookings("konto3.dat", {{"23.12.26", "MIETE", c.amount, 1}});
      } else {
        EXPECT_EQ(fileBytes("konto1.dat"), original[0]);
        EXPECT_EQ(fileBytes("konto3.dat"), original[2]);
      }
      EXPECT_EQ(fileBytes("konto2.dat"), original[1]);
      EXPECT_EQ(findings(books), std::vector<std::string>{});
    }
  }
}

// After Enter in "Betrag" the dialog waits on "OK", its caption in the dotted frame, and no
// field label is marked.
TEST(Transfer, EnterInTheAmountHighlightsOk) {
  Books books;
  Script s = openAccount(1);
  fill(chooseTarget(s, 3), "miete", "", "75,5");
  HeadlessRun session(s);
  run();
  EXPECT_EQ(textAt(172, 118, 17), "\x9A" "berweisung von :");
  // "OK" at (240, 260): the frame from (246, 269) to (270, 283); none on "Abbruch" at (340, 260).
  for (int x = 246; x <= 270; x += 2) EXPECT_EQ(pixelAt(x, 269), 0) << x;
  for (int x = 346; x <= 410; x += 2) EXPECT_EQ(pixelAt(x, 269), 7) << x;
  EXPECT_EQ(pixelAt(216, 233), 8);  // "Betrag    :" back on the window's grey
  EXPECT_EQ(textAt(260, 230, 5), "75,5 ");
  saveScreenPng(TALVERO_TEST_OUTPUT "/transfer-ok.png", currentPalette().data(), 2);
}

// The dialog's window and the chooser listing the accounts; with 21 accounts the chooser
// offers the first 20, and Down stops at the 20th.
TEST(Transfer, TheChooserOffersAtMostTwentyAccounts) {
  Books books;
  for (int n = 4; n <= 21; ++n) createAccount(std::string("K").append(std::to_string(n)), "0.00", 0);
  Script s = openAccount(1);
  s.click(190, 445);
  {
    HeadlessRun session(s);
    run();
    EXPECT_EQ(textAt(160, 150, 11), "auf Konto :");
    EXPECT_EQ(textAt(160, 170, 11), "Empf\x84nger :");
    EXPECT_EQ(textAt(160, 230, 11), "Betrag    :");
    saveScreenPng(TALVERO_TEST_OUTPUT "/transfer.png", currentPalette().data(), 2);
  }
  s.key(13);
  {
    HeadlessRun session(s);
    run();
    EXPECT_EQ(textAt(254, 158, 4), "GIRO");
    EXPECT_EQ(textAt(254, 11 * 3 + 147, 5), "KASSE");
    EXPECT_EQ(textAt(254, 11 * 20 + 147, 3), "K20");
    saveScreenPng(TALVERO_TEST_OUTPUT "/transfer-chooser.png", currentPalette().data(), 2);
  }
  for (int i = 0; i < 25; ++i) s.extended(down);
  s.key(13);
  {
    HeadlessRun session(s);
    run();
    EXPECT_EQ(textAt(260, 150, 3), "K20");  // the chosen account beside "auf Konto :"
  }
  clickOk(fill(s, "letztes", "", "5"));
  HeadlessRun session(s);
  run();
  expectBookings("konto20.dat", {{"23.12.26", "LETZTES", 5, 1}});
  expectBookings("konto21.dat", {});
  expectBookings("konto1.dat", {{"23.12.26", "LETZTES", -5, 1}});
}
