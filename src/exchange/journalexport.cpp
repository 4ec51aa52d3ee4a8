#include "exchange/journalexport.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "exchange/transferpairs.hpp"

namespace {

// Text on one line of the journal, blanks as hledger and ledger both see them: a no-break
// space is a blank to hledger alone. ";" would start a comment.
void appendPlainLine(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      out += ' ';
      ++i;
    } else {
      out += text[i] == '\t' ? ' ' : text[i] == ';' ? ',' : text[i];
    }
  }
}

// A transaction's description: one that opens with "(" would be read as a code, and hledger
// refuses the journal when its ")" is missing; it opens with "[" then, its first ")" a "]".
void appendDescription(std::string& out, std::string_view text) {
  const size_t start = out.size();
  appendPlainLine(out, text);
  const size_t first = out.find_first_not_of(' ', start);
  if (first != std::string::npos && out[first] == '(') {
    out[first] = '[';
    if (const size_t close = out.find(')', first); close != std::string::npos) out[close] = ']';
  }
}

// A comment's text: a word before ":" would be a tag ("RE: 7", ":a:b:"), so every ":" follows
// a blank; square brackets would give ledger a date ("[1.1.99]"), so they are round ones.
void appendComment(std::string& out, std::string_view text, std::string& scratch) {
  scratch.clear();
  appendPlainLine(scratch, text);
  const size_t start = out.size();
  for (const char c : scratch) {
    if (c == ':' && out.size() > start && out.back() != ' ') out += ' ';
    out += c == '[' ? '(' : c == ']' ? ')' : c;
  }
}

// What every transaction needs, made once: the frequencies' names and reused buffers.
struct JournalWriter {
  std::array<std::string, 6> frequencies;   // by code; "ohne" outside 1..5
  std::array<std::string, 6> incomes;       // "Einnahmen:" and the frequency
  std::array<std::string, 6> expenses;      // "Ausgaben:" and the frequency
  std::string text;                         // the transactions not yet put
  std::string utf8;                         // one text of the books in UTF-8
  std::string plain;                        // one comment before its tags are broken
  std::string value;                        // one amount
  const CategoryRules* rules = nullptr;     // present ones: income and expenses by category
  std::vector<std::string> categoryIncomes;   // "Einnahmen:" and the category, by its index
  std::vector<std::string> categoryExpenses;  // "Ausgaben:" and the category
};

size_t frequencyIndex(int frequency) {
  return frequency >= Once && frequency <= Yearly ? static_cast<size_t>(frequency) : 0;
}

void appendPosting(JournalWriter& w, std::string_view account, double amount) {
  w.value.clear();
  appendAmountText(w.value, amount);
  w.text += "    ";
  w.text += account;
  // The amounts in one column where the name leaves room; a long name (28 characters of three
  // bytes each, with "Konten:" and its number) still has its two blanks.
  const size_t used = 4 + account.size() + w.value.size();
  w.text.append(used + 2 <= 60 ? 60 - used : 2, ' ');
  w.text += w.value;
  w.text += '\n';
}

void appendOpening(JournalWriter& w, const ExportedAccount& account, const std::string& journalName) {
  w.text += '\n';
  w.text += account.openingDate;
  w.text += " * ";
  appendDescription(w.text, "Anfangssaldo " + account.name);
  w.text += '\n';
  appendPosting(w, journalName, account.opening);
  appendPosting(w, "Eigenkapital:Anfangssalden", -account.opening);
}

void appendBooking(JournalWriter& w, const ExportedBooking& b, const std::string& journalName,
                   const ExportedBooking* other, const std::string& otherName) {
  const size_t frequency = frequencyIndex(b.booking.frequency);
  w.text += '\n';
  w.text += b.isoDate;
  w.text += b.booking.posted == 1 ? " * " : " ! ";
  w.utf8.clear();
  appendExportText(w.utf8, b.booking.payee);
  appendDescription(w.text, w.utf8);
  w.utf8.clear();
  appendExportText(w.utf8, b.booking.memo);
  if (!w.utf8.empty()) {
    w.text += "  ; ";
    appendComment(w.text, w.utf8, w.plain);
  }
  w.text += "\n    ; H\xC3\xA4ufigkeit: ";
  w.text += w.frequencies[frequency];
  w.text += '\n';
  // The date text as stored, where the journal's date is not its own day.
  if (b.dayMoved) {
    w.text += "    ; Datum: ";
    w.utf8.clear();
    appendExportText(w.utf8, b.booking.date);
    appendComment(w.text, w.utf8, w.plain);
    w.text += '\n';
  }
  if (b.archived) w.text += "    ; Ablage: ja\n";
  if (other) w.text += "    ; \xC3\x9C" "berweisung\n";
  appendPosting(w, journalName, b.booking.amount);
  if (other) appendPosting(w, otherName, other->booking.amount);
  else if (w.rules) {
    const size_t category = categoryOf(*w.rules, b.booking);
    appendPosting(w, b.booking.amount > 0 ? w.categoryIncomes[category] : w.categoryExpenses[category],
                  -b.booking.amount);
  } else appendPosting(w, b.booking.amount > 0 ? w.incomes[frequency] : w.expenses[frequency], -b.booking.amount);
}

}  // namespace

void writeJournal(const std::vector<ExportedAccount>& accounts, std::vector<BookingPlace> places,
                  const BookingAt& bookingAt, const std::string& source, const ExportSink& put,
                  const CategoryRules& rules) {
  std::vector<std::string> names;
  for (const ExportedAccount& account : accounts) names.push_back("Konten:" + account.journalName);
  JournalWriter w;
  for (size_t f = 0; f < w.frequencies.size(); ++f) {
    w.frequencies[f] = frequencyName(static_cast<int>(f));
    w.incomes[f] = "Einnahmen:" + w.frequencies[f];
    w.expenses[f] = "Ausgaben:" + w.frequencies[f];
  }
  if (rules.present) {
    w.rules = &rules;
    for (const std::string& name : rules.names) {
      w.categoryIncomes.push_back("Einnahmen:" + journalAccountName(name));
      w.categoryExpenses.push_back("Ausgaben:" + journalAccountName(name));
    }
  }
  // Put in pieces of some 64 KiB, not transaction by transaction.
  constexpr size_t piece = 1 << 16;
  w.text.reserve(piece + 4096);
  const auto flush = [&](size_t atLeast) {
    if (w.text.size() < atLeast) return;
    put(w.text);
    w.text.clear();
  };

  // Transactions by date; on one date the opening ones first, then the bookings account by
  // account in file order.
  std::vector<size_t> openings(accounts.size());
  for (size_t a = 0; a < accounts.size(); ++a) openings[a] = a;
  std::stable_sort(openings.begin(), openings.end(),
                   [&](size_t a, size_t b) { return accounts[a].openingDate < accounts[b].openingDate; });
  sortByDay(places);

  w.text += "; Talvero: die Konten aus " + source + "\n";
  size_t nextOpening = 0;
  // The first of a transfer's pair is written with its partner; the second is then left out.
  forEachDay(places, bookingAt, [&](size_t first, const TransferDay& day) {
    const std::string& date = day.bookings.front().isoDate;
    for (; nextOpening < openings.size() && accounts[openings[nextOpening]].openingDate <= date; ++nextOpening)
      appendOpening(w, accounts[openings[nextOpening]], names[openings[nextOpening]]);
    const auto nameAt = [&](size_t k) -> const std::string& {
      return names[static_cast<size_t>(places[first + k].account)];
    };
    for (size_t i = 0; i < day.bookings.size(); ++i) {
      if (day.second[i]) continue;
      if (day.partner[i] < 0) {
        appendBooking(w, day.bookings[i], nameAt(i), nullptr, "");
      } else {
        const size_t other = static_cast<size_t>(day.partner[i]);
        appendBooking(w, day.bookings[i], nameAt(i), &day.bookings[other], nameAt(other));
      }
      flush(piece);
    }
  });
  for (; nextOpening < openings.size(); ++nextOpening)
    appendOpening(w, accounts[openings[nextOpening]], names[openings[nextOpening]]);
  flush(1);
}
std::string journalText(const std::vector<ExportedAccount>& accounts, const std::string& source,
                        const CategoryRules& rules) {
  std::string journal;
  writeJournal(
      accounts, placesOf(accounts),
      [&](const BookingPlace& place) {
        return accounts[static_cast<size_t>(place.account)].bookings[static_cast<size_t>(place.position)];
      },
      source, [&](const std::string& text) { journal += text; }, rules);
  return journal;
}
