/*
 * Turns the monthly category sums into the HTML section on expenses: a stacked chart, half-year
 * tables, budget tables and whole-year tables, joined in that order by categorySection. The list
 * of category indexes to show is worked out once there and handed to each builder, so all of them
 * leave out the same category and keep the same order. Amounts are read from page.categories with
 * expensesOf, by category index and by the month slot that slotOf gives. They arrive negative and
 * stay so in the tables; the chart alone turns their sign. The page and the rules are read and not
 * changed.
 */
#include "exchange/htmlcategories.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "accounts/amounttext.hpp"
#include "exchange/categorysums.hpp"
#include "exchange/htmlcharts.hpp"
#include "exchange/htmltext.hpp"

// The header's extern declaration gives this const pointer external linkage; without that include
// it would be local to this source. The classes ueber, hinweis and budgets are the ones
// budgetTables writes, so a renaming has to happen in both places.
const char* const CategoryStyle =
    "<style>\n"
    "table.zahlen tr.ueber th, table.zahlen tr.ueber td { font-weight: bold; }\n"
    "table.zahlen td.hinweis { text-align: left; }\n"
    "div.budgets { display: flex; flex-wrap: wrap; gap: 0 1.5em; }\n"
    "div.budgets table { break-inside: avoid; }\n"
    "</style>\n";

namespace {

// A month over budget, in words and a sign: it must show on paper in black and white.
const char* const OverBudgetMark = "\xE2\x96\xB2 \xC3\xBC"
                                   "ber Budget";

// The slot of a month of the page in the sums, which begin in January of the page's first year.
size_t slotOf(const Page& page, int monthNumber) {
  // The month must not lie before firstMonth: the negative difference would become a huge index.
  // With sums beginning in 202401, month 202503 has slot 14.
  return static_cast<size_t>(monthIndex(monthNumber) - monthIndex(page.categories.firstMonth));
}

// The categories the section shows, in the rules' order: all but the transfers.
std::vector<size_t> shownCategories(const CategoryRules& rules) {
  // Holds indexes into the rules, not names, because the same index selects a category's name, its
  // budget and its sums.
  std::vector<size_t> shown;
  for (size_t c = 0; c < rules.names.size(); ++c)
    if (c != transferCategory(rules)) shown.push_back(c);
  return shown;
}

// The total of one column of monthTables, added up over the same categories as the rows above it,
// so it stays negative like them.
double monthExpenses(const Page& page, const std::vector<size_t>& shown, int monthNumber) {
  double sum = 0;
  for (const size_t c : shown) sum += expensesOf(page.categories, c, slotOf(page, monthNumber));
  return sum;
}

// The chart: the categories with the largest expenses over the months shown in their own
// patterns, the others together in the last one, and its legend.
std::string chart(const Page& page, const CategoryRules& rules, const std::vector<size_t>& shown) {
  // Indexed by category number as in the rules, not by position in shown, so that the sort below
  // can look a total up by the value it is moving. The transfers' entry stays 0.
  std::vector<double> totals(rules.names.size(), 0);
  std::vector<size_t> spent;
  for (const size_t c : shown) {
    for (const int month : page.months) totals[c] += expensesOf(page.categories, c, slotOf(page, month));
    // Only categories with at least a cent of net expenses are drawn. One whose refunds balance or
    // exceed its expenses stays out of the chart but keeps its row in the tables.
    if (amountCents(totals[c]) < 0) spent.push_back(c);
  }
  if (spent.empty()) return "<p>Keine Ausgaben im Zeitraum.</p>\n";
  // Totals are negative, so ascending order puts the largest expense first. The stable sort leaves
  // equal totals in the rules' order.
  std::stable_sort(spent.begin(), spent.end(),
                   [&](size_t a, size_t b) { return amountCents(totals[a]) < amountCents(totals[b]); });
  // The last pattern is given up to the shared group only when there are too many categories. With
  // seven patterns, seven categories each get their own; eight leave six with their own and two
  // sharing the seventh.
  const size_t own = spent.size() <= StackPatterns ? spent.size() : StackPatterns - 1;
  std::vector<std::vector<double>> stacks(own == spent.size() ? own : own + 1,
                                          std::vector<double>(page.months.size(), 0));
  std::vector<std::string> names;
  for (size_t g = 0; g < spent.size(); ++g) {
    // Every category from position own onwards falls into the one group with index own. When all
    // have their own pattern, g never gets that far.
    const size_t group = std::min(g, own);
    for (size_t k = 0; k < page.months.size(); ++k)
      stacks[group][k] -= expensesOf(page.categories, spent[g], slotOf(page, page.months[k]));
    // Escaped here because stackedBarChart puts the names into its markup as they are.
    if (g < own) names.push_back(htmlText(rules.names[spent[g]]));
  }
  // Keeps names as long as stacks, one for each group. The literal is split because the b after
  // the escape would otherwise be read as another hex digit.
  if (own < spent.size()) names.push_back("\xC3\xBC" "brige Kategorien");
  std::string html = "<figure>\n" + stackedBarChart(page.months, stacks, names) +
                     "</figure>\n<p class=\"legende\">Von unten nach oben: ";
  for (size_t g = 0; g < names.size(); ++g) html += (g ? " &#160; " : "") + stackSwatch(g) + " " + names[g];
  html += own < spent.size() ? " (zusammen; jede einzeln in den Tabellen)" : "";
  return html + "</p>\n";
}

// The months by category, half a year a table so that it fits the width of A4.
std::string monthTables(const Page& page, const CategoryRules& rules, const std::vector<size_t>& shown) {
  std::string html;
  for (size_t from = 0; from < page.months.size();) {
    // Starts one past from, so that a January or July opening a table does not end it at once.
    // Months 202503 to 202508 give one table for March to June and one for July and August.
    size_t to = from + 1;
    while (to < page.months.size() && page.months[to] % 100 != 1 && page.months[to] % 100 != 7) ++to;
    const int first = page.months[from];
    const int last = page.months[to - 1];
    // The id is the year and half of the first month, so March 2025 gives kategorien-2025-1 even
    // though January is missing.
    html += "<table class=\"zahlen\" id=\"kategorien-" + std::to_string(first / 100) + "-" +
            (first % 100 <= 6 ? "1" : "2") + "\">\n<caption>Ausgaben nach Kategorie: " + monthText(first) +
            (first == last ? "" : " bis " + monthText(last)) +
            "</caption>\n<thead><tr><th scope=\"col\">Kategorie</th>";
    for (size_t k = from; k < to; ++k) html += "<th scope=\"col\">" + monthText(page.months[k]) + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    for (const size_t c : shown) {
      html += "<tr><th scope=\"row\">" + htmlText(rules.names[c]) + "</th>";
      for (size_t k = from; k < to; ++k) html += amountCell(expensesOf(page.categories, c, slotOf(page, page.months[k])));
      html += "</tr>\n";
    }
    html += "<tr class=\"summe\"><th scope=\"row\">Summe</th>";
    for (size_t k = from; k < to; ++k) html += amountCell(monthExpenses(page, shown, page.months[k]));
    html += "</tr>\n</tbody></table>\n";
    from = to;
  }
  return html;
}

// Each budget against the months shown.
std::string budgetTables(const Page& page, const CategoryRules& rules, const std::vector<size_t>& shown) {
  std::string html;
  for (const size_t c : shown) {
    // A negative budget means the category has none; a budget of 0 still gets its table.
    if (rules.budgets[c] < 0) continue;
    // Budgets are held in whole cents, hence the division by 100. The number in the id is the
    // category's place in the rules counted from 1, so it skips categories without a budget.
    html += "<table class=\"zahlen\" id=\"budget-" + std::to_string(c + 1) + "\">\n<caption>" +
            htmlText(rules.names[c]) + ": Budget " + germanAmountText(static_cast<double>(rules.budgets[c]) / 100) +
            " im Monat</caption>\n<thead><tr><th scope=\"col\">Monat</th><th scope=\"col\">Ausgaben</th>"
            "<th scope=\"col\">vom Budget</th><th scope=\"col\">Hinweis</th></tr></thead>\n<tbody>\n";
    int over = 0;
    for (const int month : page.months) {
      const double spent = expensesOf(page.categories, c, slotOf(page, month));
      // One answer decides the row's class, the written mark and the count below, so the three
      // cannot disagree.
      const bool beyond = overBudget(rules, c, spent);
      over += beyond ? 1 : 0;
      html += std::string(beyond ? "<tr class=\"ueber\">" : "<tr>") + "<th scope=\"row\">" + monthText(month) +
              "</th>" + amountCell(spent) + "<td>" + std::to_string(budgetUse(rules, c, spent)) +
              "&#160;%</td><td class=\"hinweis\">" + (beyond ? OverBudgetMark : "") + "</td></tr>\n";
    }
    html += "<tr class=\"summe\"><th scope=\"row\">\xC3\xBC"
            "ber Budget</th><td colspan=\"3\" class=\"hinweis\">" +
            std::to_string(over) + " von " + std::to_string(page.months.size()) +
            (page.months.size() == 1 ? " Monat" : " Monaten") + "</td></tr>\n</tbody></table>\n";
  }
  // Without any budget the heading and its explanation go too, not just the tables.
  if (html.empty()) return "";
  return "<h3>Budgets je Monat</h3>\n<p>Ein Monat, dessen Ausgaben das Budget \xC3\xBC"
         "bersteigen, ist fett und mit \xE2\x80\x9E" +
         std::string(OverBudgetMark) + "\xE2\x80\x9C markiert.</p>\n<div class=\"budgets\">\n" + html + "</div>\n";
}

// The page's years, each whole as "Die Jahre nach Häufigkeit" counts them.
std::string yearTables(const Page& page, const CategoryRules& rules, const std::vector<size_t>& shown) {
  std::string html =
      "<h3>Die Jahre nach Kategorie</h3>\n<p>Jedes Jahr ganz, mit allen seinen Monaten.</p>\n<div class=\"jahre\">\n";
  // Runs over whole calendar years rather than page.months, so these sums can be larger than those
  // of the chart and the month tables when the page shows only part of a year.
  for (int year = page.firstYear; year <= page.lastMonth / 100; ++year) {
    std::vector<double> sums(rules.names.size(), 0);
    double total = 0;
    for (const size_t c : shown) {
      for (int month = 1; month <= 12; ++month)
        sums[c] += expensesOf(page.categories, c, slotOf(page, year * 100 + month));
      total += sums[c];
    }
    // A total of zero cents gives a dash instead of a division by zero. Both amounts are normally
    // negative, so -30 of -120 is 25 %; a category with net refunds gets a negative share. Each
    // share is rounded by itself, so three equal thirds show 33 % each beside a sum of 100 %.
    const auto share = [&](double part) {
      return amountCents(total) == 0 ? std::string("\xE2\x80\x93")
                                 : std::to_string(std::lround(part / total * 100)) + "&#160;%";
    };
    html += "<table class=\"zahlen\" id=\"kategorien-jahr-" + std::to_string(year) + "\">\n<caption>" +
            std::to_string(year) +
            "</caption>\n<thead><tr><th scope=\"col\">Kategorie</th><th scope=\"col\">Ausgaben</th>"
            "<th scope=\"col\">Anteil</th></tr></thead>\n<tbody>\n";
    for (const size_t c : shown)
      html += "<tr><th scope=\"row\">" + htmlText(rules.names[c]) + "</th>" + amountCell(sums[c]) + "<td>" + share(sums[c]) +
              "</td></tr>\n";
    html += "<tr class=\"summe\"><th scope=\"row\">Summe</th>" + amountCell(total) + "<td>" + share(total) +
            "</td></tr>\n</tbody></table>\n";
  }
  return html + "</div>\n";
}

}  // namespace

// Heading and explanation appear even when nothing was spent: the chart is then replaced by a
// sentence, while the month and year tables still follow.
std::string categorySection(const Page& page, const CategoryRules& rules) {
  const std::vector<size_t> shown = shownCategories(rules);
  return "<section class=\"seite\" id=\"kategorien\">\n<h2>Ausgaben nach Kategorie</h2>\n"
         "<p>Jede Ausgabe steht in der Kategorie der ersten Zeile von kategorien.txt, deren Text im "
         "Empf\xC3\xA4nger oder in der Notiz steht, sonst unter \xE2\x80\x9E"
         "Ohne Kategorie\xE2\x80\x9C. Gez\xC3\xA4hlt wie bei den Einnahmen und Ausgaben je Monat: jede "
         "eingetragene Buchung, gebucht oder nicht, ohne den Plan und ohne Umbuchungen zwischen den Konten der "
         "Seite; die Summe eines Monats ist seine Ausgabe dort.</p>\n" +
         chart(page, rules, shown) + monthTables(page, rules, shown) + budgetTables(page, rules, shown) +
         yearTables(page, rules, shown) + "</section>\n";
}
