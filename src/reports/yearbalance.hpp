// The sums both balance evaluations show: income and expenses of one year by frequency,
// the opening balances and the end balance of the marked accounts, and the same over all years.
#pragma once

#include <array>

#include "reports/selection.hpp"

struct YearBalance {
  double openingSum = 0;           // the opening-balance texts of the marked accounts
  std::array<double, 6> income{};  // by FrequencyCode 1..5; entry 0 unused
  std::array<double, 6> expenses{};
  int found = 0;                   // bookings of the year, whatever their frequency
  double incomeTotal = 0;
  double expenseTotal = 0;
  double endBalance = 0;           // expenses + income + opening sum
};

// Every booking of kontoN.dat and ablageN.dat of the marked accounts 1..count (at most 20)
// whose date lies in the full year `year`; planned bookings do not count, the posted flag
// is not looked at.
YearBalance computeYearBalance(const SelectionFlags& flags, int count, int year);

struct TotalBalance {
  double openingSum = 0;
  double income = 0;
  double expenses = 0;
  double total = 0;
};

// The same over every booking, whatever its date and frequency.
TotalBalance computeTotalBalance(const SelectionFlags& flags, int count);
