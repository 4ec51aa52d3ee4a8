// What stands for each entry of a run of statements: the run as one set of entries, the same
// booking, a booking of the same amount a few days off, a planned booking, a series' next
// occurrence, each booking claimed once, and the entries left out.
#include "exchange/reconcile.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/entrybooking.hpp"
#include "exchange/statementimport.hpp"
#include "platform/today.hpp"
#include "support/books.hpp"

namespace {

// The date is read as day.month.year without leading zeros, and the same text goes into the
// entry's place as "am 12.6.2026". The expectations for repeated entries quote that place, so the
// date must be written there as it is in the case.
StatementEntry entry(const char* date, int64_t cents, const std::string& payee, bool pending = false) {
  int day = 0, month = 0, year = 0;
  std::sscanf(date, "%d.%d.%d", &day, &month, &year);
  return {{day, month, year}, cents, payee, "", std::string("am ") + date, pending};
}

// "Near konto 0" and the like: the fate, and where the booking met lies, or the date stored.
std::string described(const EntryDecision& d, const std::vector<Statement>& statements) {
  // Indexed by the numeric value of the decision's place, so the order here has to follow the
  // enumerators: account, archive, plan. Reordering one without the other would make the
  // expectations name the wrong list.
  const char* const places[] = {"konto", "ablage", "vorl"};
  switch (d.fate) {
    case EntryFate::New: return "New";
    // The booking is its position in that place's list, counted from 0: "Exact ablage 1" is the
    // second booking of the archive.
    case EntryFate::Exact: return std::string("Exact ") + places[static_cast<int>(d.place)] + " " + std::to_string(d.booking);
    case EntryFate::Near: return std::string("Near ") + places[static_cast<int>(d.place)] + " " + std::to_string(d.booking);
    case EntryFate::Planned: return "Planned " + std::to_string(d.booking);
    case EntryFate::Occurrence: {
      std::string date = d.stored.date;
      // The stored date may be padded with blanks. If it held nothing else, find_last_not_of would
      // give npos, npos + 1 wraps to 0, and the whole text is erased.
      date.erase(date.find_last_not_of(' ') + 1);
      return "Occurrence " + date;
    }
    case EntryFate::Repeated:
      // Statement and entry point back to the earlier entry of the run that this one repeats, not
      // to the entry being decided. The text therefore names the file that came first.
      return "Repeated " + statements[d.statement].file + " " + statements[d.statement].entries[d.entry].where;
    case EntryFate::Pending: return "Pending";
    case EntryFate::Zero: return "Zero";
    case EntryFate::BeforeFrom: return "BeforeFrom";
  }
  return "";
}

// Runs reconcile and flattens its decisions into one list, statement after statement and entry
// after entry. The expected lines of a case follow that order across its files.
std::vector<std::string> decide(const std::vector<Statement>& statements, const ReconcileBooks& books,
                                ReconcileRules rules = {}) {
  std::vector<std::vector<BookingRecord>> bookings;
  for (const Statement& statement : statements) {
    bookings.emplace_back();
    // One booking is made for every entry, also for those later left out as pending, zero or too
    // early. The two lists stay parallel, so one pair of indices serves both.
    for (const StatementEntry& e : statement.entries) bookings.back().push_back(bookingForEntry(e, statement.file));
  }
  std::vector<std::string> lines;
  const auto decisions = reconcile(statements, bookings, books, rules);
  for (size_t s = 0; s < statements.size(); ++s)
    for (const EntryDecision& d : decisions[s]) lines.push_back(described(d, statements));
  return lines;
}

// The closing balance and its date stay empty; these cases compare decisions, not balances.
Statement statementOf(const char* file, std::vector<StatementEntry> entries) {
  return {file, std::move(entries), {}, {}};
}

// Here the frequency has to be given, where the one-off bookings of the cases leave it to
// bookingOf. The cases pass 2, a monthly series.
BookingRecord series(const char* date, const char* payee, double amount, int frequency) {
  return bookingOf(date, payee, amount, frequency);
}

// The books are listed as account, archive and plan. The rules come last and have a default, so a
// case names them just where it changes the lower bound or the window.
struct Case {
  const char* what;
  std::vector<Statement> run;
  ReconcileBooks books;
  std::vector<std::string> expected;
  ReconcileRules rules = {};
};

}  // namespace

TEST(Reconcile, EachEntryFindsWhatStandsForIt) {
  // The conversion of an entry into a booking compares its date with today for the posted flag, so
  // the day is pinned before any case runs.
  fixClockDate({23, 12, 2026});
  // In the Kiosk case both entries are of 10.12. and the bookings lie six, three and one day off:
  // Kiosk takes the nearest, konto 2, and Bäcker then gets konto 1 at three days rather than konto
  // 0 at six. In the Post case the later entry keeps its exact booking although Post, listed
  // first, was near it. In the rent case 2.12. becomes the occurrence of 1.12. and 1.1. the one
  // after it, while 3.1. is too far from the next, 1.2., and is new.
  const Case cases[] = {
      {"an earlier import, in the account and in the archive after a closing",
       {statementOf("a", {entry("5.6.2026", -1000, "Rewe"), entry("12.6.2026", -2000, "Aral"),
                          entry("12.6.2026", -2000, "Aral")})},
       {{bookingOf("12.6.26", "ARAL", -20)}, {bookingOf("05.06.26", "REWE", -10), bookingOf("12.6.26", "ARAL", -20)}, {}},
       {"Exact ablage 0", "Exact konto 0", "Exact ablage 1"}},
      {"overlapping statements of one run count each entry once",
       {statementOf("A", {entry("5.6.2026", -1000, "X"), entry("12.6.2026", -2000, "Y")}),
        statementOf("B", {entry("12.6.2026", -2000, "Y"), entry("20.6.2026", -3000, "Z")}),
        statementOf("C", {entry("5.6.2026", -1000, "X"), entry("12.6.2026", -2000, "Y"), entry("20.6.2026", -3000, "Z")})},
       {},
       {"New", "New", "Repeated A am 12.6.2026", "New", "Repeated A am 5.6.2026", "Repeated A am 12.6.2026",
        "Repeated B am 20.6.2026"}},
      {"twins of one statement are two entries; a later file with three brings the third",
       {statementOf("A", {entry("1.6.2026", -300, "K"), entry("1.6.2026", -300, "K")}),
        statementOf("B", {entry("1.6.2026", -300, "K"), entry("1.6.2026", -300, "K"), entry("1.6.2026", -300, "K")})},
       {},
       {"New", "New", "Repeated A am 1.6.2026", "Repeated A am 1.6.2026", "New"}},
      {"typed by hand two days earlier under another name; the second equal withdrawal is new",
       {statementOf("a", {entry("7.12.2026", -3000, "REWE Markt GmbH"), entry("8.12.2026", -3000, "REWE Markt GmbH")})},
       {{bookingOf("5.12.26", "REWE", -30), bookingOf("20.11.26", "REWE", -30)}, {}, {}},
       {"Near konto 0", "New"}},
      {"the nearest booking is taken first, then the one of the same payee",
       {statementOf("a", {entry("10.12.2026", -500, "Kiosk"), entry("10.12.2026", -500, "Bäcker")})},
       {{bookingOf("4.12.26", "KIOSK", -5), bookingOf("13.12.26", "B\x8E" "CKER", -5), bookingOf("9.12.26", "KIOSK", -5)},
        {},
        {}},
       {"Near konto 2", "Near konto 1"}},
      {"an exact match is never taken away by a near one",
       {statementOf("a", {entry("2.12.2026", -700, "Post"), entry("1.12.2026", -700, "Kino")})},
       {{bookingOf("1.12.26", "KINO", -7)}, {}, {}},
       {"New", "Exact konto 0"}},
      {"the window: 0 is the same day only",
       {statementOf("a", {entry("7.12.2026", -3000, "Rewe"), entry("7.12.2026", -4000, "Edeka")})},
       {{bookingOf("6.12.26", "X", -30), bookingOf("7.12.26", "Y", -40)}, {}, {}},
       {"New", "Near konto 1"},
       {0, 0}},
      {"eight days off is a booking of its own",
       {statementOf("a", {entry("13.12.2026", -3000, "Rewe")})},
       {{bookingOf("5.12.26", "REWE", -30)}, {}, {}},
       {"New"}},
      {"a planned booking is taken over, before a series is asked",
       {statementOf("a", {entry("3.12.2026", -60000, "Heizoel Mueller")})},
       {{series("1.11.26", "HEIZ\x99L", -600, 2)}, {}, {bookingOf("1.12.26", "HEIZ\x99L", -600), bookingOf("1.1.27", "X", -600)}},
       {"Planned 0"}},
      {"a series' next occurrence, and the one after it in the same run",
       {statementOf("a", {entry("2.12.2026", -50000, "Hausverwaltung"), entry("1.1.2027", -50000, "Hausverwaltung"),
                          entry("3.1.2027", -50000, "Hausverwaltung")})},
       {{series("1.11.26", "MIETE", -500, 2)}, {}, {}},
       {"Occurrence 1.12.26", "Occurrence 1.1.27", "New"}},
      {"an occurrence typed a few days early stands for the entry",
       {statementOf("a", {entry("2.12.2026", -50000, "Hausverwaltung")})},
       {{series("1.11.26", "MIETE", -500, 2), series("29.11.26", "MIETE", -500, 2)}, {}, {}},
       {"Near konto 1"}},
      {"an occurrence of the month already there is no next one to book",
       {statementOf("a", {entry("8.12.2026", -50000, "Hausverwaltung")})},
       {{series("1.11.26", "MIETE", -500, 2), series("20.12.26", "MIETE", -500, 2)}, {}, {}},
       {"New"}},
      {"left out: pending, 0,00, before the lower bound",
       {statementOf("a", {entry("1.12.2026", -100, "A", true), entry("1.12.2026", 0, "B"), entry("30.11.2026", -100, "C"),
                          entry("1.12.2026", -100, "D")})},
       {},
       {"Pending", "Zero", "BeforeFrom", "New"},
       {20261201, 7}},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and also makes sure
  // the clock is released below.
  for (const Case& c : cases) EXPECT_EQ(decide(c.run, c.books, c.rules), c.expected) << c.what;
  releaseClockDate();
}
