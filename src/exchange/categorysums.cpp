/*
 * Holds booking sums for a run of months in flat arrays, one stretch of months per category, and
 * measures expenses against the budgets of the rules. categoryMonths sizes the arrays,
 * addToCategory fills them, and the readers find their cell by the same arithmetic, without a
 * range check of their own. Amounts are added as doubles; whole cents come in only where a budget
 * is compared.
 */
#include "exchange/categorysums.hpp"

#include <cmath>
#include <cstdint>

#include "accounts/amounttext.hpp"
#include "exchange/exportbooks.hpp"

namespace {

// With 12 months, category 2 and month index 3 give 2 x 12 + 3 = 27.
size_t slot(const CategoryMonths& sums, size_t category, size_t k) { return category * sums.months + k; }

int64_t spentCents(double expenses) { return -amountCents(expenses); }

}  // namespace

CategoryMonths categoryMonths(const CategoryRules& rules, int firstMonth, int lastMonth) {
  CategoryMonths sums;
  sums.firstMonth = firstMonth;
  // A last month before the first, such as 0 and -1, gives no months, and addToCategory then
  // leaves every booking out.
  sums.months = lastMonth >= firstMonth ? static_cast<size_t>(monthIndex(lastMonth) - monthIndex(firstMonth) + 1) : 0;
  sums.categories = rules.names.size();
  sums.income.assign(sums.categories * sums.months, 0);
  sums.expenses.assign(sums.categories * sums.months, 0);
  sums.bookings.assign(sums.categories * sums.months, 0);
  return sums;
}

int monthAt(const CategoryMonths& sums, size_t k) {
  return monthNumberAt(monthIndex(sums.firstMonth) + static_cast<int>(k));
}

void addToCategory(CategoryMonths& sums, size_t category, const BookingRecord& booking, int monthNumber) {
  const int k = monthIndex(monthNumber) - monthIndex(sums.firstMonth);
  if (k < 0 || static_cast<size_t>(k) >= sums.months) return;
  const size_t at = slot(sums, category, static_cast<size_t>(k));
  if (booking.amount > 0) sums.income[at] += booking.amount;
  if (booking.amount < 0) sums.expenses[at] += booking.amount;
  // A booking of 0,00 adds to neither sum but still counts.
  ++sums.bookings[at];
}

double incomeOf(const CategoryMonths& sums, size_t category, size_t k) { return sums.income[slot(sums, category, k)]; }

double expensesOf(const CategoryMonths& sums, size_t category, size_t k) {
  return sums.expenses[slot(sums, category, k)];
}

int bookingsOf(const CategoryMonths& sums, size_t category, size_t k) { return sums.bookings[slot(sums, category, k)]; }

int budgetUse(const CategoryRules& rules, size_t category, double expenses, int months) {
  if (rules.budgets[category] < 0) return -1;
  const int64_t budget = rules.budgets[category] * months;
  const int64_t spent = spentCents(expenses);
  if (budget == 0) return spent > 0 ? 100 : 0;
  // 400,01 spent of 400,00 is 4000100 / 40000 = 100, so the percentage alone cannot tell that a
  // budget is exceeded.
  return static_cast<int>(spent * 100 / budget);
}

bool overBudget(const CategoryRules& rules, size_t category, double expenses, int months) {
  const int64_t budget = rules.budgets[category];
  return budget >= 0 && spentCents(expenses) > budget * months;
}
