// What stands for each entry of a run of bank statements in the books, so that the same money
// never comes in twice: from the run's entries and the account's bookings to one decision an
// entry. No files, no output.
#pragma once

#include <cstddef>
#include <vector>

#include "exchange/statement.hpp"
#include "store/datetext.hpp"
#include "store/records.hpp"

enum class EntryFate {
  New,         // booked from the statement's texts
  Exact,       // a booking of the same date, amount and payee is there (an earlier import)
  Near,        // a booking of the same amount a few days off is there (typed by hand, say)
  Planned,     // a booking of the plan stands for it: taken over into the account
  Occurrence,  // the next occurrence of a recurring booking: booked as that occurrence
  Repeated,    // an earlier statement of the run holds the same entry
  Pending,     // the bank has not booked it yet
  Zero,        // 0,00
  BeforeFrom,  // dated before the run's lower bound
};

enum class BooksPlace { Account, Archive, Plan };

struct EntryDecision {
  EntryFate fate = EntryFate::New;
  BooksPlace place = BooksPlace::Account;  // Exact, Near, Planned: where the booking met lies
  int booking = -1;                        // Exact, Near, Planned: its index in that list
  size_t statement = 0;                    // Repeated: the earlier entry it repeats
  size_t entry = 0;
  BookingRecord stored;                    // New, Planned, Occurrence: what goes into the account
};

// The account's bookings (records 1..n of each file, in their order).
struct ReconcileBooks {
  std::vector<BookingRecord> account;  // kontoN.dat
  std::vector<BookingRecord> archive;  // ablageN.dat
  std::vector<BookingRecord> plan;     // vorlN.dat
};

struct ReconcileRules {
  DateNumber from = 0;  // entries dated before are left out; 0 for none
  int windowDays = 7;   // how far a booking may lie from its entry's date (0: the same day)
};

// `entryBookings[s][e]` is the booking entry e of statement s becomes (bookingForEntry). The
// run's files are one set of entries: an entry that several statements hold (same date,
// amount, counterparty and purpose) counts as often as the statement that holds it most
// often. Then, each booking of the books claimed once at most and each step over the whole
// run before the next: (1) the same date, amount and payee in the account or its archive;
// (2) the same amount at most `windowDays` off in the account or its archive, nearest first,
// then the same payee; (3) the same for the plan; (4) a recurring booking's next occurrence
// (as the start-up adjustment dates it, not yet there) of the same amount at most
// `windowDays` off. The rest is new. Answers decisions[s][e].
std::vector<std::vector<EntryDecision>> reconcile(const std::vector<Statement>& statements,
                                                  const std::vector<std::vector<BookingRecord>>& entryBookings,
                                                  const ReconcileBooks& books, const ReconcileRules& rules);
