// The figures of the books' HTML page, gathered from the exported bookings and the accounts'
// plans: the months shown, the month-end balances of each account and of all together, each
// month's income and expenses, the years' sums by frequency with their transfers, the largest
// expenses by payee, and with category rules each booking's sums by category and month.
#pragma once

#include <string>
#include <vector>

#include "exchange/categories.hpp"
#include "exchange/categorysums.hpp"
#include "exchange/exportbooks.hpp"
#include "reports/yearbalance.hpp"


// One line chart: the balance at each month's end, and with the planned bookings.
struct Series {
  std::string title;  // HTML already
  std::string id;
  std::vector<double> posted;
  std::vector<double> planned;
};

// The expenses of one payee over the months shown.
struct PayeeSum {
  std::string payee;
  int count = 0;
  double sum = 0;
};

// How much of a year's income and expenses moved between two accounts of the page.
struct YearTransfers {
  double income = 0;
  double expenses = 0;
};

// What the page shows.
struct Page {
  int firstMonth = 0;  // full year x 100 + month
  int lastMonth = 0;
  std::vector<int> months;
  std::vector<Series> series;  // all accounts together, then each account
  std::vector<double> income;  // per month
  std::vector<double> expenses;
  int firstYear = 0;
  std::vector<YearBalance> years;
  std::vector<YearTransfers> transfers;  // beside years, over the accounts they count
  bool yearsOfAll = true;  // false when an exported account lies above the 20 the balance screen marks
  std::vector<PayeeSum> largest;
  // With rules present: the bookings by category over the page's whole years (January of
  // firstYear to December of the last month's year), a transfer as TransferCategory.
  CategoryMonths categories;
};

// The figures over the months that writeHtml shows (htmlexport.hpp says which and how summed).
// `places` may reach before and past those months, to whole years; the plans and the years are
// taken from `books`, the books the places lie in. The categories are summed in the same pass.
Page pageFigures(const std::vector<ExportedAccount>& accounts, std::vector<BookingPlace> places,
                 const BookingAt& bookingAt, const BooksView& books, const ExportOptions& options,
                 const std::string& today, const CategoryRules& rules);
