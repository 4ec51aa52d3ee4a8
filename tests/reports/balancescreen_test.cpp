// The balance screen from the main menu: two marked accounts over three years, every figure
// read back from the screen and compared with sums the test makes from its own fixture; the
// totals window; an empty year.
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

TEST(BalanceScreen, ShowsTheSumsOfEachYearOfTheMarkedAccounts) {
  const double opening = 100.00 - 20.50;
  // Today is in 2026: the screen opens on 2026; Zurück twice goes to 2024.
  for (int back = 0; back <= 2; ++back) {
    const int year = 2026 - back;
    SCOPED_TRACE(year);
    std::array<double, 5> income{};
    std::array<double, 5> expenses{};
    for (const Fixture& f : fixture()) {
      if (f.account == 2 || f.year != year) continue;
      (f.amount > 0 ? income : expenses)[static_cast<size_t>(f.frequency - 1)] += f.amount;
    }
    double incomeTotal = 0;
    double expenseTotal = 0;
    for (size_t f = 0; f < 5; ++f) {
      incomeTotal += income[f];
      expenseTotal += expenses[f];
    }

    BalanceBooks books;
    Script s = balanceScreen();
    for (int k = 0; k < back; ++k) s.click(250, 375);
    HeadlessRun headless(s);
    runMainMenuUntilScriptEnds();
    if (back == 0) saveScreenPng(TALVERO_TEST_OUTPUT "/balancescreen.png", currentPalette().data(), 2);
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
}

TEST(BalanceScreen, SaldoShowsTheTotalsOverAllYears) {
  double income = 0;
  double expenses = 0;
  for (const Fixture& f : fixture())
    if (f.account != 2) (f.amount > 0 ? income : expenses) += f.amount;
  const double opening = 100.00 - 20.50;

  BalanceBooks books;
  Script s = balanceScreen();
  s.click(350, 375);
  HeadlessRun headless(s);
  runMainMenuUntilScriptEnds();
  saveScreenPng(TALVERO_TEST_OUTPUT "/balancetotals.png", currentPalette().data(), 2);
  EXPECT_EQ(textAt(190, 157, 26), "Anfangssalden :" + amountText(opening));
  EXPECT_EQ(textAt(190, 197, 26), "Einnahmen     :" + amountText(income));
  EXPECT_EQ(textAt(190, 237, 26), "Ausgaben      :" + amountText(expenses));
  EXPECT_EQ(textAt(190, 277, 26), "Gesamtsaldo   :" + amountText(opening + income + expenses));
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
