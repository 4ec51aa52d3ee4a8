// The bookings' sums by category and month, as the page and talvero-kategorien show them, and
// a budget's use: one rule for both, so the page and the table never tell two stories.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "exchange/categories.hpp"
#include "store/records.hpp"

// Consecutive months, each category's income (amounts > 0) and expenses (amounts < 0).
struct CategoryMonths {
  int firstMonth = 0;  // full year x 100 + month
  size_t months = 0;
  size_t categories = 0;
  std::vector<double> income;    // [category x months + month index]
  std::vector<double> expenses;
  std::vector<int> bookings;     // how many bookings, of either sign
};

// Zero sums for the categories of `rules` from `firstMonth` to `lastMonth` (inclusive).
CategoryMonths categoryMonths(const CategoryRules& rules, int firstMonth, int lastMonth);

// The month numbers (full year x 100 + month) the sums hold, in order.
int monthAt(const CategoryMonths& sums, size_t k);

// Adds `booking` (of the month `monthNumber`; one outside the sums' months is left out) to
// `category`, as bookingCategory gives it.
void addToCategory(CategoryMonths& sums, size_t category, const BookingRecord& booking, int monthNumber);

double incomeOf(const CategoryMonths& sums, size_t category, size_t k);
double expensesOf(const CategoryMonths& sums, size_t category, size_t k);  // zero or negative
int bookingsOf(const CategoryMonths& sums, size_t category, size_t k);

// How much of the budget of `months` months expenses (zero or negative) use, in whole percent,
// rounded down; -1 for a category without a budget. A budget of 0,00 is used 0 % by nothing,
// else 100 %.
int budgetUse(const CategoryRules& rules, size_t category, double expenses, int months = 1);
// The expenses spend more than the budget of `months` months, to the cent.
bool overBudget(const CategoryRules& rules, size_t category, double expenses, int months = 1);
