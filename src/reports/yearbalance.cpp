#include "reports/yearbalance.hpp"

#include <algorithm>
#include <functional>

#include "accounts/amounttext.hpp"
#include "store/accountfiles.hpp"
#include "store/records.hpp"
#include "store/datetext.hpp"

namespace {

// Calls `open` with each marked account's opening balance and `take` for every booking of the
// marked accounts' account and archive files. A closing folded the archive's posted bookings
// into the opening-balance text; they are taken off it again here (`open` with the amount
// negated), so that each of them counts once, as the booking it is.
void forEachBooking(const SelectionFlags& flags, int count, const std::function<void(double)>& open,
                    const std::function<void(const BookingRecord&)>& take) {
  const int listed = std::clamp(count, 0, SelectionRows);
  for (int n = 1; n <= listed; ++n) {
    if (flags[static_cast<size_t>(n)] != 1) continue;
    BookingFile account = openBookingFile(accountFileName(FileKind::Konto, n, ".dat"));
    const BookingRecord header = readRecord(account, 0);
    open(decimalTextToNumber(header.memo));
    // The archive stays open over the account's bookings, so it is read from disk once.
    BookingFile archive = openBookingFile(accountFileName(FileKind::Ablage, n, ".dat"));
    const int archived = readRecord(archive, 0).number;
    for (int k = 1; k <= header.number; ++k) take(readRecord(account, k));
    closeFile(account);
    for (int k = 1; k <= archived; ++k) {
      const BookingRecord booking = readRecord(archive, k);
      if (booking.posted == 1) open(-booking.amount);
      take(booking);
    }
    closeFile(archive);
  }
}

}  // namespace

YearBalance computeYearBalance(const SelectionFlags& flags, int count, int year) {
  return computeYearBalances(flags, count, year, year).front();
}

std::vector<YearBalance> computeYearBalances(const SelectionFlags& flags, int count, int firstYear, int lastYear) {
  std::vector<YearBalance> years(static_cast<size_t>(std::max(0, lastYear - firstYear + 1)));
  forEachBooking(
      flags, count,
      [&](double opening) {
        for (YearBalance& sums : years) sums.openingSum += opening;
      },
      [&](const BookingRecord& booking) {
        const int bookingYear = dateTextToNumber(booking.date) / 10000;
        for (size_t k = 0; k < years.size(); ++k) {
          YearBalance& sums = years[k];
          const int year = firstYear + static_cast<int>(k);
          if (bookingYear < year) sums.openingSum += booking.amount;
          if (bookingYear != year) continue;
          ++sums.found;
          if (booking.frequency < Once || booking.frequency > Yearly) continue;
          const auto frequency = static_cast<size_t>(booking.frequency);
          if (booking.amount > 0) sums.income[frequency] += booking.amount;
          else sums.expenses[frequency] += booking.amount;
        }
      });
  for (YearBalance& sums : years) {
    for (size_t f = Once; f <= Yearly; ++f) {
      sums.incomeTotal += sums.income[f];
      sums.expenseTotal += sums.expenses[f];
    }
    sums.endBalance = sums.expenseTotal + sums.incomeTotal + sums.openingSum;
  }
  return years;
}

TotalBalance computeTotalBalance(const SelectionFlags& flags, int count) {
  TotalBalance sums;
  forEachBooking(
      flags, count, [&](double opening) { sums.openingSum += opening; },
      [&](const BookingRecord& booking) {
        if (booking.amount > 0) sums.income += booking.amount;
        else sums.expenses += booking.amount;
      });
  sums.total = sums.income + sums.expenses + sums.openingSum;
  return sums;
}
