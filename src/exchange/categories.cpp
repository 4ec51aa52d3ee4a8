/*
 * Turns a text of category rules and budgets into a lookup table and gives each booking its
 * category. parseCategoryRules reads the text line by line, gathers category names, folded search
 * texts and budgets, and hands the texts to buildMatcher at the end; readCategoryRules puts the
 * reading of the file before it. categoryOf then runs a booking's payee and memo through the
 * finished table, where the rule standing first in the file wins. Rules are numbered in file
 * order, and the two categories Talvero gives itself close the list of names; the lookups rest on
 * both.
 */
#include "exchange/categories.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>

#include "accounts/amounttext.hpp"
#include "exchange/entrybooking.hpp"
#include "exchange/statement.hpp"
#include "exchange/statementfile.hpp"
#include "platform/cp437.hpp"
#include "platform/printabletext.hpp"
#include "platform/utf8.hpp"
#include "store/accountfiles.hpp"
#include "store/booksnames.hpp"
#include "store/oscalls.hpp"

namespace {

// A booking's text has at most 27 characters: a longer text of a rule would never find one.
constexpr size_t BookingTextLength = 27;

// The folded form both sides are compared in: as the editor upper-cases, and the few small
// letters it leaves that CP437 has capitals for (the import writes those capitals), so "Café"
// typed in the editor and "CAFÉ" from a statement are one text.
constexpr std::array<uint8_t, 256> foldTable() {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = static_cast<uint8_t>(editorCapital(static_cast<char>(c)));
  table[0x82] = 0x90;  // é
  table[0x87] = 0x80;  // ç
  table[0x86] = 0x8F;  // å
  table[0x91] = 0x92;  // æ
  table[0xA4] = 0xA5;  // ñ
  return table;
}
constexpr std::array<uint8_t, 256> Fold = foldTable();

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The loop has no step of its own: it relies on decodeCodePoint to move i past each character it
// reads.
bool validUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    char32_t code = 0;
    if (!decodeCodePoint(text, i, code)) return false;
  }
  return true;
}

// The cast matters where char is signed: without it the bytes of every non-ASCII character would
// be negative and count as control characters.
bool hasControl(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::string quoted(const std::string& text) { return "\xE2\x80\x9E" + text + "\xE2\x80\x9C"; }

// "400", "400,00", "1.200,5": cents; -1 for anything else. Thousands points, if any, stand
// before every group of three digits, one to three digits before the first.
int64_t budgetCents(const std::string& text) {
  const size_t comma = text.find(',');
  const std::string whole = text.substr(0, comma);
  const std::string fraction = comma == std::string::npos ? "" : text.substr(comma + 1);
  const auto allDigits = [](const std::string& part) {
    return part.find_first_not_of("0123456789") == std::string::npos;
  };
  if (whole.empty() || (comma != std::string::npos && (fraction.empty() || fraction.size() > 2)) || !allDigits(fraction))
    return -1;
  std::string digits = whole;
  if (const size_t firstDot = whole.find('.'); firstDot != std::string::npos) {
    // After the first point the rest must be whole groups of a point and three digits: "1.200"
    // leaves 4 characters and passes, "1.20" leaves 3 and is refused.
    if (firstDot == 0 || firstDot > 3 || (whole.size() - firstDot) % 4 != 0) return -1;
    digits = whole.substr(0, firstDot);
    for (size_t at = firstDot; at < whole.size(); at += 4) {
      if (whole[at] != '.') return -1;
      digits += whole.substr(at + 1, 3);
    }
  }
  // Catches what the grouping let through: "1.2.3" has the right length but becomes "12.3", which
  // is not all digits. Eight digits at most also keep std::stoll and the multiplication far from
  // overflowing.
  if (digits.empty() || !allDigits(digits) || digits.size() > 8) return -1;
  // A single decimal counts tens of cents: "1.200,5" gives 1200 * 100 + 5 * 10 = 120050.
  const int64_t cents = std::stoll(digits) * 100 + (fraction.empty() ? 0 : std::stoll(fraction) * (fraction.size() == 1 ? 10 : 1));
  return static_cast<double>(cents) / 100 <= AmountLimit ? cents : -1;
}

// The most transitions the automaton may have (64 MiB of them): some thousands of rules, far
// more than a household writes. A file of more would take memory without end.
constexpr size_t MaxTransitions = size_t{16} << 20;

// The automaton of all rules' texts (Aho and Corasick's), made a full table of transitions, so
// that a booking's category costs one step a byte whatever the number of rules. False when it
// would have more than MaxTransitions.
bool buildMatcher(CategoryRules& rules, const std::vector<std::pair<std::string, int32_t>>& texts) {
  // Class 0 stands for bytes that occur in no rule. Numbering only the bytes in use keeps each
  // state's row short.
  rules.byteClass.assign(256, 0);
  rules.classes = 1;
  for (const auto& [text, line] : texts)
    for (const char c : text) {
      uint8_t& cls = rules.byteClass[static_cast<unsigned char>(c)];
      if (cls == 0) cls = static_cast<uint8_t>(rules.classes++);
    }
  // Every byte is looked up as the fold makes it.
  for (size_t b = 0; b < 256; ++b) rules.byteClass[b] = rules.byteClass[Fold[b]];
  const size_t classes = rules.classes;
  // One row of `classes` slots for each state, state 0 being the root; -1 marks a transition not
  // there yet.
  std::vector<int32_t> trie(classes, -1);
  // Holds the smallest number of a rule whose text ends at the state, not a line number of the
  // file; INT32_MAX means that none does.
  rules.firstLine.assign(1, INT32_MAX);
  for (const auto& [text, line] : texts) {
    int32_t state = 0;
    for (const char c : text) {
      // An index rather than a reference, because the resize below may move the table.
      const size_t slot = static_cast<size_t>(state) * classes + rules.byteClass[static_cast<unsigned char>(c)];
      if (trie[slot] < 0) {
        if (trie.size() + classes > MaxTransitions) return false;
        trie[slot] = static_cast<int32_t>(rules.firstLine.size());
        rules.firstLine.push_back(INT32_MAX);
        trie.resize(trie.size() + classes, -1);
      }
      state = trie[slot];
    }
    // When two rules have the same text, the earlier one keeps it.
    rules.firstLine[static_cast<size_t>(state)] = std::min(rules.firstLine[static_cast<size_t>(state)], line);
  }
  // Breadth first: each state's missing transitions are its longest proper suffix's, and a
  // text ending at that suffix ends here too.
  rules.next = trie;
  std::vector<int32_t> suffix(rules.firstLine.size(), 0);
  std::deque<int32_t> queue;
  // The root has no suffix to fall back on, so its missing transitions stay at the root. The
  // states one byte deep keep the root as their suffix.
  for (size_t c = 0; c < classes; ++c) {
    int32_t& to = rules.next[c];
    if (to < 0) to = 0;
    else queue.push_back(to);
  }
  while (!queue.empty()) {
    const int32_t state = queue.front();
    queue.pop_front();
    const size_t s = static_cast<size_t>(state);
    // The suffix is shorter than the state, so breadth first has already completed it. With "BAHN"
    // in rule 0 and "AUTOBAHN" in rule 1, the state after "AUTOBAHN" takes min(1, 0) = 0.
    rules.firstLine[s] = std::min(rules.firstLine[s], rules.firstLine[static_cast<size_t>(suffix[s])]);
    for (size_t c = 0; c < classes; ++c) {
      int32_t& to = rules.next[s * classes + c];
      const int32_t viaSuffix = rules.next[static_cast<size_t>(suffix[s]) * classes + c];
      if (to < 0) {
        // Afterwards no -1 is left in the table, so categoryOf can follow it without a test.
        to = viaSuffix;
      } else {
        suffix[static_cast<size_t>(to)] = viaSuffix;
        queue.push_back(to);
      }
    }
  }
  return true;
}

}  // namespace

bool parseCategoryRules(const std::string& text, CategoryRules& rules, CategoryRulesFault& fault) {
  rules = CategoryRules{};
  rules.present = true;
  fault = {};
  std::map<std::string, size_t> named;
  std::vector<std::pair<std::string, int32_t>> texts;  // folded CP437, with their rule's number
  struct Budget {
    int line;
    std::string category;
    int64_t cents;
  };
  // Kept until all lines are read, since a budget may stand before the rule that names its
  // category.
  std::vector<Budget> budgets;
  const auto refuse = [&fault](int line, const std::string& why) {
    fault = {line, why};
    return false;
  };
  size_t from = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (int lineNumber = 1; from < text.size(); ++lineNumber) {
    const size_t end = std::min(text.find('\n', from), text.size());
    std::string raw = text.substr(from, end - from);
    from = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Comes before comments are skipped, so a comment line in another encoding is refused too.
    if (!validUtf8(raw)) return refuse(lineNumber, "die Zeile ist kein UTF-8-Text (die Datei bitte in UTF-8 speichern)");
    const std::string line = trimmed(raw);
    if (line.empty() || line[0] == '#') continue;
    // Looks at the trimmed line: tabs at its ends are allowed, one inside it is refused.
    if (hasControl(line)) return refuse(lineNumber, "die Zeile enth\xC3\xA4lt ein Steuerzeichen");
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
      return refuse(lineNumber, quoted(line) +
                                    " ist weder eine Regel (\xE2\x80\x9EKategorie: Text | Text\xE2\x80\x9C) noch ein "
                                    "Budget (\xE2\x80\x9E" "Budget Kategorie: 400,00\xE2\x80\x9C) noch ein Kommentar "
                                    "(\xE2\x80\x9E# \xE2\x80\xA6\xE2\x80\x9C)");
    const std::string head = trimmed(line.substr(0, colon));
    const std::string rest = trimmed(line.substr(colon + 1));
    // The blank after the word decides: "Budgetreise: Hotel" is still a rule.
    if (head.rfind("Budget ", 0) == 0 || head.rfind("Budget\t", 0) == 0 || head == "Budget") {
      const std::string category = trimmed(head.substr(6));
      if (category.empty()) return refuse(lineNumber, "das Budget nennt keine Kategorie");
      const int64_t cents = budgetCents(rest);
      if (cents < 0)
        return refuse(lineNumber, "das Budget " + quoted(rest) + " ist kein Betrag wie 400,00 oder 1.200,00");
      budgets.push_back({lineNumber, category, cents});
      continue;
    }
    if (head.empty()) return refuse(lineNumber, "vor dem Doppelpunkt steht keine Kategorie");
    if (head == TransferCategory || head == UnmatchedCategory)
      return refuse(lineNumber, quoted(head) + " vergibt Talvero selbst; bitte die Kategorie anders nennen");
    if (rest.empty()) return refuse(lineNumber, "nach dem Doppelpunkt steht kein Text");
    // Several lines may name one category: they share its index in names, yet each counts as a
    // rule of its own. The names must agree exactly, capitals included.
    const auto [at, added] = named.emplace(head, rules.names.size());
    if (added) rules.names.push_back(head);
    const int32_t rule = static_cast<int32_t>(rules.lineCategory.size());
    rules.lineCategory.push_back(static_cast<int32_t>(at->second));
    // The <= lets a bar at the very end yield one more, empty alternative, so that "Kino |" is
    // refused; without such a bar, start ends at size + 1.
    for (size_t start = 0; start <= rest.size();) {
      const size_t bar = std::min(rest.find('|', start), rest.size());
      const std::string alternative = trimmed(rest.substr(start, bar - start));
      start = bar + 1;
      if (alternative.empty()) return refuse(lineNumber, "zwischen zwei \xE2\x80\x9E|\xE2\x80\x9C steht kein Text");
      std::string folded = bookingText(alternative);
      for (char& c : folded) c = static_cast<char>(Fold[static_cast<unsigned char>(c)]);
      // Measured after the conversion to CP437, where a character is one byte; in UTF-8 an "é"
      // would count twice.
      if (folded.size() > BookingTextLength)
        return refuse(lineNumber, quoted(alternative) +
                                      " ist l\xC3\xA4nger als die 27 Zeichen eines Empf\xC3\xA4ngers oder Memos und "
                                      "f\xC3\xA4nde keine Buchung");
      texts.emplace_back(folded, rule);
    }
  }
  // Must come last and in this order: unmatchedCategory and transferCategory count back from the
  // end.
  rules.names.push_back(UnmatchedCategory);
  rules.names.push_back(TransferCategory);
  rules.budgets.assign(rules.names.size(), -1);
  for (const Budget& budget : budgets) {
    // The search leaves out the last name, so transfers can have no budget, while bookings without
    // a matching rule can.
    const auto category = std::find(rules.names.begin(), rules.names.end() - 1, budget.category);
    if (category == rules.names.end() - 1)
      return refuse(budget.line, "das Budget gilt " + quoted(budget.category) +
                                     ", aber keine Regel davor oder danach nennt diese Kategorie");
    int64_t& cents = rules.budgets[static_cast<size_t>(category - rules.names.begin())];
    // Unset is -1, so a first budget of 0 also counts as given.
    if (cents >= 0) return refuse(budget.line, quoted(budget.category) + " hat schon ein Budget");
    cents = budget.cents;
  }
  if (!buildMatcher(rules, texts))
    return refuse(0, "die Regeln sind zu viele: ihre Texte halten mehr Zeichen, als Talvero in einer Datei "
                     "kategorien.txt vergleicht (einige tausend Regeln)");
  return true;
}

// A missing file is no fault: the answer is true with rules.present false.
bool readCategoryRules(const std::string& dir, CategoryRules& rules, CategoryRulesFault& fault) {
  rules = CategoryRules{};
  fault = {};
  const std::string path = installPathOf(dir) + CategoriesFileName;
  struct stat status {};
  // Only ENOENT means there are no rules. After another failure the reading goes on, so that an
  // existing file is not silently ignored.
  if (osCalls.stat(path.c_str(), &status) != 0 && errno == ENOENT) return true;
  std::string text;
  try {
    text = fileText(path, path, "Text mit Regeln");
  } catch (const StatementError& error) {
    fault = {0, error.text};
    return false;
  }
  return parseCategoryRules(text, rules, fault);
}

std::string categoryFaultText(const CategoryRulesFault& fault) {
  return fault.line > 0 ? "Zeile " + std::to_string(fault.line) + ": " + fault.text : fault.text;
}

std::string categoryRulesRefusal(const std::string& dir, const CategoryRulesFault& fault) {
  return "Die Kategorien lassen sich nicht bestimmen, es wird nichts ausgegeben:\n" +
         printableText(installPathOf(dir) + CategoriesFileName) + (fault.line > 0 ? ", " : ": ") +
         categoryFaultText(fault) + "\n";
}

// Valid only after a successful parse, which appends the two names counted back from here.
size_t unmatchedCategory(const CategoryRules& rules) { return rules.names.size() - 2; }

size_t transferCategory(const CategoryRules& rules) { return rules.names.size() - 1; }

// A transfer is never matched against the rules, whatever its payee or memo says.
size_t bookingCategory(const CategoryRules& rules, const BookingRecord& booking, bool transfer) {
  return transfer ? transferCategory(rules) : categoryOf(rules, booking);
}

// Answers 0 when there are no rules at all, which then stands for no category.
size_t categoryOf(const CategoryRules& rules, const BookingRecord& booking) {
  if (!rules.present) return 0;
  int32_t first = INT32_MAX;
  const size_t classes = rules.classes;
  const uint8_t* const byteClass = rules.byteClass.data();
  const int32_t* const next = rules.next.data();
  const int32_t* const firstLine = rules.firstLine.data();
  for (const std::string* text : {&booking.payee, &booking.memo}) {
    // Payee and memo each start at the root, so a text cannot match across the end of one and the
    // start of the other.
    size_t state = 0;
    for (const char c : *text) {
      state = static_cast<size_t>(next[state * classes + byteClass[static_cast<unsigned char>(c)]]);
      // The scan goes on after a hit, as an earlier rule may match later. The order in the file
      // decides, not the length: with "BAHN" in rule 0 and "BAHNHOF" in rule 1, the payee
      // "BAHNHOF" gets the category of rule 0.
      first = std::min(first, firstLine[state]);
    }
  }
  return first == INT32_MAX ? unmatchedCategory(rules) : static_cast<size_t>(rules.lineCategory[static_cast<size_t>(first)]);
}
