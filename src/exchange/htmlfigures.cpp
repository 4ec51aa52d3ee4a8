/*
 * Gathers the figures of the page before any text is made. The range of months is settled first,
 * since the per-month tables are sized by it; then the years' sums are taken, and forEachDay
 * spreads the bookings over openings, month sums, transfers, categories and payees. The plans join
 * the planned side afterwards, and at the end the month sums are added up into running balances
 * and the payees sorted. `account` in a place or a plan is an index into `accounts`, not an
 * account number.
 */
#include "exchange/htmlfigures.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "accounts/amounttext.hpp"
#include "exchange/htmltext.hpp"
#include "exchange/planbookings.hpp"
#include "exchange/transferpairs.hpp"
#include "reports/selection.hpp"
#include "store/records.hpp"

Page pageFigures(const std::vector<ExportedAccount>& accounts, std::vector<BookingPlace> places,
                 const BookingAt& bookingAt, const BooksView& books, const ExportOptions& options,
                 const std::string& today, const CategoryRules& rules) {
  Page page;
  const std::vector<PlanBooking> plans = readPlans(books, accounts);
  // Without a bound the months run from the first booking to the last, planned ones too.
  int first = 0;
  int last = 0;
  // A bound of 0 is open; a month outside a given bound does not widen the range.
  const auto see = [&](int month) {
    if ((options.fromMonth && month < options.fromMonth) || (options.toMonth && month > options.toMonth)) return;
    if (first == 0 || month < first) first = month;
    last = std::max(last, month);
  };
  for (const BookingPlace& place : places) see(place.date / 100);
  for (const PlanBooking& plan : plans) see(plan.month);
  const int todayMonth = today.size() >= 7 ? std::stoi(today.substr(0, 4)) * 100 + std::stoi(today.substr(5, 2)) : 0;
  // A given bound wins, then the first month seen. If nothing was seen, the upper bound is taken,
  // else today's month: with only toMonth = 202612 and no bookings, both ends are 202612.
  page.firstMonth = options.fromMonth ? options.fromMonth
                    : first == 0      ? (options.toMonth ? options.toMonth : todayMonth)
                                      : first;
  page.lastMonth = options.toMonth ? options.toMonth : first == 0 ? page.firstMonth : last;
  // Keeps `count` at 1 or more, even when the given bounds are reversed.
  page.lastMonth = std::max(page.lastMonth, page.firstMonth);
  const int start = monthIndex(page.firstMonth);
  // The index runs on over the turn of the year: 202511 to 202602 makes 4 months.
  const size_t count = static_cast<size_t>(monthIndex(page.lastMonth) - start + 1);
  for (size_t k = 0; k < count; ++k) page.months.push_back(monthNumberAt(start + static_cast<int>(k)));

  // The years as the balance screen counts them, over the accounts it can mark.
  SelectionFlags flags{};
  int marked = 0;
  for (const ExportedAccount& account : accounts) {
    // `flags` is indexed by account number, so a higher number must not reach it.
    if (account.number > SelectionRows) {
      page.yearsOfAll = false;
      continue;
    }
    flags[static_cast<size_t>(account.number)] = 1;
    marked = std::max(marked, account.number);
  }
  page.firstYear = page.firstMonth / 100;
  if (marked > 0) page.years = computeYearBalances(books, flags, marked, page.firstYear, page.lastMonth / 100);
  page.transfers.assign(page.years.size(), {});
  // Widened to whole years: 202603 to 202702 gives 202601 to 202712.
  if (rules.present) page.categories = categoryMonths(rules, page.firstYear * 100 + 1, page.lastMonth / 100 * 100 + 12);

  std::vector<double> opening;  // each account's posted balance before the first month shown
  for (const ExportedAccount& account : accounts) opening.push_back(account.opening);
  std::vector<std::vector<double>> postedIn(accounts.size(), std::vector<double>(count));
  std::vector<std::vector<double>> plannedIn(accounts.size(), std::vector<double>(count));
  page.income.assign(count, 0);
  page.expenses.assign(count, 0);
  std::map<std::string, PayeeSum> payees;
  // Day by day, as the journal pairs a transfer: it moves money between two accounts of the
  // page, it earns or spends none, so all accounts together count neither half.
  sortByDay(places);
  // places[from + i] belongs to day.bookings[i], which relies on the places being sorted by day.
  forEachDay(places, bookingAt, [&](size_t from, const TransferDay& day) {
    for (size_t i = 0; i < day.bookings.size(); ++i) {
      const BookingPlace& place = places[from + i];
      const BookingRecord& b = day.bookings[i].booking;
      const size_t a = static_cast<size_t>(place.account);
      const bool transfer = isTransfer(day, i);
      const int year = place.date / 10000 - page.firstYear;
      // The limits match those of the years' sums, so that the transfers stay a part of them.
      if (transfer && year >= 0 && static_cast<size_t>(year) < page.transfers.size() &&
          accounts[a].number <= SelectionRows && b.frequency >= Once && b.frequency <= Yearly)
        (b.amount > 0 ? page.transfers[static_cast<size_t>(year)].income
                      : page.transfers[static_cast<size_t>(year)].expenses) += b.amount;
      // Stands before the month checks because the categories cover whole years.
      if (rules.present) addToCategory(page.categories, bookingCategory(rules, b, transfer), b, place.date / 100);
      const int k = monthIndex(place.date / 100) - start;
      // A posted booking before the first month goes into the opening balance; one not posted
      // drops out of the balances.
      if (k < 0) {
        if (b.posted == 1) opening[a] += b.amount;
        continue;
      }
      if (static_cast<size_t>(k) >= count) continue;
      (b.posted == 1 ? postedIn : plannedIn)[a][static_cast<size_t>(k)] += b.amount;
      // A transfer has already moved its own account's balance above, but is neither income nor
      // expense.
      if (transfer) continue;
      if (b.amount > 0) page.income[static_cast<size_t>(k)] += b.amount;
      if (b.amount < 0) {
        page.expenses[static_cast<size_t>(k)] += b.amount;
        const std::string payee = exportText(b.payee);
        PayeeSum& sum = payees[payee];
        sum.payee = payee;
        ++sum.count;
        sum.sum += b.amount;
      }
    }
  });
  for (const PlanBooking& plan : plans) {
    const int k = monthIndex(plan.month) - start;
    if (k >= 0 && static_cast<size_t>(k) < count) plannedIn[plan.account][static_cast<size_t>(k)] += plan.amount;
  }

  Series all{"Alle Konten zusammen", "alle", std::vector<double>(count), std::vector<double>(count)};
  page.series.push_back(all);
  for (size_t a = 0; a < accounts.size(); ++a) {
    const ExportedAccount& account = accounts[a];
    Series line{"Konto " + std::to_string(account.number) + (account.name.empty() ? "" : ": " + htmlText(account.name)),
                "konto-" + std::to_string(account.number),
                {},
                {}};
    // Both sums carry on from month to month: opening 100, with 50 posted and -30 planned in the
    // first month, gives 150 and 120, and the same again in an empty second month.
    double posted = opening[a];
    double planned = 0;
    for (size_t k = 0; k < count; ++k) {
      posted += postedIn[a][k];
      planned += plannedIn[a][k];
      line.posted.push_back(posted);
      line.planned.push_back(posted + planned);
      // Reached by index each time, as the push_back below may move the series and a reference
      // kept across it would dangle.
      page.series[0].posted[k] += posted;
      page.series[0].planned[k] += posted + planned;
    }
    page.series.push_back(std::move(line));
  }

  for (const auto& [payee, sum] : payees) page.largest.push_back(sum);
  // Expenses are negative, so ascending order puts the largest first, -500,00 before -20,00.
  // Comparing cents lets sums that differ only by tiny rounding errors fall to the payee's name.
  std::sort(page.largest.begin(), page.largest.end(), [](const PayeeSum& a, const PayeeSum& b) {
    const int64_t x = amountCents(a.sum);
    const int64_t y = amountCents(b.sum);
    return x != y ? x < y : a.payee < b.payee;
  });
  if (page.largest.size() > 10) page.largest.resize(10);
  return page;
}
