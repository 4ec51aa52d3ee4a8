/*
 * Works out what an account's books hold once the decided statement entries are added, and writes
 * them. readAccountBooks opens the booking and plan files and takes the bookings from the books
 * already viewed; accountAfter merges in memory without touching a file; balanceOn and
 * balanceAfter read that result; writeAccountBooks stores it. The last needs the same lists that
 * accountAfter was given, since it finds by them what need not be written again.
 */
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

bool addsBooking(EntryFate fate) {
  return fate == EntryFate::New || fate == EntryFate::Planned || fate == EntryFate::Occurrence;
}

}  // namespace

AccountBooks readAccountBooks(int account, const BooksView& viewed) {
  AccountBooks books;
  // Opened for the change; the bookings themselves are those the data check decoded.
  books.konto = openBookingFile(accountFileName(FileKind::Konto, account, ".dat"));
  books.plan = openBookingFile(accountFileName(FileKind::Vorl, account, ".dat"));
  // Accounts count from 1, the list from 0; at() throws for a number outside it.
  const ViewedAccount& files = viewed.accounts.at(static_cast<size_t>(account - 1));
  // Record 0 is the header, so the bookings start at 1 and at least the header must have been
  // decoded.
  const auto listOf = [](const ViewedFile& file) {
    std::vector<BookingRecord> bookings;
    bookings.reserve(decodedIn(file) - 1);
    for (size_t k = 1; k < decodedIn(file); ++k) bookings.push_back(viewedBooking(file, static_cast<long>(k)));
    return bookings;
  };
  books.header = viewedBooking(files.konto, 0);
  books.lists.account = listOf(files.konto);
  books.lists.archive = listOf(files.archive);
  books.planHeader = viewedBooking(files.plan, 0);
  books.lists.plan = listOf(files.plan);
  return books;
}

AccountAfter accountAfter(const ReconcileBooks& lists, const std::vector<std::vector<EntryDecision>>& decisions) {
  // The decisions' own bookings, not copies: each is copied once, into the account.
  struct Added {
    const BookingRecord* booking;
    int statement;
    int32_t key;  // sortKey of its date, read once
  };
  std::vector<Added> added;
  std::vector<bool> takenOver(lists.plan.size());
  for (size_t s = 0; s < decisions.size(); ++s)
    for (const EntryDecision& decision : decisions[s]) {
      if (addsBooking(decision.fate))
        added.push_back({&decision.stored, static_cast<int>(s), sortKey(decision.stored.date)});
      // Here `booking` is an index into the plan: the booking moves into the account and has to
      // leave the plan.
      if (decision.fate == EntryFate::Planned) takenOver[static_cast<size_t>(decision.booking)] = true;
    }
  // Stable, so entries of one day keep the order of the statements and of the decisions in them.
  std::stable_sort(added.begin(), added.end(),
                   [](const Added& a, const Added& b) { return a.key < b.key; });
  std::vector<int32_t> accountKeys;
  accountKeys.reserve(lists.account.size());
  for (const BookingRecord& booking : lists.account) accountKeys.push_back(sortKey(booking.date));
  std::vector<int32_t> addedKeys;
  addedKeys.reserve(added.size());
  for (const Added& a : added) addedKeys.push_back(a.key);
  AccountAfter after;
  after.added = added.size();
  after.bookings.reserve(lists.account.size() + added.size());
  after.origin.reserve(lists.account.size() + added.size());
  // An index into the old list comes as it is, one into the added bookings as -1 - index: -1 is
  // added[0], -3 is added[2]. Numbers are given anew from 1 in the merged order.
  for (const long k : mergeByDate(accountKeys, addedKeys)) {
    const bool isNew = k < 0;
    after.bookings.push_back(isNew ? *added[static_cast<size_t>(-1 - k)].booking : lists.account[static_cast<size_t>(k)]);
    after.bookings.back().number = static_cast<int16_t>(after.bookings.size());
    after.origin.push_back(isNew ? added[static_cast<size_t>(-1 - k)].statement : -1);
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
  // The opening in the header's memo counts in the archived bookings, so those after `date` are
  // taken off again: 100 in the memo, 50 posted by then and 20 archived later give 130.
  double later = 0;
  for (const BookingRecord& booking : archive)
    if (booking.posted == 1 && sortKey(booking.date) > date) later += booking.amount;
  return decimalTextToNumber(header.memo) + sum - later;
}

double balanceAfter(const BookingRecord& header, const AccountAfter& after, int statement) {
  double sum = 0;
  // Bookings that were there before have origin -1 and count for every statement; for statement 1
  // those added by 0 and 1 join them.
  for (size_t k = 0; k < after.bookings.size(); ++k)
    if (after.origin[k] <= statement && after.bookings[k].posted == 1) sum += after.bookings[k].amount;
  return decimalTextToNumber(header.memo) + sum;
}

void writeAccountBooks(AccountBooks& books, const AccountAfter& after) {
  // Records before the first added booking stay as they are on file and are skipped: if the third
  // booking is new, writing starts at record 3.
  size_t first = 0;
  while (first < after.bookings.size() && first < books.lists.account.size() &&
         after.origin[first] < 0 && after.bookings[first].number == books.lists.account[first].number)
    ++first;
  for (size_t k = first; k < after.bookings.size(); ++k)
    writeRecord(books.konto, static_cast<int>(k + 1), after.bookings[k]);
  books.header.number = static_cast<int16_t>(after.bookings.size());
  const double balance = writeBookingHeader(books.konto, books.header);
  if (!after.planChanged) return;
  // The plan has become shorter, so old records would remain at its end without truncateAfter. Its
  // header follows with the new count and the balance that writing the account's header returned.
  for (size_t k = 0; k < after.plan.size(); ++k) writeRecord(books.plan, static_cast<int>(k + 1), after.plan[k]);
  truncateAfter(books.plan, static_cast<int>(after.plan.size()));
  books.planHeader.number = static_cast<int16_t>(after.plan.size());
  books.planHeader.memo = plainAmountText(balance, 13);
  writeBookingHeader(books.plan, books.planHeader);
}
