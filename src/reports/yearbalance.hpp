// The sums both balance evaluations show: income and expenses of one year by frequency, the
// balance at the year's start and at its end over the marked accounts, and the same over all
// years. A year is a part of the books' history: it starts where the year before ended.
#pragma once

#include <array>
#include <vector>

#include "reports/selection.hpp"
#include "store/booksview.hpp"

struct YearBalance {
  double openingSum = 0;           // the balance of every booking dated before the year
  std::array<double, 6> income{};  // by FrequencyCode 1..5; entry 0 unused
  std::array<double, 6> expenses{};
  int found = 0;                   // bookings of the year, whatever their frequency
  double incomeTotal = 0;
  double expenseTotal = 0;
  double endBalance = 0;           // expenses + income + opening sum: the next year's opening
};

// Over the marked accounts 1..count (at most 20), every booking of kontoN.dat and ablageN.dat:
// those dated in the full year `year` go into the sums, those before it into the opening sum,
// which starts from the opening-balance texts less what a closing folded into them (the
// archive's posted bookings, which count in the year of their date instead). Planned bookings
// do not count; the posted flag decides nothing else.
YearBalance computeYearBalance(const SelectionFlags& flags, int count, int year);

// The same for each year from firstYear to lastYear (none when lastYear is before it), the
// files read once.
std::vector<YearBalance> computeYearBalances(const SelectionFlags& flags, int count, int firstYear, int lastYear);
// The same over books already read (the files of `books`, not those in the data directory).
std::vector<YearBalance> computeYearBalances(const BooksView& books, const SelectionFlags& flags, int count,
                                             int firstYear, int lastYear);

struct TotalBalance {
  double openingSum = 0;  // the opening-balance texts less the archive's posted bookings
  double income = 0;
  double expenses = 0;
  double total = 0;       // the balance over all bookings
};

// The same over every booking, whatever its date and frequency.
TotalBalance computeTotalBalance(const SelectionFlags& flags, int count);
