/*
 * Turns the outcome of a statement import into German text: a line for each entry shown and a line
 * for each statement. The statement labels are made first and handed to both, entryLines and
 * summaryLines, which use the same statement index for the statements, labels and decisions. An
 * entry's verdict comes from its decision, which may point into the account, archive or plan lists
 * or at another entry of the run. The balances come from the account as it stands after the run,
 * so a dry run reports the same figures as a real one. Nothing is changed or written here; the
 * callers get strings.
 */
#include "exchange/importreport.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "accounts/amounttext.hpp"
#include "exchange/exportbooks.hpp"
#include "platform/printabletext.hpp"

namespace {

// The date is one decimal number, year first: 20261205 gives 20261205 % 100 = 5, then 12, then
// 2026, so "05.12.2026".
std::string germanDate(DateNumber date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", date % 100, date / 100 % 100, date / 10000);
  return text;
}

std::string counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}


// "5.12.26 REWE -30,00": a booking of the books as a line names it.
std::string bookingLine(const BookingRecord& booking, bool withAmount = true) {
  std::string line = exportText(withoutTrailingBlanks(booking.date)) + " " + exportText(withoutTrailingBlanks(booking.payee));
  if (withAmount) line += " " + groupedAmountText(booking.amount);
  return line;
}

// What became of an entry, as its line says it.
std::string verdictOf(const EntryDecision& decision, const std::vector<Statement>& statements,
                      const std::vector<std::string>& labels, const ReconcileBooks& lists, const ReconcileRules& rules) {
  // The booking index is used unchecked, so this is called only for the fates Near and Planned,
  // which refer to a booking in one of the lists. Any place other than account and archive means
  // the plan.
  const auto met = [&lists, &decision]() -> const BookingRecord& {
    const std::vector<BookingRecord>& list = decision.place == BooksPlace::Account   ? lists.account
                                             : decision.place == BooksPlace::Archive ? lists.archive
                                                                                     : lists.plan;
    return list[static_cast<size_t>(decision.booking)];
  };
  switch (decision.fate) {
    case EntryFate::New: return "neu";
    case EntryFate::Exact: return "schon da";
    case EntryFate::Near:
      return "schon da: " + bookingLine(met()) + (decision.place == BooksPlace::Archive ? " (in der Ablage)" : "");
    case EntryFate::Planned: return "aus der Planung: " + bookingLine(met());
    case EntryFate::Occurrence: return "als Dauerauftrag: " + bookingLine(decision.stored, false);
    // The decision names the repeated entry by statement and entry index, so the labels must be in
    // the order of the statements.
    case EntryFate::Repeated: {
      const std::string& where = statements[decision.statement].entries[decision.entry].where;
      return "schon da (wie " + labels[decision.statement] + (where.empty() ? "" : ", " + where) + ")";
    }
    case EntryFate::Pending: return "von der Bank vorgemerkt, nicht gebucht";
    case EntryFate::Zero: return "0,00, ausgelassen";
    case EntryFate::BeforeFrom: return "vor dem " + germanDate(rules.from) + ", ausgelassen";
  }
  // Reached only by a value outside the cases above; the switch has no default.
  return "";
}

}  // namespace

std::vector<std::string> statementLabels(const std::vector<Statement>& statements) {
  std::vector<std::string> labels;
  std::map<std::string, int> seen;
  for (size_t s = 0; s < statements.size(); ++s) {
    const std::string& file = statements[s].file;
    // Only the neighbours are compared, so the statements of one file must lie next to each other.
    // Files a, a, b give "a (Auszug 1)", "a (Auszug 2)" and plain "b".
    const bool several = (s > 0 && statements[s - 1].file == file) ||
                         (s + 1 < statements.size() && statements[s + 1].file == file);
    const int number = ++seen[file];
    labels.push_back(printableText(file) + (several ? " (Auszug " + std::to_string(number) + ")" : ""));
  }
  return labels;
}

// The bookings and decisions are indexed by statement and then by entry, exactly as the statements
// are; no size is checked.
std::string entryLines(const std::vector<Statement>& statements, const std::vector<std::vector<BookingRecord>>& entryBookings,
                       const std::vector<std::vector<EntryDecision>>& decisions, const std::vector<std::string>& labels,
                       const ReconcileBooks& lists, const ReconcileRules& rules, bool dryRun) {
  std::string lines;
  for (size_t s = 0; s < statements.size(); ++s)
    for (size_t e = 0; e < statements[s].entries.size(); ++e) {
      const EntryDecision& decision = decisions[s][e];
      const bool shown = dryRun || decision.fate == EntryFate::Near || decision.fate == EntryFate::Planned ||
                         decision.fate == EntryFate::Occurrence;
      if (!shown) continue;
      const BookingRecord& booking = entryBookings[s][e];
      const std::string& where = statements[s].entries[e].where;
      lines += labels[s] + (where.empty() ? "" : ", " + printableText(where)) + ": " + booking.date + " | " +
               exportText(booking.payee) + " | " + exportText(booking.memo) + " | " +
               groupedAmountText(booking.amount) +
               (decision.fate == EntryFate::New && booking.posted != 1 ? " (noch nicht gebucht)" : "") + " | " +
               verdictOf(decision, statements, labels, lists, rules) + "\n";
    }
  return lines;
}

std::string summaryLines(const std::vector<Statement>& statements, const std::vector<std::vector<EntryDecision>>& decisions,
                         const std::vector<std::string>& labels, const AccountBooks& books, const AccountAfter& after,
                         const ReconcileRules& rules, bool dryRun) {
  std::string lines;
  for (size_t s = 0; s < statements.size(); ++s) {
    // One slot for each of the nine fates, indexed by the enumerator's value; a further fate needs
    // a larger array.
    size_t count[9] = {};
    for (const EntryDecision& decision : decisions[s]) ++count[static_cast<int>(decision.fate)];
    const auto of = [&count](EntryFate fate) { return count[static_cast<int>(fate)]; };
    std::string line = labels[s] + ": " + counted(statements[s].entries.size(), "Eintrag", "Eintr\xC3\xA4ge") + " gelesen, ";
    if (of(EntryFate::BeforeFrom) > 0)
      line += std::to_string(of(EntryFate::BeforeFrom)) + " vor dem " + germanDate(rules.from) + " ausgelassen, ";
    // Exact, Near and Repeated are counted together as already there; entryLines is where a Near
    // one is told apart.
    line += std::to_string(of(EntryFate::New)) + (dryRun ? " neu, " : " gebucht, ") +
            std::to_string(of(EntryFate::Exact) + of(EntryFate::Near) + of(EntryFate::Repeated)) + " schon da";
    if (of(EntryFate::Planned) > 0) line += ", " + std::to_string(of(EntryFate::Planned)) + " aus der Planung";
    if (of(EntryFate::Occurrence) > 0)
      line += ", " + std::to_string(of(EntryFate::Occurrence)) + " als Dauerauftrag";
    if (of(EntryFate::Pending) > 0) line += ", " + std::to_string(of(EntryFate::Pending)) + " vorgemerkt";
    if (of(EntryFate::Zero) > 0) line += ", " + std::to_string(of(EntryFate::Zero)) + " mit 0,00 ausgelassen";
    const std::optional<CalendarDate>& day = statements[s].closingDate;
    double balance = 0;
    if (day) {
      // Packs the day into the form germanDate takes apart: 5 December 2026 becomes 20261205.
      const DateNumber date = day->year * 10000 + day->month * 100 + day->day;
      balance = balanceOn(books.header, after, books.lists.archive, date);
      line += "; Saldo am " + germanDate(date);
    } else {
      // Without a closing date the balance is taken by statement order instead: the state once
      // statements 0 to s are in.
      balance = balanceAfter(books.header, after, static_cast<int>(s));
      line += "; Endsaldo";
    }
    // The std::string is needed: both choices are character pointers, which cannot be joined to a
    // literal with +.
    line += std::string(dryRun ? " danach" : "") + ": " + groupedAmountText(balance);
    if (const std::optional<int64_t>& closing = statements[s].closingCents) {
      // Compared in whole cents, so that rounding noise in the summed double cannot show as a
      // difference. The deviation is reported without its sign: 10000 against 9750 and 9750
      // against 10000 both give 250 cents.
      const int64_t shown = amountCents(balance);
      // The literal is split after \xBC because the "be" that follows would be read as more hex
      // digits of the escape.
      if (*closing == shown)
        line += "; stimmt mit dem Schlusssaldo " + groupedCentsText(*closing) + " des Auszugs \xC3\xBC" "berein";
      else
        line += "; weicht vom Schlusssaldo " + groupedCentsText(*closing) + " des Auszugs um " +
                groupedCentsText(std::llabs(*closing - shown)) + " ab";
    }
    lines += line + "\n";
  }
  return lines;
}
