/*
 * Turns finished sums into the German texts shown on the terminal. For the table, sectionsOf first
 * makes every cell as a string, categoryTableText measures them to choose the widths and the
 * number of blocks, and appendBlock prints the same sections once for each range of columns. For
 * the open payees, addOpenPayee gathers bookings by payee, largestFirst puts them in order and
 * openPayeesText lays them out. Widths are counted in characters, not bytes, because the texts are
 * UTF-8.
 */
#include "exchange/categorytable.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "accounts/amounttext.hpp"
#include "exchange/exportbooks.hpp"
#include "exchange/htmltext.hpp"
#include "platform/utf8.hpp"

namespace {

constexpr size_t YearColumns = 13;  // the twelve months, then the year
const char* const ColumnNames[YearColumns] = {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun", "Jul",
                                              "Aug", "Sep", "Okt", "Nov", "Dez", "Jahr"};
// A category's name is the user's: a very long one is cut rather than push the months away.
constexpr size_t LongestLabel = 24;
constexpr const char* Nothing = "-";
constexpr const char* OverMark = "!";

// Columns on the terminal: a character each, which the texts of the books and rules are.
size_t widthOf(const std::string& text) { return characterCount(text); }

// At most `width` columns, a cut one ending in "…".
std::string fitted(const std::string& text, size_t width) {
  if (widthOf(text) <= width) return text;
  size_t i = 0;
  // One column is kept for the "…": of a width of 24 the text fills 23. Moving on by whole code
  // points keeps the cut from splitting a UTF-8 sequence.
  for (size_t taken = 0; taken + 1 < width && i < text.size(); ++taken) {
    char32_t code = 0;
    decodeCodePoint(text, i, code);
  }
  return text.substr(0, i) + "\xE2\x80\xA6";
}

// `text` as lines of at most `width` characters, broken at blanks (a word longer than a line
// stands alone), each ended.
void appendWrapped(std::string& out, const std::string& text, size_t width) {
  std::string line;
  size_t from = 0;
  while (from < text.size()) {
    // For the last word find answers npos; held to the text's size it puts `from` past the end,
    // which ends the loop.
    const size_t blank = std::min(text.find(' ', from), text.size());
    const std::string word = text.substr(from, blank - from);
    from = blank + 1;
    // The 1 is the blank that would join the word to the line.
    if (!line.empty() && widthOf(line) + 1 + widthOf(word) > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  // The last line is still waiting here; an empty text gives one empty line.
  out += line + "\n";
}

// The width is tested before the subtraction, which would wrap around for a text wider than the
// column.
std::string padLeft(const std::string& text, size_t width) {
  const size_t has = widthOf(text);
  return has >= width ? text : std::string(width - has, ' ') + text;
}

std::string padRight(const std::string& text, size_t width) {
  const size_t has = widthOf(text);
  return has >= width ? text : text + std::string(width - has, ' ');
}

// Decided in cents, so that the tiny remainder adding doubles can leave does not show up as an
// amount.
bool zeroCents(double amount) { return amountCents(amount) == 0; }

// An amount cell: "-" for nothing, so the figures that are there stand out.
std::string amountCell(double amount) { return zeroCents(amount) ? Nothing : germanAmountText(amount); }

// "78 % " and "104 %!": the percent signs one under the other, the months over marked.
std::string useCell(int percent, bool over) { return std::to_string(percent) + " %" + (over ? OverMark : " "); }

// appendBlock reads the cells by column number without a check, so every row needs its full count;
// amountRow reaches it only when given twelve months.
struct Row {
  std::string label;
  std::vector<std::string> cells;  // YearColumns of them
  bool total = false;              // a line of dashes above it
};

// An empty heading leaves out the whole line of column names.
struct Section {
  std::string heading;  // beside the column names
  std::vector<Row> rows;
};

double yearOf(const std::vector<double>& months) {
  double sum = 0;
  for (const double month : months) sum += month;
  return sum;
}

// A row of amounts, the year's sum last.
Row amountRow(const std::string& label, const std::vector<double>& months, bool total = false) {
  Row row{label, {}, total};
  for (const double month : months) row.cells.push_back(amountCell(month));
  row.cells.push_back(amountCell(yearOf(months)));
  return row;
}

// Builds income, expenses with their budget lines, and the rest. `budgets` is only ever set to
// true and `unused` only added to, so the caller starts with false and an empty list; they decide
// which notes follow the table.
std::vector<Section> sectionsOf(const CategoryRules& rules, const CategoryMonths& sums, bool& budgets,
                                std::vector<std::string>& unused) {
  const size_t months = sums.months;
  const size_t transfer = transferCategory(rules);
  Section income{"Einnahmen", {}};
  Section expenses{"Ausgaben", {}};
  std::vector<double> incomeTotal(months, 0);
  std::vector<double> expensesTotal(months, 0);
  // TransferCategory is the last of the names, so stopping before it keeps transfers out of both
  // totals, while UnmatchedCategory still counts.
  for (size_t c = 0; c < transfer; ++c) {
    std::vector<double> in(months);
    std::vector<double> out(months);
    bool any = false;
    bool spent = false;
    for (size_t k = 0; k < months; ++k) {
      in[k] = incomeOf(sums, c, k);
      // Expenses are stored as zero or negative and shown as positive figures. Income is not set
      // off against them: a category with 300,00 spent and 50,00 paid back gets a row in both
      // sections.
      out[k] = -expensesOf(sums, c, k);
      incomeTotal[k] += in[k];
      expensesTotal[k] += out[k];
      any = any || bookingsOf(sums, c, k) > 0;
      spent = spent || !zeroCents(out[k]);
    }
    // UnmatchedCategory is left out of this list: that it has no bookings only means the rules
    // took them all.
    if (!any && c != unmatchedCategory(rules)) unused.push_back(rules.names[c]);
    if (std::any_of(in.begin(), in.end(), [](double m) { return !zeroCents(m); }))
      income.rows.push_back(amountRow(rules.names[c], in));
    const int64_t budget = rules.budgets[c];
    // A budget alone is enough for a row, so that its budget line always has the expenses above
    // it.
    if (spent || budget >= 0) expenses.rows.push_back(amountRow(rules.names[c], out));
    if (budget < 0) continue;
    budgets = true;
    Row use{"  Budget " + germanAmountText(static_cast<double>(budget) / 100), {}, false};
    for (size_t k = 0; k < months; ++k) {
      // Read from the sums again because `out` has the sign turned, and budgetUse expects zero or
      // negative.
      const double spentInMonth = expensesOf(sums, c, k);
      use.cells.push_back(useCell(budgetUse(rules, c, spentInMonth), overBudget(rules, c, spentInMonth)));
    }
    // The year against twelve monthly budgets.
    const double spentInYear = -yearOf(out);
    // With a budget of 400,00 and 450,00 spent in a single month, that month shows "112 %!" but
    // the year 4500000 / 480000, "9 % ".
    use.cells.push_back(useCell(budgetUse(rules, c, spentInYear, 12), overBudget(rules, c, spentInYear, 12)));
    expenses.rows.push_back(use);
  }
  // Added even when no category has a row, so both sections always end in a sum.
  income.rows.push_back(amountRow("Summe", incomeTotal, true));
  expenses.rows.push_back(amountRow("Summe", expensesTotal, true));

  // What is left of the income, and what only moved between the accounts.
  Section rest{"", {}};
  std::vector<double> left(months);
  std::vector<double> moved(months);
  for (size_t k = 0; k < months; ++k) {
    left[k] = incomeTotal[k] - expensesTotal[k];
    // Only the receiving half: a transfer of 200,00 is also booked as -200,00 in the other
    // account, and counting both would double it.
    moved[k] = incomeOf(sums, transfer, k);
  }
  rest.rows.push_back(amountRow("Einnahmen - Ausgaben", left));
  rest.rows.push_back(amountRow(TransferCategory, moved));
  return {income, expenses, rest};
}

// Prints the columns from `from` up to but not including `to`. Every section and label is
// repeated, so each block can be read by itself.
void appendBlock(std::string& out, const std::vector<Section>& sections, size_t from, size_t to, size_t labelWidth,
                 size_t cellWidth) {
  // Headings, dashes and amounts all go through this one layout, which keeps them under each
  // other.
  const auto line = [&](const std::string& label, const auto& cellAt) {
    std::string text = padRight(label, labelWidth);
    for (size_t k = from; k < to; ++k) text += " " + padLeft(cellAt(k), cellWidth);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out += text + "\n";
  };
  for (const Section& section : sections) {
    out += "\n";
    if (!section.heading.empty()) line(section.heading, [](size_t k) { return std::string(ColumnNames[k]); });
    for (const Row& row : section.rows) {
      if (row.total) line("", [&](size_t) { return std::string(cellWidth, '-'); });
      // Only labels are cut; cellWidth is at least that of the widest cell.
      line(fitted(row.label, labelWidth), [&](size_t k) { return row.cells[k]; });
    }
  }
}

}  // namespace

void addOpenPayee(OpenPayees& payees, const BookingRecord& booking) {
  std::string payee = exportText(booking.payee);
  OpenPayee& open = payees[payee];
  // The count is zero only for an entry just made. The text is moved away after the lookup, which
  // needed it as the key.
  if (open.count == 0) open.payee = std::move(payee);
  open.sum += booking.amount;
  ++open.count;
}

std::vector<OpenPayee> largestFirst(const OpenPayees& payees) {
  std::vector<OpenPayee> list;
  list.reserve(payees.size());
  for (const auto& [payee, open] : payees) list.push_back(open);
  // The map hands the payees over by name, and only a stable sort keeps that order among those
  // equal in sum and count.
  std::stable_sort(list.begin(), list.end(), [](const OpenPayee& a, const OpenPayee& b) {
    // Whole cents without their sign: -300,00 comes before 250,00, and differences below a cent do
    // not decide the order.
    const int64_t aCents = std::llabs(amountCents(a.sum));
    const int64_t bCents = std::llabs(amountCents(b.sum));
    if (aCents != bCents) return aCents > bCents;
    return a.count > b.count;
  });
  return list;
}

std::string categoryTableText(const CategoryRules& rules, const CategoryMonths& sums, int width) {
  const int year = sums.firstMonth / 100;
  bool budgets = false;
  std::vector<std::string> unused;
  const std::vector<Section> sections = sectionsOf(rules, sums, budgets, unused);

  size_t labelWidth = 0;
  size_t cellWidth = 6;
  // One width for all blocks, measured over the whole table, so that the columns of different
  // blocks line up.
  for (const Section& section : sections) {
    labelWidth = std::max(labelWidth, widthOf(section.heading));
    for (const Row& row : section.rows) {
      labelWidth = std::max(labelWidth, widthOf(row.label));
      for (const std::string& cell : row.cells) cellWidth = std::max(cellWidth, widthOf(cell));
    }
  }
  labelWidth = std::min(labelWidth, LongestLabel);
  // As many columns side by side as fit, at least one; blocks of about equal size.
  const size_t room = static_cast<size_t>(std::max(width, 1));
  // Each column takes its cell and the blank before it: at 80 columns, with labels of 24 and cells
  // of 8, 56 / 9 = 6 fit. The comparison with labelWidth keeps the unsigned subtraction from
  // wrapping around.
  const size_t fit = room > labelWidth ? std::max<size_t>((room - labelWidth) / (cellWidth + 1), 1) : 1;
  const size_t blocks = (YearColumns + fit - 1) / fit;
  // Rounded up, but never above `fit`: 13 columns with 6 fitting need 3 blocks of up to 5, printed
  // as 5, 5 and 3 instead of 6, 6 and 1.
  const size_t perBlock = (YearColumns + blocks - 1) / blocks;

  std::string out = "Kategorien " + std::to_string(year) + "\n";
  for (size_t from = 0; from < YearColumns; from += perBlock)
    appendBlock(out, sections, from, std::min(from + perBlock, YearColumns), labelWidth, cellWidth);
  out += "\n";
  appendWrapped(out, "Umbuchung: was zwischen zwei Konten hin und her ging, weder Einnahme noch Ausgabe.", room);
  if (budgets)
    appendWrapped(out,
                  "Budget: die Ausgaben des Monats gegen das Budget in Prozent; \xE2\x80\x9E!\xE2\x80\x9C hei\xC3\x9Ft "
                  "\xC3\xBC" "ber dem Budget, in der Spalte Jahr gegen zw\xC3\xB6lf Monatsbudgets.",
                  room);
  if (!unused.empty()) {
    // Joined into one text first, so that appendWrapped can break the list to the terminal's
    // width.
    std::string names;
    for (const std::string& name : unused) names += (names.empty() ? "" : ", ") + name;
    appendWrapped(out, "Ohne Buchungen " + std::to_string(year) + ": " + names + ".", room);
  }
  return out;
}

// Expects the payees as largestFirst orders them, since the rule suggested at the end is made from
// the first one.
std::string openPayeesText(const std::vector<OpenPayee>& payees, const std::string& scope, bool rulesPresent,
                           const std::string& rulesPath) {
  std::string out;
  // Without rules every booking but a transfer is open: none open means none there.
  if (!rulesPresent && payees.empty())
    return "Es gibt keine Regeln (" + rulesPath + " fehlt) und keine Buchungen (" + scope +
           ") au\xC3\x9F" "er Umbuchungen.\n";
  if (!rulesPresent)
    out += "Es gibt keine Regeln (" + rulesPath + " fehlt): jede Buchung ist \xE2\x80\x9E" + UnmatchedCategory +
           "\xE2\x80\x9C, au\xC3\x9F" "er den Umbuchungen.\n\n";
  int bookings = 0;
  for (const OpenPayee& open : payees) bookings += open.count;
  // Reached only with a rules file; without one an empty list has already been answered above.
  if (payees.empty()) {
    out += "Jede Buchung (" + scope + ") hat eine Kategorie.\n";
    return out;
  }
  out += std::string(UnmatchedCategory) + ", " + scope + ": " + std::to_string(payees.size()) + " Empf\xC3\xA4nger, " +
         std::to_string(bookings) + (bookings == 1 ? " Buchung" : " Buchungen") + "\n\n";
  size_t sumWidth = widthOf("Summe");
  for (const OpenPayee& open : payees) sumWidth = std::max(sumWidth, widthOf(germanAmountText(open.sum)));
  // The total has at least as many digits as any single count, so it alone sets the width beside
  // the heading.
  const size_t countWidth = std::max<size_t>(widthOf("Anzahl"), std::to_string(bookings).size());
  out += padLeft("Summe", sumWidth) + "  " + padLeft("Anzahl", countWidth) + "  Empf\xC3\xA4nger\n";
  for (const OpenPayee& open : payees)
    out += padLeft(germanAmountText(open.sum), sumWidth) + "  " + padLeft(std::to_string(open.count), countWidth) +
           "  " + (open.payee.empty() ? std::string("(ohne Empf\xC3\xA4nger)") : open.payee) + "\n";
  // The first line to write, for the largest: a payee with a "|" would be two texts in it.
  const std::string& first = payees.front().payee;
  // An empty payee gives no suggestion either, as there is no text to write into a rule.
  if (!first.empty() && first.find('|') == std::string::npos)
    out += "\nEine Zeile wie \xE2\x80\x9EKategorie: " + first + "\xE2\x80\x9C in " + rulesPath +
           " gibt diesen Buchungen eine Kategorie.\n";
  return out;
}

// The sample is there to be copied, so it has to keep to the form parseCategoryRules reads; its
// budget line names a category that one of its rules names too.
std::string noRulesText(const std::string& rulesPath) {
  return "Es gibt noch keine Kategorien: " + rulesPath +
         " fehlt.\n"
         "Diese Textdatei neben tv.ini ordnet jeder Buchung eine Kategorie zu, zum Beispiel:\n"
         "\n"
         "    # Kategorie: Texte aus Empf\xC3\xA4nger oder Memo, durch | getrennt\n"
         "    Lebensmittel: REWE | EDEKA | ALDI\n"
         "    Wohnen: MIETE | STADTWERKE\n"
         "    Budget Lebensmittel: 400,00\n"
         "\n"
         "Die erste Zeile, deren Text im Empf\xC3\xA4nger oder Memo vorkommt, gilt; Gro\xC3\x9F- und "
         "Kleinschreibung z\xC3\xA4hlt nicht.\n"
         "talvero-kategorien --open zeigt die Empf\xC3\xA4nger, die noch keine Regel erfasst.\n";
}
