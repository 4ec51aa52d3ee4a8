// The account as a statement import reads, changes and writes it: its bookings, archive and
// plan; the bookings once the new ones are in by date; the balances after each statement.
#pragma once

#include <cstddef>
#include <vector>

#include "exchange/reconcile.hpp"
#include "store/booksview.hpp"
#include "store/datetext.hpp"
#include "store/records.hpp"

// The account's files as the import reads and changes them.
struct AccountBooks {
  BookingFile konto;
  BookingFile plan;
  BookingRecord header;
  BookingRecord planHeader;
  ReconcileBooks lists;
};

// The account's bookings, archive and plan as the data check read them (which found them
// whole); only the account and its plan are opened, for the change.
AccountBooks readAccountBooks(int account, const BooksView& viewed);

// The account after the run: its bookings with the new ones among them, each behind every
// booking of the same or an earlier date as the editor inserts one (the run's order kept among
// bookings of one day), and for each the statement it came with (-1: it was there).
struct AccountAfter {
  std::vector<BookingRecord> bookings;
  std::vector<int> origin;
  std::vector<BookingRecord> plan;  // the plan without what was taken over
  size_t added = 0;
  bool planChanged = false;
};

// The account once the bookings the decisions add are in and the planned ones they take over
// are out of the plan.
AccountAfter accountAfter(const ReconcileBooks& lists, const std::vector<std::vector<EntryDecision>>& decisions);

// The balance on the day `date`: the opening text plus the posted bookings dated up to it,
// less the posted bookings of the archive dated after it, which a closing folded into the
// opening text. Summed as the editor sums the "Endsaldo:", which it is when nothing lies later.
double balanceOn(const BookingRecord& header, const AccountAfter& after, const std::vector<BookingRecord>& archive,
                 DateNumber date);

// The balance once the statements up to `statement` are in, as importing them one after
// another would leave it.
double balanceAfter(const BookingRecord& header, const AccountAfter& after, int statement);

// The account and, when a planned booking was taken over, the plan written as they are after
// the run. The plan starts from the account's balance, which gained what the plan lost, as
// the planning view's take-over leaves it.
void writeAccountBooks(AccountBooks& books, const AccountAfter& after);
