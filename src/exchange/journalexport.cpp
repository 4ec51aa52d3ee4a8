#include "exchange/journalexport.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "accounts/amounttext.hpp"

namespace {

// Text on one line of the journal, blanks as hledger and ledger both see them: a no-break
// space is a blank to hledger alone. ";" would start a comment.
std::string plainLine(const std::string& text) {
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      line += ' ';
      ++i;
    } else {
      line += text[i] == '\t' ? ' ' : text[i] == ';' ? ',' : text[i];
    }
  }
  return line;
}

// A transaction's description: one that opens with "(" would be read as a code, and hledger
// refuses the journal when its ")" is missing; it opens with "[" then, its first ")" a "]".
std::string descriptionText(const std::string& text) {
  std::string line = plainLine(text);
  const size_t first = line.find_first_not_of(' ');
  if (first != std::string::npos && line[first] == '(') {
    line[first] = '[';
    if (const size_t close = line.find(')', first); close != std::string::npos) line[close] = ']';
  }
  return line;
}

// A comment's text: a word before ":" would be a tag ("RE: 7", ":a:b:"), so every ":" follows
// a blank; square brackets would give ledger a date ("[1.1.99]"), so they are round ones.
std::string commentText(const std::string& text) {
  std::string line;
  for (const char c : plainLine(text)) {
    if (c == ':' && !line.empty() && line.back() != ' ') line += ' ';
    line += c == '[' ? '(' : c == ']' ? ')' : c;
  }
  return line;
}

std::string amountText(double amount) { return plainAmountText(amount, 0); }

void appendPosting(std::string& text, const std::string& account, double amount) {
  const size_t start = text.size();
  text += "    ";
  text += account;
  const std::string value = amountText(amount);
  // The amounts in one column where the name leaves room; a long name (28 characters of three
  // bytes each, with "Konten:" and its number) still has its two blanks.
  const size_t used = text.size() - start + value.size();
  text.append(used + 2 <= 60 ? 60 - used : 2, ' ');
  text += value;
  text += '\n';
}

// The same booking stored by a transfer in two accounts: same day, texts, frequency and
// posted state, opposite amounts. The day is the group's, so it is no part of the key.
using PairKey = std::tuple<std::string, std::string, int, int, long long>;
PairKey pairKey(const ExportedBooking& b, double sign) {
  return {b.booking.payee, b.booking.memo, b.booking.frequency, b.booking.posted,
          std::llround(sign * b.booking.amount * 100)};
}

std::string openingTransaction(const ExportedAccount& account, const std::string& journalName) {
  std::string text = "\n" + account.openingDate + " * " + descriptionText("Anfangssaldo " + account.name) + "\n";
  appendPosting(text, journalName, account.opening);
  appendPosting(text, "Eigenkapital:Anfangssalden", -account.opening);
  return text;
}

std::string bookingTransaction(const ExportedBooking& b, const std::string& journalName, const ExportedBooking* other,
                               const std::string& otherName) {
  std::string text = "\n" + b.isoDate + (b.booking.posted == 1 ? " * " : " ! ") + descriptionText(exportText(b.booking.payee));
  const std::string memo = exportText(b.booking.memo);
  if (!memo.empty()) text += "  ; " + commentText(memo);
  text += "\n    ; H\xC3\xA4ufigkeit: " + frequencyName(b.booking.frequency) + "\n";
  // The date text as stored, where the journal's date is not its own day.
  if (b.dayMoved) text += "    ; Datum: " + commentText(exportText(b.booking.date)) + "\n";
  if (b.archived) text += "    ; Ablage: ja\n";
  if (other) text += "    ; \xC3\x9C" "berweisung\n";
  appendPosting(text, journalName, b.booking.amount);
  if (other) {
    appendPosting(text, otherName, other->booking.amount);
  } else {
    const std::string side = b.booking.amount > 0 ? "Einnahmen:" : "Ausgaben:";
    appendPosting(text, side + frequencyName(b.booking.frequency), -b.booking.amount);
  }
  return text;
}

}  // namespace

void writeJournal(const std::vector<ExportedAccount>& accounts, std::vector<BookingPlace> places,
                  const BookingAt& bookingAt, const std::string& source, const ExportSink& put) {
  std::vector<std::string> names;
  for (const ExportedAccount& account : accounts) names.push_back("Konten:" + account.journalName);

  // Transactions by date; on one date the opening ones first, then the bookings account by
  // account in file order.
  std::vector<size_t> openings(accounts.size());
  for (size_t a = 0; a < accounts.size(); ++a) openings[a] = a;
  std::stable_sort(openings.begin(), openings.end(),
                   [&](size_t a, size_t b) { return accounts[a].openingDate < accounts[b].openingDate; });
  std::sort(places.begin(), places.end(), [](const BookingPlace& a, const BookingPlace& b) {
    return std::tie(a.date, a.account, a.position) < std::tie(b.date, b.account, b.position);
  });

  put("; Talvero: die Konten aus " + source + "\n");
  size_t nextOpening = 0;
  std::vector<ExportedBooking> day;
  std::vector<int> partner;  // index in day of the second of a pair, for its first; -1 for none
  std::vector<bool> second;
  std::map<PairKey, std::vector<int>> open;
  for (size_t from = 0; from < places.size();) {
    size_t to = from;
    while (to < places.size() && places[to].date == places[from].date) ++to;
    const size_t start = from;
    day.clear();
    for (size_t k = from; k < to; ++k) day.push_back(bookingAt(places[k]));
    from = to;
    const std::string& date = day.front().isoDate;
    for (; nextOpening < openings.size() && accounts[openings[nextOpening]].openingDate <= date; ++nextOpening)
      put(openingTransaction(accounts[openings[nextOpening]], names[openings[nextOpening]]));

    // Transfers: each booking looks for its unmatched counterpart in another account. The
    // first of a pair is written with its partner; the second is then left out. Only the
    // day's unmatched bookings are held.
    partner.assign(day.size(), -1);
    second.assign(day.size(), false);
    open.clear();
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
      const auto nameAt = [&](size_t k) { return names[static_cast<size_t>(places[start + k].account)]; };
      if (partner[i] < 0) {
        put(bookingTransaction(day[i], nameAt(i), nullptr, ""));
      } else {
        const size_t other = static_cast<size_t>(partner[i]);
        put(bookingTransaction(day[i], nameAt(i), &day[other], nameAt(other)));
      }
    }
  }
  for (; nextOpening < openings.size(); ++nextOpening)
    put(openingTransaction(accounts[openings[nextOpening]], names[openings[nextOpening]]));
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
