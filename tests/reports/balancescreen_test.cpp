// The balance screen from the main menu: two marked accounts over three years, every figure
// read back from the screen and compared with sums the test makes from its own fixture; the
// totals window; an empty year; and each year as a part of the books' history, before and
// after a closing, on the screen and in the yearly report.
#include "reports/balancescreen.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/screen.hpp"
#include "shell/mainmenu.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

struct Fixture {
  int year;
  int frequency;
  double amount;
  bool archived;
  int account;  // 1..3; 2 is not marked
};

// Bookings of 2024 to 2026 in accounts 1 to 3, some archived, both signs, every frequency,
// zero amounts too; and a planned booking that must never count.
std::vector<Fixture> fixture() {
  std::vector<Fixture> all;
  for (int i = 0; i < 90; ++i)
    all.push_back({2024 + i % 3, 1 + i % 5, (i % 4 == 0 ? -1 : 1) * (i % 7) * 12.34 + (i % 3) * 0.01, i % 6 == 0,
                   1 + (i / 3) % 3});
  return all;
}

std::string dateOf(int year, int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d", 1 + i % 28, 1 + i % 12, year % 100);
  return text;
}

struct BalanceBooks {
  LaunchedInstallation books{{{"GIRO", "100.00", 100}, {"BAR", "1.00", 1}, {"SPAR", "-20.50", -20.5}}};
  BalanceBooks() {
    const std::vector<Fixture> all = fixture();
    const char* const names[] = {"", "GIRO", "BAR", "SPAR"};
    const char* const openings[] = {"", "100.00", "1.00", "-20.50"};
    for (int n = 1; n <= 3; ++n) {
      std::vector<BookingRecord> kept;
      std::vector<BookingRecord> archived;
      int i = 0;
      for (const Fixture& f : all) {
        ++i;
        if (f.account != n) continue;
        (f.archived ? archived : kept).push_back(bookingOf(dateOf(f.year, i), "B", f.amount, f.frequency));
      }
      writeBookingFile("konto" + std::to_string(n) + ".dat", names[n], openings[n], 0, kept, true);
      writeBookingFile("ablage" + std::to_string(n) + ".dat", "", "", 0, archived, false);
      writeBookingFile("vorl" + std::to_string(n) + ".dat", names[n], "", 0, {bookingOf("01.01.25", "PLAN", 5000)},
                       false);
    }
  }
};

std::string amountText(double amount) {
  char text[32];
  std::snprintf(text, sizeof text, "%11.2f", std::round(amount * 100) / 100 + 0.0);
  return text;
}

// "Bilanz", accounts 1 and 3 marked, "   Starten   ".
Script balanceScreen() {
  Script s;
  s.at(3000);
  s.step = 400;
  s.click(260, 192);
  s.click(150, 122).click(150, 146).click(360, 135);
  return s;
}

struct Shown {
  std::string title;
  std::array<std::string, 5> income;
  std::array<std::string, 5> expenses;
  std::string incomeTotal;
  std::string expenseTotal;
  std::string opening;
  std::string end;
};

Shown shownYear() {
  Shown seen;
  seen.title = textAt(82, 78, 57);
  for (int f = 0; f < 5; ++f) {
    seen.income[static_cast<size_t>(f)] = textAt(200, 130 + 20 * f, 11);
    seen.expenses[static_cast<size_t>(f)] = textAt(400, 130 + 20 * f, 11);
  }
  seen.incomeTotal = textAt(200, 260, 11);
  seen.expenseTotal = textAt(400, 260, 11);
  seen.opening = textAt(90 + 12 * 8, 312, 11);
  seen.end = textAt(360 + 10 * 8, 312, 11);
  return seen;
}

}  // namespace

// The opening texts of the marked accounts as a closing leaves them: their archives' posted
// bookings are in them, and count in the year of their date instead.
double openingLessArchived() {
  double opening = 100.00 - 20.50;
  for (const Fixture& f : fixture())
    if (f.account != 2 && f.archived) opening -= f.amount;
  return opening;
}

// The year's window as the screen shows it, against the sums of the fixture.
void expectYearShown(int year) {
  std::array<double, 5> income{};
  std::array<double, 5> expenses{};
  double opening = openingLessArchived();  // and every booking before the year
  for (const Fixture& f : fixture()) {
    if (f.account == 2) continue;
    if (f.year < year) opening += f.amount;
    if (f.year != year) continue;
    (f.amount > 0 ? income : expenses)[static_cast<size_t>(f.frequency - 1)] += f.amount;
  }
  double incomeTotal = 0;
  double expenseTotal = 0;
  for (size_t f = 0; f < 5; ++f) {
    incomeTotal += income[f];
    expenseTotal += expenses[f];
  }
  const Shown seen = shownYear();
  EXPECT_EQ(seen.title, std::string("                  Konten - Bilanzjahr ")
                            .append(std::to_string(year))
                            .append("               "));
  for (size_t f = 0; f < 5; ++f) {
    EXPECT_EQ(seen.income[f], amountText(income[f])) << "income, frequency " << f + 1;
    EXPECT_EQ(seen.expenses[f], amountText(expenses[f])) << "expenses, frequency " << f + 1;
  }
  EXPECT_EQ(seen.incomeTotal, amountText(incomeTotal));
  EXPECT_EQ(seen.expenseTotal, amountText(expenseTotal));
  EXPECT_EQ(seen.opening, amountText(opening));
  EXPECT_EQ(seen.end, amountText(opening + incomeTotal + expenseTotal));
}

// The totals window over all years of the marked accounts.
void expectTotalsShown() {
  double income = 0;
  double expenses = 0;
  for (const Fixture& f : fixture())
    if (f.account != 2) (f.amount > 0 ? income : expenses) += f.amount;
  const double opening = openingLessArchived();
  EXPECT_EQ(textAt(190, 157, 26), "Anfangssalden :" + amountText(opening));
  EXPECT_EQ(textAt(190, 197, 26), "Einnahmen     :" + amountText(income));
  EXPECT_EQ(textAt(190, 237, 26), "Ausgaben      :" + amountText(expenses));
  EXPECT_EQ(textAt(190, 277, 26), "Gesamtsaldo   :" + amountText(opening + income + expenses));
}

TEST(BalanceScreen, ShowsTheSumsOfEachYearOfTheMarkedAccounts) {
  // Today is in 2026: the screen opens on 2026; Zur\x81ck twice goes to 2024.
  for (int back = 0; back <= 2; ++back) {
    const int year = 2026 - back;
    SCOPED_TRACE(year);
    BalanceBooks books;
    Script s = balanceScreen();
    for (int k = 0; k < back; ++k) s.click(250, 375);
    HeadlessRun headless(s);
    runMainMenuUntilScriptEnds();
    if (back == 0) saveScreenPng(TALVERO_TEST_OUTPUT "/balancescreen.png", currentPalette().data(), 2);
    expectYearShown(year);
  }
}

// Without a mouse: the accounts marked by the space bar, Enter to start; Left and PgUp go a
// year back, Right and PgDn a year on, S opens the totals, a key closes them, Escape ends.
TEST(BalanceScreen, TheKeysAloneGoFromYearToYearAndOpenTheTotals) {
  constexpr int left = 75, right = 77, pgUp = 73, pgDn = 81;
  struct Case {
    const char* name;
    std::vector<int> keys;  // extended keys, or a character as its negative code
    int year;               // shown when the script runs out; 0 for the totals, -1 for the main menu
  } cases[] = {
      {"the current year", {}, 2026},
      {"Left", {left}, 2025},
      {"PgUp twice", {pgUp, pgUp}, 2024},
      {"back two, on one by Right", {left, pgUp, right}, 2025},
      {"PgDn a year on", {pgUp, pgUp, pgDn}, 2025},
      {"S", {left, -'S'}, 0},
      {"s, then any key closes the totals over the year", {-'s', -'x'}, 2026},
      {"Escape", {left, -27}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BalanceBooks books;
    Script s;
    s.at(3000);
    s.step = 400;
    s.key('2').key(' ').extended(80).extended(80).key(' ').key(13);  // "Bilanz", GIRO and SPAR
    for (int key : c.keys) key < 0 ? s.key(-key) : s.extended(key);
    HeadlessRun headless(s, /*mouse=*/false);
    runMainMenuUntilScriptEnds();
    if (c.year > 0) expectYearShown(c.year);
    if (c.year == 0) expectTotalsShown();
    if (c.year == -1) {
      EXPECT_EQ(textAt(244, 115, 7), "Talvero");
    }
    if (c.year == 0) saveScreenPng(TALVERO_TEST_OUTPUT "/balancetotals-keyboard.png", currentPalette().data(), 2);
  }
}

TEST(BalanceScreen, SaldoShowsTheTotalsOverAllYears) {
  BalanceBooks books;
  Script s = balanceScreen();
  s.click(350, 375);
  HeadlessRun headless(s);
  runMainMenuUntilScriptEnds();
  saveScreenPng(TALVERO_TEST_OUTPUT "/balancetotals.png", currentPalette().data(), 2);
  expectTotalsShown();
}

TEST(BalanceScreen, AYearWithoutBookingsSaysSoWithZeroBalances) {
  BalanceBooks books;
  Script s = balanceScreen();
  s.click(140, 375);  // Vor: 2027
  HeadlessRun headless(s);
  runMainMenuUntilScriptEnds();
  const Shown seen = shownYear();
  EXPECT_EQ(seen.title.substr(18, 24), "Konten - Bilanzjahr 2027");
  EXPECT_EQ(seen.opening, "       0.00");
  EXPECT_EQ(seen.end, "       0.00");
  EXPECT_EQ(textAt(202, 198, 25), "Keine Eintr\x84ge gefunden !");
}

namespace {

// GIRO and SPAR are marked, BAR is not. SPAR was closed once: its opening text holds the
// posted 40.00 of its archive, not the unposted 3.00 beside it. Bookings posted and not,
// from 2023 to 2027; a closing in December 2026 moves everything up to August 2026.
struct HistoryBooks {
  LaunchedInstallation books{{{"GIRO", "100.00", 100}, {"SPAR", "19.50", 19.5}, {"BAR", "7.00", 7}}};
  HistoryBooks() {
    writeBookingFile("konto1.dat", "GIRO", "100.00", 100,
                     {bookingOf("15.03.24", "ZINS", 50), bookingOf("01.06.25", "MIETE", -20, 2),
                      bookingOf("10.11.25", "OFFEN", 30.55, 1, 0), bookingOf("05.02.26", "STROM", -12.34),
                      bookingOf("01.10.26", "BUCH", -5), bookingOf("20.12.26", "GESCHENK", 7)},
                     true);
    writeBookingFile("konto2.dat", "SPAR", "19.50", 19.5,
                     {bookingOf("01.07.24", "GEB\x9aHR", -10, 3), bookingOf("01.01.27", "PR\x8eMIE", 100, 1, 0)}, true);
    writeBookingFile("ablage2.dat", "", "", 0, {bookingOf("01.01.23", "EINLAGE", 40), bookingOf("01.05.23", "OFFEN", 3, 1, 0)},
                     false);
    writeBookingFile("konto3.dat", "BAR", "7.00", 7, {bookingOf("01.05.25", "NICHT MARKIERT", 5)}, true);
  }
};

// The main menu's item, accounts 1 and 2 marked, "   Starten   ".
Script markOneAndTwo(Script s, int itemY) {
  s.click(260, itemY).click(150, 122).click(150, 134).click(360, 135);
  return s;
}

Script fromTheMainMenu() {
  Script s;
  s.at(3000);
  s.step = 400;
  return s;
}

// The balance screen moved from 2026 to `year` with Vor and Zurück.
Shown screenOfYear(int year) {
  Script s = markOneAndTwo(fromTheMainMenu(), 192);
  for (int y = 2026; y < year; ++y) s.click(140, 375);
  for (int y = 2026; y > year; --y) s.click(250, 375);
  HeadlessRun headless(s);
  runMainMenuUntilScriptEnds();
  return shownYear();
}

// The line "Anf. Saldo : ... EndSaldo : ..." of bilanz.txt for `year`.
std::string reportedBalances(const std::string& dir, int year) {
  Script s = fromTheMainMenu();
  s.click(260, 262).click(260, 192).type(std::to_string(year % 100) + "\r");
  s.click(150, 122).click(150, 134).click(360, 135).click(250, 192);
  {
    HeadlessRun headless(s);
    runMainMenuUntilScriptEnds();
  }
  const std::string text = fileText(dir + "bilanz.txt");
  const size_t at = text.find("Anf. Saldo :");
  return at == std::string::npos ? text : text.substr(at, text.find("\r\n", at) - at);
}

}  // namespace

TEST(BalanceScreen, EachYearStartsWhereTheOneBeforeEndedAndAClosingChangesNoFigure) {
  struct Year {
    int year;
    const char* income;
    const char* expenses;
    const char* opening;  // the balance of all bookings before the year
    const char* end;
  };
  const Year years[] = {
      {2023, "      43.00", "       0.00", "      79.50", "     122.50"},
      {2024, "      50.00", "     -10.00", "     122.50", "     162.50"},
      {2025, "      30.55", "     -20.00", "     162.50", "     173.05"},
      {2026, "       7.00", "     -17.34", "     173.05", "     162.71"},
      {2027, "     100.00", "       0.00", "     162.71", "     262.71"},
  };
  HistoryBooks books;
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "after the closing" : "before the closing");
    if (closed) {
      // "Abschluß" up to the proposed September 2026.
      Script s = markOneAndTwo(fromTheMainMenu(), 225);
      s.key(13).wait(1000);
      HeadlessRun headless(s);
      runMainMenuUntilScriptEnds();
      ASSERT_EQ(headerOf("konto1.dat").number, 2) << "the closing moved GIRO's bookings up to August 2026";
      ASSERT_EQ(headerOf("konto1.dat").memo, "     117.66");
      ASSERT_EQ(headerOf("konto2.dat").memo, "       9.50");
      ASSERT_EQ(headerOf("ablage2.dat").number, 3);
    }
    std::string endBefore;
    for (const Year& y : years) {
      SCOPED_TRACE(y.year);
      const Shown seen = screenOfYear(y.year);
      EXPECT_EQ(seen.title.substr(18, 24), "Konten - Bilanzjahr " + std::to_string(y.year));
      EXPECT_EQ(seen.incomeTotal, y.income);
      EXPECT_EQ(seen.expenseTotal, y.expenses);
      EXPECT_EQ(seen.opening, y.opening);
      EXPECT_EQ(seen.end, y.end);
      if (!endBefore.empty()) {
        EXPECT_EQ(seen.opening, endBefore) << "the year before ended there";
      }
      endBefore = seen.end;
      EXPECT_EQ(reportedBalances(books.books.dir.path, y.year),
                std::string("Anf. Saldo :") + y.opening + "          EndSaldo : " + y.end);
    }
    // A year without bookings: the report still names where it starts.
    EXPECT_EQ(reportedBalances(books.books.dir.path, 2028),
              "Anf. Saldo :     262.71          EndSaldo :        0.00");

    Script s = markOneAndTwo(fromTheMainMenu(), 192);
    s.click(350, 375);
    {
      HeadlessRun headless(s);
      runMainMenuUntilScriptEnds();
    }
    EXPECT_EQ(textAt(190, 157, 26), "Anfangssalden :      79.50");
    EXPECT_EQ(textAt(190, 197, 26), "Einnahmen     :     230.55");
    EXPECT_EQ(textAt(190, 237, 26), "Ausgaben      :     -47.34");
    EXPECT_EQ(textAt(190, 277, 26), "Gesamtsaldo   :     262.71");
    EXPECT_EQ(dataCheckLines(books.books.dir.path.substr(0, books.books.dir.path.size() - 1)), std::vector<std::string>{});
  }
}
