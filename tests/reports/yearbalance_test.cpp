/*
 * Computes yearly balances twice, once from the books that the installation check has already
 * loaded and once from the account files, and demands identical results. The view must be filled
 * by the check, after all files and the account count are written, before any sums are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/datacheck.hpp"
#include "reports/yearbalance.hpp"
#include "store/booksview.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"

namespace {

void expectSameYears(const std::vector<YearBalance>& a, const std::vector<YearBalance>& b) {
  // Ends this helper on a length mismatch, so the loop can't index past the end of b.
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) {
    SCOPED_TRACE(k);
    // The same sums in the same order: equal to the last bit, not only to the cent.
    EXPECT_EQ(a[k].openingSum, b[k].openingSum);
    EXPECT_EQ(a[k].income, b[k].income);
    EXPECT_EQ(a[k].expenses, b[k].expenses);
    EXPECT_EQ(a[k].found, b[k].found);
    EXPECT_EQ(a[k].incomeTotal, b[k].incomeTotal);
    EXPECT_EQ(a[k].expenseTotal, b[k].expenseTotal);
    EXPECT_EQ(a[k].endBalance, b[k].endBalance);
  }
}

}  // namespace

TEST(YearBalance, BooksReadOnceSumAsTheFilesDo) {
  LaunchedInstallation books({});
  writeClosedByTheOldProgram();
  std::vector<BookingRecord> many;
  // Spreads the bookings over 2023 to 2025, a hundred a year: i = 299 gives 21.10.25, while i = 59
  // gives 29.2.23, a day that doesn't exist. Sevenths are inexact in binary, so a different order
  // of adding could show in the last bits.
  for (int i = 0; i < 300; ++i)
    many.push_back(bookingOf(std::to_string(i % 31 + 1) + "." + std::to_string(i / 31 % 12 + 1) + "." +
                                 std::to_string(23 + i / 100),
                             "LADEN", (i % 3 ? 1 : -1) * i / 7.0, i % 6, i % 4 ? 1 : 0));
  writeBookingFile("konto2.dat", "SPAR", "  -20.10", -20.1, many, true);
  writeBookingFile("vorl2.dat", "SPAR", "", 0, {}, false);
  writeBookingFile("ablage2.dat", "", "", 0, {bookingOf("31.2.22", "ALT", 1.1, 1), bookingOf("1.1.99", "URALT", -3, 5, 0)},
                   false);
  writeBookingFile("konto3.dat", "LEER", "", 0, {}, true);
  writeBookingFile("vorl3.dat", "", "", 0, {}, false);
  writeBookingFile("ablage3.dat", "", "", 0, {}, false);
  // Record 1 holds the number of accounts.
  writeSettingsInt3(books.dir.path + "tv.ini", 1, 3);
  BooksView viewed;
  const std::vector<Finding> findings = checkInstallation(books.dir.path.substr(0, books.dir.path.size() - 1), viewed);
  ASSERT_FALSE(damaged(findings)) << findingLine(findings.front());
  ASSERT_EQ(viewed.accounts.size(), 3u);

  const struct {
    std::vector<int> marked;
    // The last case has first after last, so both ways must also agree on a reversed range.
    int first;
    int last;
  } cases[] = {{{1, 2, 3}, 1998, 2027}, {{2}, 2024, 2025}, {{1, 3}, 2026, 2026}, {{3}, 2000, 2001}, {{1, 2}, 2026, 2025}};
  for (const auto& c : cases) {
    SelectionFlags flags{};
    for (const int n : c.marked) flags[static_cast<size_t>(n)] = 1;
    SCOPED_TRACE(c.first);
    expectSameYears(computeYearBalances(viewed, flags, 3, c.first, c.last), computeYearBalances(flags, 3, c.first, c.last));
  }
}
