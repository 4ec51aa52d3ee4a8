#include "exchange/journalexport.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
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

std::string posting(const std::string& account, double amount) {
  std::string line = "    " + account;
  const std::string value = amountText(amount);
  // The amounts in one column where the name leaves room; a long name (28 characters of three
  // bytes each, with "Konten:" and its number) still has its two blanks.
  const size_t used = line.size() + value.size();
  line.append(used + 2 <= 60 ? 60 - used : 2, ' ');
  return line + value + "\n";
}

struct Entry {
  std::string date;
  int order = 0;  // the accounts' and files' order, for one date
  std::string text;
};

// The same booking stored by a transfer in two accounts: same day, texts, frequency and
// posted state, opposite amounts.
using PairKey = std::tuple<std::string, std::string, std::string, int, int, long long>;
PairKey pairKey(const ExportedBooking& b, double sign) {
  return {b.isoDate, b.booking.payee, b.booking.memo, b.booking.frequency, b.booking.posted,
          std::llround(sign * b.booking.amount * 100)};
}

}  // namespace

std::string journalText(const std::vector<ExportedAccount>& accounts, const std::string& source) {
  std::map<int, std::string> names;
  for (const ExportedAccount& account : accounts) names[account.number] = "Konten:" + account.journalName;

  std::vector<Entry> entries;
  int order = 0;
  for (const ExportedAccount& account : accounts) {
    std::string text = account.openingDate + " * " + descriptionText("Anfangssaldo " + account.name) + "\n";
    text += posting(names[account.number], account.opening);
    text += posting("Eigenkapital:Anfangssalden", -account.opening);
    entries.push_back({account.openingDate, order++, text});
  }

  // Transfers: each booking looks for its unmatched counterpart in another account. The first
  // of a pair is written with its partner; the second is then left out.
  std::map<PairKey, std::vector<const ExportedBooking*>> open;
  std::map<const ExportedBooking*, const ExportedBooking*> partner;
  std::set<const ExportedBooking*> secondOfPair;
  for (const ExportedAccount& account : accounts)
    for (const ExportedBooking& b : account.bookings) {
      if (b.booking.amount == 0) continue;
      auto& waiting = open[pairKey(b, -1)];
      const auto other = std::find_if(waiting.begin(), waiting.end(),
                                      [&](const ExportedBooking* candidate) { return candidate->account != b.account; });
      if (other != waiting.end()) {
        partner[*other] = &b;
        secondOfPair.insert(&b);
        waiting.erase(other);
      } else {
        open[pairKey(b, 1)].push_back(&b);
      }
    }

  for (const ExportedAccount& account : accounts)
    for (const ExportedBooking& b : account.bookings) {
      if (secondOfPair.count(&b)) continue;
      std::string text = b.isoDate + (b.booking.posted == 1 ? " * " : " ! ") + descriptionText(exportText(b.booking.payee));
      const std::string memo = exportText(b.booking.memo);
      if (!memo.empty()) text += "  ; " + commentText(memo);
      text += "\n    ; H\xC3\xA4ufigkeit: " + frequencyName(b.booking.frequency) + "\n";
      // The date text as stored, where the journal's date is not its own day.
      if (b.dayMoved) text += "    ; Datum: " + commentText(exportText(b.booking.date)) + "\n";
      if (b.archived) text += "    ; Ablage: ja\n";
      const auto other = partner.find(&b);
      if (other != partner.end()) text += "    ; \xC3\x9C" "berweisung\n";
      text += posting(names[b.account], b.booking.amount);
      if (other != partner.end()) {
        text += posting(names[other->second->account], other->second->booking.amount);
      } else {
        const std::string side = b.booking.amount > 0 ? "Einnahmen:" : "Ausgaben:";
        text += posting(side + frequencyName(b.booking.frequency), -b.booking.amount);
      }
      entries.push_back({b.isoDate, order++, text});
    }

  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return std::tie(a.date, a.order) < std::tie(b.date, b.order); });
  std::string journal = "; Talvero: die Konten aus " + source + "\n";
  for (const Entry& entry : entries) journal += "\n" + entry.text;
  return journal;
}
