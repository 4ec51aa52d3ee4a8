// What talvero-kategorien prints, made from the books already read: a year's categories by
// month in the terminal's width, with the budgets and how far they are used, and the payees
// no rule takes, largest sums first, so the next rule is quickly written.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "exchange/categories.hpp"
#include "exchange/categorysums.hpp"
#include "store/records.hpp"

// A payee of bookings no rule takes: its text (UTF-8, trailing blanks gone), their sum and count.
struct OpenPayee {
  std::string payee;
  double sum = 0;
  int count = 0;
};
using OpenPayees = std::map<std::string, OpenPayee>;  // by payee text

void addOpenPayee(OpenPayees& payees, const BookingRecord& booking);
// Largest sum (either sign) first; of equal sums the more bookings, then by name.
std::vector<OpenPayee> largestFirst(const OpenPayees& payees);

// The table of `sums` (the twelve months of one year) in at most `width` columns: income and
// expenses by category, each budget's use a month, the totals; months that do not fit side
// by side go in blocks one under the other.
std::string categoryTableText(const CategoryRules& rules, const CategoryMonths& sums, int width);

// The payees no rule takes, `scope` naming the bookings looked at ("2026", "alle Jahre");
// `rulesPresent` false when there is no rules file at all.
std::string openPayeesText(const std::vector<OpenPayee>& payees, const std::string& scope, bool rulesPresent,
                           const std::string& rulesPath);

// What the table says without a rules file at `rulesPath`: there are none, and how the first
// ones read.
std::string noRulesText(const std::string& rulesPath);
