#include "reports/yearbalance.hpp"

#include <algorithm>
#include <cerrno>
#include <functional>

#include "accounts/amounttext.hpp"
#include "store/accountfiles.hpp"
#include "store/fileerror.hpp"
#include "store/records.hpp"
#include "store/datetext.hpp"

namespace {

// What the sums take of a booking.
struct Counted {
  int year = 0;  // of its date as dateTextToNumber reads it
  double amount = 0;
  int frequency = 0;
};

using Opening = std::function<void(double)>;
using Take = std::function<void(const Counted&)>;

// Calls `open` with each marked account's opening balance and `take` for every booking of the
// marked accounts' account and archive files. A closing folded the archive's posted bookings
// into the opening-balance text; they are taken off it again here (`open` with the amount
// negated), so that each of them counts once, as the booking it is.
void forEachBooking(const SelectionFlags& flags, int count, const Opening& open, const Take& take) {
  const int listed = std::clamp(count, 0, SelectionRows);
  const auto counted = [](const BookingRecord& booking) {
    return Counted{dateTextToNumber(booking.date) / 10000, booking.amount, booking.frequency};
  };
  for (int n = 1; n <= listed; ++n) {
    if (flags[static_cast<size_t>(n)] != 1) continue;
    BookingFile account = openBookingFile(accountFileName(FileKind::Konto, n, ".dat"));
    const BookingRecord header = readRecord(account, 0);
    open(decimalTextToNumber(header.memo));
    // The archive stays open over the account's bookings, so it is read from disk once.
    BookingFile archive = openBookingFile(accountFileName(FileKind::Ablage, n, ".dat"));
    const int archived = readRecord(archive, 0).number;
    for (int k = 1; k <= header.number; ++k) take(counted(readRecord(account, k)));
    closeFile(account);
    for (int k = 1; k <= archived; ++k) {
      const BookingRecord booking = readRecord(archive, k);
      if (booking.posted == 1) open(-booking.amount);
      take(counted(booking));
    }
    closeFile(archive);
  }
}

// The same over books read once, in the same order, so that the sums come out the same.
void forEachBooking(const BooksView& books, const SelectionFlags& flags, int count, const Opening& open,
                    const Take& take) {
  const int listed = std::clamp(count, 0, SelectionRows);
  for (int n = 1; n <= listed; ++n) {
    if (flags[static_cast<size_t>(n)] != 1) continue;
    if (static_cast<size_t>(n) > books.accounts.size() || !books.accounts[static_cast<size_t>(n - 1)].konto.present ||
        !books.accounts[static_cast<size_t>(n - 1)].archive.present) {
      errno = ENOENT;
      throwFileError(FileAccess::Open, "Öffnen", accountFileName(FileKind::Konto, n, ".dat"));
    }
    const ViewedAccount& account = books.accounts[static_cast<size_t>(n - 1)];
    open(decimalTextToNumber(std::string(recordText(account.konto, 0, BookingText::Memo))));
    const auto counted = [](const ViewedRecord& record) {
      return Counted{record.date / 10000, record.amount, record.frequency};
    };
    for (size_t k = 1; k < decodedIn(account.konto); ++k) take(counted(recordAt(account.konto, k)));
    for (size_t k = 1; k < decodedIn(account.archive); ++k) {
      const ViewedRecord booking = recordAt(account.archive, k);
      if (booking.posted == 1) open(-booking.amount);
      take(counted(booking));
    }
  }
}

// The years' sums over the bookings that `each` goes through.
std::vector<YearBalance> yearBalances(int firstYear, int lastYear,
                                      const std::function<void(const Opening&, const Take&)>& each) {
  std::vector<YearBalance> years(static_cast<size_t>(std::max(0, lastYear - firstYear + 1)));
  each(
      [&](double opening) {
        for (YearBalance& sums : years) sums.openingSum += opening;
      },
      [&](const Counted& booking) {
        const int bookingYear = booking.year;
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

}  // namespace

YearBalance computeYearBalance(const SelectionFlags& flags, int count, int year) {
  return computeYearBalances(flags, count, year, year).front();
}

std::vector<YearBalance> computeYearBalances(const SelectionFlags& flags, int count, int firstYear, int lastYear) {
  return yearBalances(firstYear, lastYear,
                      [&](const Opening& open, const Take& take) { forEachBooking(flags, count, open, take); });
}

std::vector<YearBalance> computeYearBalances(const BooksView& books, const SelectionFlags& flags, int count,
                                             int firstYear, int lastYear) {
  return yearBalances(firstYear, lastYear,
                      [&](const Opening& open, const Take& take) { forEachBooking(books, flags, count, open, take); });
}

TotalBalance computeTotalBalance(const SelectionFlags& flags, int count) {
  TotalBalance sums;
  forEachBooking(
      flags, count, [&](double opening) { sums.openingSum += opening; },
      [&](const Counted& booking) {
        if (booking.amount > 0) sums.income += booking.amount;
        else sums.expenses += booking.amount;
      });
  sums.total = sums.income + sums.expenses + sums.openingSum;
  return sums;
}
