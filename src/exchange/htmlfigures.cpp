#include "exchange/htmlfigures.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "exchange/htmltext.hpp"
#include "reports/selection.hpp"

namespace {

int monthNumberAt(int index) { return index / 12 * 100 + index % 12 + 1; }

}  // namespace

int monthIndex(int monthNumber) { return monthNumber / 100 * 12 + monthNumber % 100 - 1; }

Page pageFigures(const std::vector<ExportedAccount>& accounts, const std::vector<BookingPlace>& places,
                 const BookingAt& bookingAt, const ExportOptions& options, const std::string& today) {
  Page page;
  int first = 0;
  int last = 0;
  for (const BookingPlace& place : places) {
    const int month = place.date / 100;
    if (first == 0 || month < first) first = month;
    if (month > last) last = month;
  }
  const int todayMonth = today.size() >= 7 ? std::stoi(today.substr(0, 4)) * 100 + std::stoi(today.substr(5, 2)) : 0;
  page.firstMonth = options.fromMonth ? options.fromMonth
                    : places.empty()  ? (options.toMonth ? options.toMonth : todayMonth)
                                      : first;
  page.lastMonth = options.toMonth ? options.toMonth : places.empty() ? page.firstMonth : last;
  page.lastMonth = std::max(page.lastMonth, page.firstMonth);
  const int start = monthIndex(page.firstMonth);
  const size_t count = static_cast<size_t>(monthIndex(page.lastMonth) - start + 1);
  for (size_t k = 0; k < count; ++k) page.months.push_back(monthNumberAt(start + static_cast<int>(k)));

  std::vector<std::vector<double>> postedIn(accounts.size(), std::vector<double>(count));
  std::vector<std::vector<double>> plannedIn(accounts.size(), std::vector<double>(count));
  page.income.assign(count, 0);
  page.expenses.assign(count, 0);
  std::map<std::string, PayeeSum> payees;
  for (const BookingPlace& place : places) {
    const int k = monthIndex(place.date / 100) - start;
    if (k < 0 || static_cast<size_t>(k) >= count) continue;
    const ExportedBooking b = bookingAt(place);
    const double amount = b.booking.amount;
    (b.booking.posted == 1 ? postedIn : plannedIn)[static_cast<size_t>(place.account)][static_cast<size_t>(k)] +=
        amount;
    if (amount > 0) page.income[static_cast<size_t>(k)] += amount;
    if (amount < 0) {
      page.expenses[static_cast<size_t>(k)] += amount;
      const std::string payee = exportText(b.booking.payee);
      PayeeSum& sum = payees[payee];
      sum.payee = payee;
      ++sum.count;
      sum.sum += amount;
    }
  }

  Series all{"Alle Konten zusammen", "alle", std::vector<double>(count), std::vector<double>(count)};
  page.series.push_back(all);
  for (size_t a = 0; a < accounts.size(); ++a) {
    const ExportedAccount& account = accounts[a];
    Series line{"Konto " + std::to_string(account.number) + (account.name.empty() ? "" : ": " + htmlText(account.name)),
                "konto-" + std::to_string(account.number),
                {},
                {}};
    double posted = account.opening;
    double planned = 0;
    for (size_t k = 0; k < count; ++k) {
      posted += postedIn[a][k];
      planned += plannedIn[a][k];
      line.posted.push_back(posted);
      line.planned.push_back(posted + planned);
      page.series[0].posted[k] += posted;
      page.series[0].planned[k] += posted + planned;
    }
    page.series.push_back(std::move(line));
  }

  SelectionFlags flags{};
  int marked = 0;
  for (const ExportedAccount& account : accounts) {
    if (account.number > SelectionRows) {
      page.yearsOfAll = false;
      continue;
    }
    flags[static_cast<size_t>(account.number)] = 1;
    marked = std::max(marked, account.number);
  }
  page.firstYear = page.firstMonth / 100;
  if (marked > 0) page.years = computeYearBalances(flags, marked, page.firstYear, page.lastMonth / 100);

  for (const auto& [payee, sum] : payees) page.largest.push_back(sum);
  std::sort(page.largest.begin(), page.largest.end(), [](const PayeeSum& a, const PayeeSum& b) {
    const long long x = std::llround(a.sum * 100);
    const long long y = std::llround(b.sum * 100);
    return x != y ? x < y : a.payee < b.payee;
  });
  if (page.largest.size() > 10) page.largest.resize(10);
  return page;
}
