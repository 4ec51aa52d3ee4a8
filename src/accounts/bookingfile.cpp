#include "accounts/bookingfile.hpp"

#include "accounts/amounttext.hpp"
#include "store/datetext.hpp"

uint8_t postedFor(const std::string& date, bool planningFile) {
  return planningFile || dateCompare(date, "", false) ? 1 : 0;
}

int32_t sortKey(const std::string& date) { return comparableDateNumber(date); }

void insertByDate(const BookingFile& file, BookingRecord b, int n) {
  const int32_t key = sortKey(b.date);
  int p = 0;
  for (int j = 1; j <= n && p == 0; ++j)
    if (sortKey(readRecord(file, j).date) > key) p = j;

  if (p > 0) {
    for (int j = n; j >= p; --j) {
      BookingRecord moved = readRecord(file, j);
      moved.number = static_cast<int16_t>(j + 1);
      writeRecord(file, j + 1, moved);
    }
    b.number = static_cast<int16_t>(p);
    writeRecord(file, p, b);
  } else {
    b.number = static_cast<int16_t>(n + 1);
    writeRecord(file, n + 1, b);
  }

  BookingRecord header = readRecord(file, 0);
  header.number = static_cast<int16_t>(n == 0 ? 1 : header.number + 1);
  writeBookingHeader(file, header);
}

void removeBooking(const BookingFile& file, int k, int n, bool cut) {
  for (int i = k; i <= n - 1; ++i) {
    BookingRecord moved = readRecord(file, i + 1);
    moved.number = static_cast<int16_t>(i);
    writeRecord(file, i, moved);
  }
  if (cut) truncateAfter(file, n - 1);
}

namespace {

double balanceOf(const BookingFile& file, const BookingRecord& header) {
  double balance = decimalTextToNumber(header.memo);
  for (int k = 1; k <= header.number; ++k) {
    const BookingRecord booking = readRecord(file, k);
    if (booking.posted == 1) balance += booking.amount;
  }
  return balance;
}

}  // namespace

double closingBalance(const BookingFile& file) { return balanceOf(file, readRecord(file, 0)); }

double writeBookingHeader(const BookingFile& file, BookingRecord header) {
  header.amount = balanceOf(file, header);
  writeRecord(file, 0, header);
  return header.amount;
}
