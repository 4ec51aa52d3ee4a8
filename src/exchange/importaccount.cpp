#include "exchange/importaccount.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "store/accountfiles.hpp"
#include "store/recordfile.hpp"

namespace {

std::vector<BookingRecord> bookingsOf(const BookingFile& file, int count) {
  std::vector<BookingRecord> bookings;
  bookings.reserve(static_cast<size_t>(std::max(0, count)));
  for (int k = 1; k <= count; ++k) bookings.push_back(readRecord(file, k));
  return bookings;
}

bool addsBooking(EntryFate fate) {
  return fate == EntryFate::New || fate == EntryFate::Planned || fate == EntryFate::Occurrence;
}

}  // namespace

AccountBooks readAccountBooks(int account) {
  AccountBooks books;
  books.konto = openBookingFile(accountFileName(FileKind::Konto, account, ".dat"));
  books.header = readRecord(books.konto, 0);
  books.lists.account = bookingsOf(books.konto, books.header.number);
  BookingFile archive = openBookingFile(accountFileName(FileKind::Ablage, account, ".dat"));
  books.lists.archive = bookingsOf(archive, readRecord(archive, 0).number);
  closeFile(archive);
  books.plan = openBookingFile(accountFileName(FileKind::Vorl, account, ".dat"));
  books.planHeader = readRecord(books.plan, 0);
  books.lists.plan = bookingsOf(books.plan, books.planHeader.number);
  return books;
}

AccountAfter accountAfter(const ReconcileBooks& lists, const std::vector<std::vector<EntryDecision>>& decisions) {
  struct Added {
    BookingRecord booking;
    int statement;
  };
  std::vector<Added> added;
  std::vector<bool> takenOver(lists.plan.size());
  for (size_t s = 0; s < decisions.size(); ++s)
    for (const EntryDecision& decision : decisions[s]) {
      if (addsBooking(decision.fate)) added.push_back({decision.stored, static_cast<int>(s)});
      if (decision.fate == EntryFate::Planned) takenOver[static_cast<size_t>(decision.booking)] = true;
    }
  std::stable_sort(added.begin(), added.end(),
                   [](const Added& a, const Added& b) { return sortKey(a.booking.date) < sortKey(b.booking.date); });
  AccountAfter after;
  after.added = added.size();
  after.bookings.reserve(lists.account.size() + added.size());
  std::vector<BookingRecord> newOnes;
  newOnes.reserve(added.size());
  for (const Added& a : added) newOnes.push_back(a.booking);
  for (const long place : mergeByDate(lists.account, newOnes)) {
    const bool old = place >= 0;
    after.bookings.push_back(old ? lists.account[static_cast<size_t>(place)] : newOnes[static_cast<size_t>(-1 - place)]);
    after.bookings.back().number = static_cast<int16_t>(after.bookings.size());
    after.origin.push_back(old ? -1 : added[static_cast<size_t>(-1 - place)].statement);
  }
  for (size_t k = 0; k < lists.plan.size(); ++k) {
    if (takenOver[k]) {
      after.planChanged = true;
      continue;
    }
    after.plan.push_back(lists.plan[k]);
    after.plan.back().number = static_cast<int16_t>(after.plan.size());
  }
  return after;
}

double balanceOn(const BookingRecord& header, const AccountAfter& after, const std::vector<BookingRecord>& archive,
                 DateNumber date) {
  double sum = 0;
  for (const BookingRecord& booking : after.bookings)
    if (booking.posted == 1 && sortKey(booking.date) <= date) sum += booking.amount;
  double later = 0;
  for (const BookingRecord& booking : archive)
    if (booking.posted == 1 && sortKey(booking.date) > date) later += booking.amount;
  return decimalTextToNumber(header.memo) + sum - later;
}

double balanceAfter(const BookingRecord& header, const AccountAfter& after, int statement) {
  double sum = 0;
  for (size_t k = 0; k < after.bookings.size(); ++k)
    if (after.origin[k] <= statement && after.bookings[k].posted == 1) sum += after.bookings[k].amount;
  return decimalTextToNumber(header.memo) + sum;
}

void writeAccountBooks(AccountBooks& books, const AccountAfter& after) {
  size_t first = 0;
  while (first < after.bookings.size() && first < books.lists.account.size() &&
         after.origin[first] < 0 && after.bookings[first].number == books.lists.account[first].number)
    ++first;
  for (size_t k = first; k < after.bookings.size(); ++k)
    writeRecord(books.konto, static_cast<int>(k + 1), after.bookings[k]);
  books.header.number = static_cast<int16_t>(after.bookings.size());
  const double balance = writeBookingHeader(books.konto, books.header);
  if (!after.planChanged) return;
  for (size_t k = 0; k < after.plan.size(); ++k) writeRecord(books.plan, static_cast<int>(k + 1), after.plan[k]);
  truncateAfter(books.plan, static_cast<int>(after.plan.size()));
  books.planHeader.number = static_cast<int16_t>(after.plan.size());
  books.planHeader.memo = plainAmountText(balance, 13);
  writeBookingHeader(books.plan, books.planHeader);
}
