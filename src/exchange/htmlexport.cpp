/*
 * Turns the figures of the exported accounts into one HTML page and hands it over piece by piece
 * through `put`. writeHtml first has pageFigures gather everything, then closes the books and from
 * there on only formats what `page` holds. Each section is built as a string, with the chart
 * functions supplying the SVG and the helpers here the tables of series and years. The order of
 * the put calls is the order of the page, from the head to the closing tags.
 */
#include "exchange/htmlexport.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "exchange/htmlcategories.hpp"
#include "exchange/htmlcharts.hpp"
#include "exchange/htmlfigures.hpp"
#include "exchange/htmltext.hpp"
#include "reports/yearbalance.hpp"
#include "store/records.hpp"

namespace {

// `posted` and `planned` must hold an entry for every month, as pageFigures fills them. The title
// goes in unescaped because it is HTML already. For the series konto-3 the table gets the id
// saldo-konto-3, which leaves konto-3 itself to the section around it.
std::string seriesTable(const Series& series, const std::vector<int>& months) {
  std::string table = "<table class=\"zahlen\" id=\"saldo-" + series.id +
                      "\">\n<caption>Saldo am Monatsende: " + series.title +
                      "</caption>\n<thead><tr><th scope=\"col\">Monat</th><th scope=\"col\">gebucht</th>"
                      "<th scope=\"col\">mit geplanten Buchungen</th></tr></thead>\n<tbody>\n";
  for (size_t k = 0; k < months.size(); ++k)
    table += "<tr><th scope=\"row\">" + monthText(months[k]) + "</th>" + amountCell(series.posted[k]) +
             amountCell(series.planned[k]) + "</tr>\n";
  return table + "</tbody></table>\n";
}

// Written into the head, so the page needs no second file. A section of class seite starts a new
// sheet in print only; the section of all accounts and that of the largest expenses lack the class
// and follow on.
const char* const Style =
    "<style>\n"
    "@page { size: A4; margin: 15mm 12mm; }\n"
    "body { font-family: \"DejaVu Sans\", \"Liberation Sans\", Arial, sans-serif; color: #000; background: #fff;"
    " max-width: 186mm; margin: 1em auto; padding: 0 1em; font-size: 10.5pt; line-height: 1.35; }\n"
    "h1 { font-size: 17pt; margin: 0 0 .2em; }\n"
    "h2 { font-size: 13pt; border-bottom: 1px solid #000; margin: 1.4em 0 .4em; }\n"
    "h3 { font-size: 11pt; margin: 1em 0 .3em; }\n"
    "p.angaben { margin: .1em 0; }\n"
    "figure { margin: .3em 0; break-inside: avoid; }\n"
    "svg.diagramm { display: block; width: 100%; height: auto; }\n"
    "svg.diagramm text { fill: #000; }\n"
    "p.legende { font-size: 9pt; margin: .2em 0 .6em; }\n"
    "table.zahlen { border-collapse: collapse; font-size: 8.5pt; margin: .3em 0 1em; }\n"
    "table.zahlen caption { text-align: left; font-weight: bold; padding-bottom: .2em; }\n"
    "table.zahlen th, table.zahlen td { border: 1px solid #777; padding: 1px 6px; }\n"
    "table.zahlen th { text-align: left; font-weight: normal; }\n"
    "table.zahlen thead th { font-weight: bold; }\n"
    "table.zahlen td { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }\n"
    "table.zahlen tr.summe th, table.zahlen tr.summe td, table.zahlen tr.saldo th, table.zahlen tr.saldo td"
    " { font-weight: bold; }\n"
    "table.zahlen tr.umbuchungen th, table.zahlen tr.umbuchungen td { font-style: italic; }\n"
    "table.zahlen caption span.hinweis { font-weight: normal; font-size: 8pt; }\n"
    "div.jahre { display: flex; flex-wrap: wrap; gap: 0 1.5em; }\n"
    "div.jahre table { break-inside: avoid; }\n"
    "@media print {\n"
    "  body { max-width: none; margin: 0; padding: 0; }\n"
    "  section.seite { break-before: page; }\n"
    "  h2, h3 { break-after: avoid; }\n"
    "  tr { break-inside: avoid; }\n"
    "}\n"
    "</style>\n";

// 2026-03-09 becomes 09.03.2026. A text shorter than ten characters is returned unchanged, so that
// substr is not asked for parts that are missing.
std::string isoToGerman(const std::string& iso) {
  if (iso.size() < 10) return iso;
  return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
}

// The balance screen shows 0,00 as the balances of a year without bookings; the page carries
// the balance through it, and says so there.
const char* const CarriedNote =
    "Die Kontenbilanz zeigt f\xC3\xBCr ein Jahr ohne Buchungen 0,00 als \xE2\x80\x9E"
    "Anf. Saldo\xE2\x80\x9C und \xE2\x80\x9E"
    "Endsaldo\xE2\x80\x9C; hier l\xC3\xA4uft der Saldo durch das Jahr weiter.";

// `sums.income` and `sums.expenses` are indexed by the frequency itself, the captions by its
// distance from Once, so the captions must stand in the order of the frequency values and cover
// each one from Once to Yearly.
std::string yearTable(int year, const YearBalance& sums, const YearTransfers& transfers) {
  const char* const captions[] = {"Einmalig", "Monatlich", "\xC2\xBC j\xC3\xA4hrlich", "\xC2\xBD j\xC3\xA4hrlich",
                                  "J\xC3\xA4hrlich"};
  std::string table = "<table class=\"zahlen jahr\" id=\"jahr-" + std::to_string(year) + "\">\n<caption>" +
                      std::to_string(year) +
                      (sums.found == 0 ? std::string(" (keine Buchungen)<br><span class=\"hinweis\">") + CarriedNote +
                                             "</span>"
                                       : "") +
                      "</caption>\n<thead><tr><th scope=\"col\">H\xC3\xA4ufigkeit</th><th scope=\"col\">Einnahmen</th>"
                      "<th scope=\"col\">Ausgaben</th></tr></thead>\n<tbody>\n";
  for (size_t f = Once; f <= Yearly; ++f)
    table += std::string("<tr><th scope=\"row\">") + captions[f - Once] + "</th>" + amountCell(sums.income[f]) +
             amountCell(sums.expenses[f]) + "</tr>\n";
  // The transfers are a part of the sums above them and are not taken off: with 500,00 of income,
  // 200,00 of it moved between accounts, the rows read 500,00 and 200,00. Each balance is one
  // figure, so its cell spans both amount columns.
  table += "<tr class=\"summe\"><th scope=\"row\">Summe</th>" + amountCell(sums.incomeTotal) + amountCell(sums.expenseTotal) +
           "</tr>\n<tr class=\"umbuchungen\"><th scope=\"row\">davon Umbuchungen</th>" + amountCell(transfers.income) +
           amountCell(transfers.expenses) + "</tr>\n<tr class=\"saldo\"><th scope=\"row\">Anf. Saldo</th><td colspan=\"2\">" +
           germanAmountText(sums.openingSum) +
           "</td></tr>\n<tr class=\"saldo\"><th scope=\"row\">Endsaldo</th>"
           "<td colspan=\"2\">" +
           germanAmountText(sums.endBalance) + "</td></tr>\n</tbody></table>\n";
  return table;
}

}  // namespace

void writeHtml(const std::vector<ExportedAccount>& accounts, std::vector<BookingPlace> places,
               const BookingAt& bookingAt, ExportFiles& files, const ExportOptions& options,
               const std::string& source, const std::string& today, const ExportSink& put,
               const CategoryRules& rules) {
  // Must run while the books are open: it takes the plans and years from `files.books` and the
  // bookings through `bookingAt`. `places` is given up to it, as it sorts them and they are not
  // needed here again.
  const Page page = pageFigures(accounts, std::move(places), bookingAt, files.books, options, today, rules);
  // The page is made of its figures alone: the books go before its text is.
  closeExportFiles(files);
  // One month shows as "März 2026", several as "Januar 2026 bis März 2026".
  const std::string period = page.firstMonth == page.lastMonth
                                 ? monthText(page.firstMonth)
                                 : monthText(page.firstMonth) + " bis " + monthText(page.lastMonth);
  // The literals break after \x9C because a hex escape takes in every hex digit that follows, and
  // the b and e of the next word would count as such. CategoryStyle is added on the same condition
  // as the category section.
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Talvero: \xC3\x9C"
      "bersicht " +
      htmlText(period) + "</title>\n" + Style + (rules.present ? CategoryStyle : "") +
      "</head>\n<body>\n"
      "<header>\n<h1>\xC3\x9C"
      "bersicht der Konten</h1>\n<p class=\"angaben\">Zeitraum: " +
      period + "</p>\n<p class=\"angaben\">Konten: ";
  // Numbers and names parted by commas, such as "1 Giro, 4": an account without a name shows its
  // number alone. Names come as plain text and are escaped here.
  for (size_t a = 0; a < accounts.size(); ++a)
    head += (a ? ", " : "") + std::to_string(accounts[a].number) +
            (accounts[a].name.empty() ? "" : " " + htmlText(accounts[a].name));
  if (accounts.empty()) head += "keine";
  head +=
      "</p>\n<p class=\"angaben\">Mit den abgelegten Buchungen (Ablage), jede in ihrem Monat, wie die Kontenbilanz "
      "sie z\xC3\xA4hlt.</p>\n<p class=\"angaben\">B\xC3\xBC"
      "cher: " +
      htmlText(source) + ", Stand " + isoToGerman(today) + "</p>\n</header>\n";
  // series[0], the sum of all accounts, exists even without accounts, so the section after the
  // head needs no check.
  put(head);

  // All accounts together first, then income and expenses, the years and the largest
  // expenses; each account last, one after the other.
  put("<section id=\"alle\">\n<h2>Saldo am Monatsende: alle Konten zusammen</h2>\n<figure>\n" +
      lineChart(page.series[0], page.months) + "</figure>\n" + legend(withMarkers(page.months.size()), true) +
      seriesTable(page.series[0], page.months) + "</section>\n");

  // The first sample is filled by reference to the pattern with the id schraffur, which has to be
  // defined in the same page for the hatching to appear.
  std::string bars =
      "<section class=\"seite\" id=\"einnahmen-ausgaben\">\n<h2>Einnahmen und Ausgaben je Monat</h2>\n<figure>\n" +
      barChart(page) +
      "</figure>\n<p class=\"legende\"><svg width=\"14\" height=\"12\" aria-hidden=\"true\"><rect x=\"1\" y=\"1\" "
      "width=\"12\" height=\"10\" fill=\"url(#schraffur)\" stroke=\"#000\"/></svg> Einnahmen (schraffiert, links) "
      "&#160; <svg width=\"14\" height=\"12\" aria-hidden=\"true\"><rect x=\"1\" y=\"1\" width=\"12\" height=\"10\" "
      "fill=\"#333\"/></svg> Ausgaben (dunkel, rechts), jeder Monat mit allen eingetragenen Buchungen, gebucht oder "
      "nicht, ohne den Plan und ohne Umbuchungen zwischen den Konten der Seite, die Geld nur verschieben</p>\n"
      "<table class=\"zahlen\" id=\"monate\">\n<caption>Einnahmen und Ausgaben je Monat</caption>\n<thead><tr>"
      "<th scope=\"col\">Monat</th><th scope=\"col\">Einnahmen</th><th scope=\"col\">Ausgaben</th></tr></thead>\n"
      "<tbody>\n";
  for (size_t k = 0; k < page.months.size(); ++k)
    bars += "<tr><th scope=\"row\">" + monthText(page.months[k]) + "</th>" + amountCell(page.income[k]) +
            amountCell(page.expenses[k]) + "</tr>\n";
  put(bars + "</tbody></table>\n</section>\n");
  // page.categories is filled only with rules present, so the section hangs on the same condition.
  if (rules.present) put(categorySection(page, rules));

  std::string years =
      "<section class=\"seite\" id=\"jahre\">\n<h2>Die Jahre nach H\xC3\xA4ufigkeit</h2>\n<p>Wie die Kontenbilanz: "
      "jede Buchung des Jahres, gebucht oder nicht, mit der Ablage; \xE2\x80\x9E"
      "Anf. Saldo\xE2\x80\x9C "
      "ist der Stand vor dem Jahr, \xE2\x80\x9E"
      "Endsaldo\xE2\x80\x9C der an seinem Ende. \xE2\x80\x9E"
      "davon Umbuchungen\xE2\x80\x9C sagt, wie viel der Summen zwischen zwei Konten der Seite umgebucht wurde; "
      "je Monat und bei den gr\xC3\xB6\xC3\x9Ften Ausgaben z\xC3\xA4hlt das nicht.";
  // False when an account number lies above the limit; such an account is missing from these
  // tables but still counts in the charts and month sums.
  if (!page.yearsOfAll)
    years +=
        " Konten \xC3\xBC"
        "ber 20 kann die Kontenbilanz nicht w\xC3\xA4hlen; sie fehlen hier.";
  years += "</p>\n<div class=\"jahre\">\n";
  // Table k belongs to firstYear + k, so 2024 and k = 2 give 2026; `transfers` has the length of
  // `years`. Without an account that can be marked both are empty and no table is written.
  for (size_t k = 0; k < page.years.size(); ++k)
    years += yearTable(page.firstYear + static_cast<int>(k), page.years[k], page.transfers[k]);
  put(years + "</div>\n</section>\n");

  std::string largest =
      "<section id=\"groesste-ausgaben\">\n<h2>Die gr\xC3\xB6\xC3\x9Ften Ausgaben nach Empf\xC3\xA4nger</h2>\n";
  // Also empty when all the money that went out was moved between the page's accounts, as
  // transfers are left out of this list.
  if (page.largest.empty()) {
    largest += "<p>Keine Ausgaben im Zeitraum.</p>\n";
  } else {
    largest += "<p>Ohne Umbuchungen zwischen den Konten der Seite.</p>\n"
               "<table class=\"zahlen\" id=\"ausgaben\">\n<caption>Die gr\xC3\xB6\xC3\x9Ften Ausgaben " +
               period +
               "</caption>\n<thead><tr><th scope=\"col\">Empf\xC3\xA4nger</th><th scope=\"col\">Buchungen</th>"
               "<th scope=\"col\">Summe</th></tr></thead>\n<tbody>\n";
    // `payee` is plain text here, unlike a series title, and is escaped on the way in; bookings
    // without a payee share one row.
    for (const PayeeSum& payee : page.largest)
      largest += "<tr><th scope=\"row\">" +
                 (payee.payee.empty() ? std::string("(ohne Empf\xC3\xA4nger)") : htmlText(payee.payee)) + "</th><td>" +
                 std::to_string(payee.count) + "</td>" + amountCell(payee.sum) + "</tr>\n";
    largest += "</tbody></table>\n";
  }
  put(largest + "</section>\n");

  // Starts at 1 because series[0] already stands at the top of the page.
  for (size_t s = 1; s < page.series.size(); ++s)
    put("<section class=\"seite\" id=\"" + page.series[s].id + "\">\n<h2>Saldo am Monatsende: " + page.series[s].title +
        "</h2>\n<figure>\n" + lineChart(page.series[s], page.months) + "</figure>\n" +
        legend(withMarkers(page.months.size()), false) + seriesTable(page.series[s], page.months) + "</section>\n");
  put("</body>\n</html>\n");
}
