#include "exchange/journalexport.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>
#include <tuple>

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

// The same booking stored by a transfer in two accounts: same day, texts, frequency and
// posted state, opposite amounts. The day is the group's, so it is no part of the key.
using PairKey = std::tuple<std::string_view, std::string_view, int, int, long long>;
PairKey pairKey(const ExportedBooking& b, double sign) {
  return {b.booking.payee, b.booking.memo, b.booking.frequency, b.booking.posted,
          std::llround(sign * b.booking.amount * 100)};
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
  else appendPosting(w, b.booking.amount > 0 ? w.incomes[frequency] : w.expenses[frequency], -b.booking.amount);
}

}  // namespace

void writeJournal(const std::vector<ExportedAccount>& accounts, std::vector<BookingPlace> places,
                  const BookingAt& bookingAt, const std::string& source, const ExportSink& put) {
  std::vector<std::string> names;
  for (const ExportedAccount& account : accounts) names.push_back("Konten:" + account.journalName);
  JournalWriter w;
  for (size_t f = 0; f < w.frequencies.size(); ++f) {
    w.frequencies[f] = frequencyName(static_cast<int>(f));
    w.incomes[f] = "Einnahmen:" + w.frequencies[f];
    w.expenses[f] = "Ausgaben:" + w.frequencies[f];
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
  // The places come account by account in their order: then a stable sort by date alone
  // gives that order, and more cheaply.
  const auto placeOrder = [](const BookingPlace& a, const BookingPlace& b) {
    return std::tie(a.account, a.position) < std::tie(b.account, b.position);
  };
  if (std::is_sorted(places.begin(), places.end(), placeOrder))
    std::stable_sort(places.begin(), places.end(),
                     [](const BookingPlace& a, const BookingPlace& b) { return a.date < b.date; });
  else
    std::sort(places.begin(), places.end(), [](const BookingPlace& a, const BookingPlace& b) {
      return std::tie(a.date, a.account, a.position) < std::tie(b.date, b.account, b.position);
    });

  w.text += "; Talvero: die Konten aus " + source + "\n";
  size_t nextOpening = 0;
  std::vector<ExportedBooking> day;
  std::vector<int> partner;  // index in day of the second of a pair, for its first; -1 for none
  std::vector<bool> second;
  std::map<PairKey, std::vector<int>> open;  // its texts are those of the day's bookings
  for (size_t from = 0; from < places.size();) {
    size_t to = from;
    while (to < places.size() && places[to].date == places[from].date) ++to;
    const size_t start = from;
    open.clear();  // before the texts it names go
    day.clear();
    for (size_t k = from; k < to; ++k) day.push_back(bookingAt(places[k]));
    from = to;
    const std::string& date = day.front().isoDate;
    for (; nextOpening < openings.size() && accounts[openings[nextOpening]].openingDate <= date; ++nextOpening)
      appendOpening(w, accounts[openings[nextOpening]], names[openings[nextOpening]]);

    // Transfers: each booking looks for its unmatched counterpart in another account. The
    // first of a pair is written with its partner; the second is then left out. Only the
    // day's unmatched bookings are held.
    partner.assign(day.size(), -1);
    second.assign(day.size(), false);
    for (size_t i = 0; i < day.size(); ++i) {
      const ExportedBooking& b = day[i];
      if (b.booking.amount == 0) continue;
      if (const auto waiting = open.find(pairKey(b, -1)); waiting != open.end()) {
        std::vector<int>& candidates = waiting->second;
        const auto other = std::find_if(candidates.begin(), candidates.end(),
                                        [&](int candidate) { return day[static_cast<size_t>(candidate)].account != b.account; });
        if (other != candidates.end()) {
          partner[static_cast<size_t>(*other)] = static_cast<int>(i);
          second[i] = true;
          candidates.erase(other);
          if (candidates.empty()) open.erase(waiting);
          continue;
        }
      }
      open[pairKey(b, 1)].push_back(static_cast<int>(i));
    }

    for (size_t i = 0; i < day.size(); ++i) {
      if (second[i]) continue;
      const auto nameAt = [&](size_t k) -> const std::string& {
        return names[static_cast<size_t>(places[start + k].account)];
      };
      if (partner[i] < 0) {
        appendBooking(w, day[i], nameAt(i), nullptr, "");
      } else {
        const size_t other = static_cast<size_t>(partner[i]);
        appendBooking(w, day[i], nameAt(i), &day[other], nameAt(other));
      }
      flush(piece);
    }
  }
  for (; nextOpening < openings.size(); ++nextOpening)
    appendOpening(w, accounts[openings[nextOpening]], names[openings[nextOpening]]);
  flush(1);
}
std::string journalText(const std::vector<ExportedAccount>& accounts, const std::string& source) {
  std::string journal;
  writeJournal(
      accounts, placesOf(accounts),
      [&](const BookingPlace& place) {
        return accounts[static_cast<size_t>(place.account)].bookings[static_cast<size_t>(place.position)];
      },
      source, [&](const std::string& text) { journal += text; });
  return journal;
}
