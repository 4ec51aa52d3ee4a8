/*
 * Keeps a booking file dense and in date order: record 0 is the header, records 1..n are the
 * bookings, each numbered by its place. Insertion and removal shift records one by one in the
 * file. Both ways of writing the header end in writeHeaderWith, which derives the balance from the
 * opening-balance text and a posted sum. insertByDate updates the header itself; after
 * removeBooking the caller must store the lower count before inserting again.
 */
#include "accounts/bookingfile.hpp"

#include "accounts/amounttext.hpp"
#include "store/datetext.hpp"

namespace {

// The posted amounts of bookings 1..n.
double postedSum(const BookingFile& file, int n) {
  double sum = 0;
  for (int k = 1; k <= n; ++k) sum += postedAmount(file, k);
  return sum;
}

// Writes record 0 with the balance value of its opening-balance text and `posted`, the sum
// of the posted bookings it counts.
double writeHeaderWith(const BookingFile& file, BookingRecord header, double posted) {
  // Whatever amount the caller's header carries is replaced here; a header's memo holds the
  // opening balance as text.
  header.amount = decimalTextToNumber(header.memo) + posted;
  writeRecord(file, 0, header);
  return header.amount;
}

}  // namespace

uint8_t postedFor(const std::string& date, bool planningFile) {
  return planningFile || dateCompare(date, "", false) ? 1 : 0;
}

int32_t sortKey(const std::string& date) { return comparableDateNumber(date); }

void insertByDate(const BookingFile& file, BookingRecord b, int n) {
  const int32_t key = sortKey(b.date);
  // Every booking is read once on the way, so the balance value comes with the insertion.
  double posted = b.posted == 1 ? b.amount : 0;
  int p = n + 1;
  for (int j = 1; j <= n; ++j) {
    const BookingRecord booking = readRecord(file, j);
    if (sortKey(booking.date) > key) {
      p = j;
      break;
    }
    // The booking that ended the search is not counted here. The shifting loop starts its range at
    // p and counts it, so each posted booking enters the sum once.
    if (booking.posted == 1) posted += booking.amount;
  }
  // Runs downwards so that no record is overwritten before it is copied: with n = 5 and p = 3, 5
  // goes to 6, 4 to 5, 3 to 4, and place 3 is free.
  for (int j = n; j >= p; --j) {
    BookingRecord moved = readRecord(file, j);
    if (moved.posted == 1) posted += moved.amount;
    moved.number = static_cast<int16_t>(j + 1);
    writeRecord(file, j + 1, moved);
  }
  b.number = static_cast<int16_t>(p);
  writeRecord(file, p, b);

  BookingRecord header = readRecord(file, 0);
  header.number = static_cast<int16_t>(n == 0 ? 1 : header.number + 1);
  writeHeaderWith(file, header, posted);
}

size_t placeByDate(const std::vector<BookingRecord>& bookings, size_t from, const BookingRecord& b) {
  const int32_t key = sortKey(b.date);
  size_t at = from;
  while (at < bookings.size() && sortKey(bookings[at].date) <= key) ++at;
  return at;
}

std::vector<long> mergeByDate(const std::vector<int32_t>& bookings, const std::vector<int32_t>& added) {
  std::vector<long> order;
  order.reserve(bookings.size() + added.size());
  size_t next = 0;
  for (size_t k = 0; k < added.size(); ++k) {
    // Behind every booking of the same or an earlier date, as placeByDate.
    for (; next < bookings.size() && bookings[next] <= added[k]; ++next) order.push_back(static_cast<long>(next));
    // The -1 keeps added 0 apart from booking 0. Bookings of days 5 and 10 with one added for day
    // 5 give 0, -1, 1.
    order.push_back(-1 - static_cast<long>(k));
  }
  for (; next < bookings.size(); ++next) order.push_back(static_cast<long>(next));
  return order;
}

void removeBooking(const BookingFile& file, int k, int n, bool cut) {
  // Upwards here, the reverse of insertion: with k = 2 and n = 4, 3 goes to 2, then 4 to 3. For k
  // = n nothing moves.
  for (int i = k; i <= n - 1; ++i) {
    BookingRecord moved = readRecord(file, i + 1);
    moved.number = static_cast<int16_t>(i);
    writeRecord(file, i, moved);
  }
  if (cut) truncateAfter(file, n - 1);
}

double closingBalance(const BookingFile& file) {
  const BookingRecord header = readRecord(file, 0);
  return decimalTextToNumber(header.memo) + postedSum(file, header.number);
}

double balanceOf(const BookingRecord& header, const std::vector<BookingRecord>& bookings) {
  double sum = 0;
  for (const BookingRecord& booking : bookings) sum += booking.posted == 1 ? booking.amount : 0;
  return decimalTextToNumber(header.memo) + sum;
}

double writeBookingHeader(const BookingFile& file, BookingRecord header) {
  // The sum runs to the count in the header passed in, so set its number before calling.
  return writeHeaderWith(file, header, postedSum(file, header.number));
}
