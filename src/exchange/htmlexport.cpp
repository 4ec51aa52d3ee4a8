/*
 * Condenses the exported bookings into monthly, yearly and per-payee figures and writes them as
 * one HTML page with inline style, SVG charts and tables. writeHtml first has pageFigures read the
 * bookings one by one through the caller's function, and only then starts sending text to the
 * sink, so a failure while reading leaves no half page behind. From there on the charts and tables
 * work on the finished figures alone, each chart being followed by a table of the same values.
 * Names and payees come from the books as plain text and have to pass through htmlText once before
 * they join the markup.
 */
#include "exchange/htmlexport.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "accounts/amounttext.hpp"
#include "reports/selection.hpp"
#include "reports/yearbalance.hpp"
#include "store/records.hpp"

namespace {

// Indexed by month - 1. The umlauts are spelled as UTF-8 bytes, so the output does not depend on
// how the compiler reads the source.
const char* const MonthNames[] = {"Januar", "Februar", "M\xC3\xA4rz", "April",   "Mai",      "Juni",
                                  "Juli",   "August",  "September",   "Oktober", "November", "Dezember"};
const char* const MonthShortNames[] = {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun",
                                       "Jul", "Aug", "Sep",        "Okt", "Nov", "Dez"};

// Months counted from year 0, so that consecutive months are consecutive numbers.
int monthIndex(int monthNumber) { return monthNumber / 100 * 12 + monthNumber % 100 - 1; }
// The inverse of monthIndex: 199512 has index 1995 x 12 + 11 = 23951, and the next index, 23952,
// comes back as 199601, so a loop over indexes crosses the year's end without a special case.
int monthNumberAt(int index) { return index / 12 * 100 + index % 12 + 1; }

// The month part must be 1 to 12, since it picks the array entry: 199503 gives "März 1995".
std::string monthName(int monthNumber) {
  return std::string(MonthNames[monthNumber % 100 - 1]) + " " + std::to_string(monthNumber / 100);
}

// Coordinates for the SVG, to a tenth of a unit. The numeric locale must use a decimal point,
// because a comma separates x from y in a points list.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Balances are sums of doubles and may differ by a tiny rounding rest; compared in whole cents,
// such a rest does not count as a difference.
bool sameCents(double a, double b) { return std::llround(a * 100) == std::llround(b * 100); }

// One line chart: the balance at each month's end, and with the planned bookings.
struct Series {
  std::string title;  // HTML already
  // Completes the ids of the chart's title and of the table, so it has to be unique on the page:
  // "alle" or "konto-" and the account number.
  std::string id;
  // Running balances, not the month's change, one for each entry of Page::months.
  std::vector<double> posted;
  // The posted balance plus all planned bookings up to that month, so it equals `posted` until the
  // first planned one.
  std::vector<double> planned;
};

// The expenses to one payee in the period, over all exported accounts. The sum keeps the bookings'
// minus sign.
struct PayeeSum {
  std::string payee;
  int count = 0;
  double sum = 0;
};

// `months`, `income`, `expenses` and both vectors of each series have the same length and share
// one index. That length is at least 1, which the charts rely on.
struct Page {
  int firstMonth = 0;  // full year x 100 + month
  int lastMonth = 0;
  // Without gaps: a month with no booking has its entry too, so equal distances on the axis are
  // equal times.
  std::vector<int> months;
  std::vector<Series> series;  // all accounts together, then each account
  std::vector<double> income;  // per month
  // Zero or negative; the bar chart turns the sign round, the tables print it as it is.
  std::vector<double> expenses;
  // The year of years[0]; the later entries are numbered on from it.
  int firstYear = 0;
  std::vector<YearBalance> years;
  bool yearsOfAll = true;  // false when an exported account lies above the 20 the balance screen marks
  // At most ten, the largest expense first.
  std::vector<PayeeSum> largest;
};

// Goes over the places twice: first for the range of months, which needs only their dates, then to
// read each booking and add it to its month. The balances are built from these monthly sums
// afterwards, so the order of the bookings within a month does not matter.
Page pageFigures(const std::vector<ExportedAccount>& accounts, const std::vector<BookingPlace>& places,
                 const BookingAt& bookingAt, const ExportOptions& options, const std::string& today) {
  Page page;
  int first = 0;
  int last = 0;
  for (const BookingPlace& place : places) {
    // The date without its day: 19950301 / 100 = 199503.
    const int month = place.date / 100;
    if (first == 0 || month < first) first = month;
    if (month > last) last = month;
  }
  // "1995-03-01" gives 199503. It decides the period only when there is neither a booking nor a
  // chosen month.
  const int todayMonth = today.size() >= 7 ? std::stoi(today.substr(0, 4)) * 100 + std::stoi(today.substr(5, 2)) : 0;
  // A chosen bound wins over the bookings' own range. With bookings from 199503 to 199507 and only
  // toMonth = 199512 set, the page runs from 199503 to 199512, the last five months flat.
  page.firstMonth = options.fromMonth ? options.fromMonth
                    : places.empty()  ? (options.toMonth ? options.toMonth : todayMonth)
                                      : first;
  page.lastMonth = options.toMonth ? options.toMonth : places.empty() ? page.firstMonth : last;
  // A range that ends before it starts shrinks to its first month: 199606 to 199603 becomes 199606
  // alone. Without this the count below would be zero or wrap round as an unsigned number.
  page.lastMonth = std::max(page.lastMonth, page.firstMonth);
  const int start = monthIndex(page.firstMonth);
  // Both ends count: 199511 to 199602 are three index steps and four months.
  const size_t count = static_cast<size_t>(monthIndex(page.lastMonth) - start + 1);
  for (size_t k = 0; k < count; ++k) page.months.push_back(monthNumberAt(start + static_cast<int>(k)));

  // Changes by account and month, posted and planned kept apart, since the posted line must not
  // contain planned bookings.
  std::vector<std::vector<double>> postedIn(accounts.size(), std::vector<double>(count));
  std::vector<std::vector<double>> plannedIn(accounts.size(), std::vector<double>(count));
  page.income.assign(count, 0);
  page.expenses.assign(count, 0);
  std::map<std::string, PayeeSum> payees;
  for (const BookingPlace& place : places) {
    // Tested before the booking is read, so one outside the period costs no read, and before the
    // cast, where a negative index would become a huge one.
    const int k = monthIndex(place.date / 100) - start;
    if (k < 0 || static_cast<size_t>(k) >= count) continue;
    const ExportedBooking b = bookingAt(place);
    // Only a `posted` of exactly 1 counts as posted; any other value goes to the planned sums.
    const double amount = b.booking.amount;
    (b.booking.posted == 1 ? postedIn : plannedIn)[static_cast<size_t>(place.account)][static_cast<size_t>(k)] +=
        amount;
    // Income and expenses take in posted and planned bookings alike, over all accounts. An amount
    // of zero belongs to neither.
    if (amount > 0) page.income[static_cast<size_t>(k)] += amount;
    if (amount < 0) {
      page.expenses[static_cast<size_t>(k)] += amount;
      // The converted text is the key, so payees that differ only in trailing blanks share one
      // sum. Upper and lower case stay apart.
      const std::string payee = exportText(b.booking.payee);
      // The first booking of a payee creates the entry with count and sum at zero.
      PayeeSum& sum = payees[payee];
      sum.payee = payee;
      ++sum.count;
      sum.sum += amount;
    }
  }

  // Starts with a zero for each month; the account loop below adds every account's balances to it.
  Series all{"Alle Konten zusammen", "alle", std::vector<double>(count), std::vector<double>(count)};
  // The vector holds a copy, so the loop adds to page.series[0] and not to `all`. It goes by index
  // because push_back may move the elements and leave a reference dangling.
  page.series.push_back(all);
  for (size_t a = 0; a < accounts.size(); ++a) {
    const ExportedAccount& account = accounts[a];
    // The name is escaped here, once; the charts, captions and headings put the title in
    // unchanged.
    Series line{"Konto " + std::to_string(account.number) + (account.name.empty() ? "" : ": " + htmlText(account.name)),
                "konto-" + std::to_string(account.number),
                {},
                {}};
    // With an opening of 100, March with -30 posted and -20 planned, and April with +50 posted,
    // the posted line is 70, 120 and the planned one 50, 100: a planned booking keeps its effect
    // in all later months.
    double posted = account.opening;
    double planned = 0;
    for (size_t k = 0; k < count; ++k) {
      posted += postedIn[a][k];
      planned += plannedIn[a][k];
      line.posted.push_back(posted);
      line.planned.push_back(posted + planned);
      page.series[0].posted[k] += posted;
      page.series[0].planned[k] += posted + planned;
    }
    page.series.push_back(std::move(line));
  }

  // The year figures take their accounts as flags indexed by account number, with the highest
  // flagged number beside them.
  SelectionFlags flags{};
  int marked = 0;
  for (const ExportedAccount& account : accounts) {
    // A number above SelectionRows gets no flag, as it would lie beyond the rows of the selection.
    // The page then tells the reader that the yearly tables leave such accounts out.
    if (account.number > SelectionRows) {
      page.yearsOfAll = false;
      continue;
    }
    flags[static_cast<size_t>(account.number)] = 1;
    marked = std::max(marked, account.number);
  }
  page.firstYear = page.firstMonth / 100;
  // Gets years, not months: a period from 199511 to 199602 asks for 1995 and 1996. Without a
  // flagged account the list stays empty and the section has no tables.
  if (marked > 0) page.years = computeYearBalances(flags, marked, page.firstYear, page.lastMonth / 100);

  for (const auto& [payee, sum] : payees) page.largest.push_back(sum);
  // Expenses are negative, so ascending order puts the largest first. Sums equal to the cent go by
  // name, which keeps the order the same from run to run whatever the rounding rests.
  std::sort(page.largest.begin(), page.largest.end(), [](const PayeeSum& a, const PayeeSum& b) {
    const long long x = std::llround(a.sum * 100);
    const long long y = std::llround(b.sum * 100);
    return x != y ? x < y : a.payee < b.payee;
  });
  // Cut only after sorting; before it, the map's alphabetical order would decide who stays.
  if (page.largest.size() > 10) page.largest.resize(10);
  return page;
}

// Round steps for an axis from `low` to `high`: about five of 1, 2 or 5 times a power of ten.
struct Axis {
  double low = 0;
  double high = 1;
  double step = 1;
};

// For 0 to 870 the rough step is 174 and its power of ten 100; 1 x 100 is too small, 2 x 100 fits,
// so the step is 200 and the axis runs from 0 to 1000.
Axis axisFor(double low, double high) {
  // A flat line has no range, and the logarithm of zero below would give no usable step. A
  // constant 500 is widened to 450 to 550, a constant 0 to -1 to 1.
  if (high - low < 0.01) {
    const double pad = std::max(1.0, std::fabs(high) * 0.1);
    low -= pad;
    high += pad;
  }
  const double rough = (high - low) / 5;
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  double step = magnitude;
  // The 10 serves rough steps above 5 times the power of ten: 7 gives 10.
  for (const double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * magnitude >= rough) {
      step = factor * magnitude;
      break;
    }
  // Both ends are moved outward to multiples of the step, so the values lie inside and zero, when
  // in range, falls on a grid line.
  return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

// Units of the viewBox; the style sheet scales the drawing to the page's width. The margins around
// the plot hold the labels: the amounts end at x = 94, the months stand at y = 260.
constexpr double ChartWidth = 760;
constexpr double ChartHeight = 280;
constexpr double PlotLeft = 100;
constexpr double PlotRight = 740;
constexpr double PlotTop = 15;
constexpr double PlotBottom = 240;

// SVG counts y downward, hence the subtraction from the bottom edge: on an axis from 0 to 1000,
// 500 lies at 240 - 0.5 x 225 = 127.5. The axis must have high above low, as axisFor returns it.
double yOf(const Axis& axis, double value) {
  return PlotBottom - (value - axis.low) / (axis.high - axis.low) * (PlotBottom - PlotTop);
}

// The grid, the value labels on the left and the month labels below, at most about eight.
std::string axes(const Axis& axis, const std::vector<int>& months, const std::function<double(size_t)>& xOf) {
  // `xOf` comes from the chart, so the month labels stand under the points of a line chart and
  // under the middle of a bar chart's columns.
  std::string svg;
  // Each value is computed from k instead of adding the step again and again, so rounding errors
  // do not pile up. The thousandth of a step keeps the top line when its value comes out slightly
  // too high.
  for (int k = 0; axis.low + k * axis.step <= axis.high + axis.step / 1000; ++k) {
    const double value = axis.low + k * axis.step;
    const std::string y = number(yOf(axis, value));
    // Zero may come out as a tiny rest; it still gets the stronger line, and the label below is
    // made from a true 0.
    const bool zero = std::fabs(value) < axis.step / 1000;
    svg += "<line class=\"gitter\" x1=\"" + number(PlotLeft) + "\" y1=\"" + y + "\" x2=\"" + number(PlotRight) +
           "\" y2=\"" + y + "\" stroke=\"" + (zero ? "#000" : "#bbb") + "\" stroke-width=\"" + (zero ? "1" : "0.5") +
           "\"/>\n<text x=\"" + number(PlotLeft - 6) + "\" y=\"" + number(yOf(axis, value) + 4) +
           "\" text-anchor=\"end\">" + germanAmountText(zero ? 0 : value) + "</text>\n";
  }
  size_t every = 1;
  // Takes the first distance that leaves no more than about eight labels: for 30 months, 3 is too
  // small (24) and 4 fits (32).
  for (const size_t step : {1, 2, 3, 4, 6, 12, 24, 60, 120, 240, 600})
    if (months.size() <= 8 * step) {
      every = step;
      break;
    }
  for (size_t k = 0; k < months.size(); ++k) {
    // Counts from the calendar and not from the period's start: with a distance of 4 the labels
    // are January, May and September, with 12 only Januaries.
    if (static_cast<size_t>(monthIndex(months[k])) % every != 0 && months.size() > 1) continue;
    const std::string x = number(xOf(k));
    svg += "<line x1=\"" + x + "\" y1=\"" + number(PlotBottom) + "\" x2=\"" + x + "\" y2=\"" + number(PlotBottom + 5) +
           "\" stroke=\"#000\"/>\n<text x=\"" + x + "\" y=\"" + number(PlotBottom + 20) + "\" text-anchor=\"middle\">" +
           MonthShortNames[months[k] % 100 - 1] + " " + std::to_string(months[k] / 100) + "</text>\n";
  }
  svg += "<line x1=\"" + number(PlotLeft) + "\" y1=\"" + number(PlotTop) + "\" x2=\"" + number(PlotLeft) + "\" y2=\"" +
         number(PlotBottom) + "\" stroke=\"#000\"/>\n";
  return svg;
}

// Marks on the points where there is room for them.
bool withMarkers(size_t months) { return months <= 60; }

// The month from which the planned line is drawn: the one before the first month whose
// planned balance differs from the posted one; -1 when none does.
int plannedFrom(const Series& series) {
  // Posted 100, 100, 120 and planned 100, 80, 100 differ first at index 1, so the result is 0: the
  // dashed line leaves the posted one at their last common point. A difference in the very first
  // month also gives 0, as there is no earlier point.
  for (size_t k = 0; k < series.posted.size(); ++k)
    if (!sameCents(series.posted[k], series.planned[k])) return std::max(0, static_cast<int>(k) - 1);
  return -1;
}

std::string lineChart(const Series& series, const std::vector<int>& months) {
  // Found before the scale, because planned values may stretch the axis only where their line is
  // drawn.
  const int from = plannedFrom(series);
  // Needs at least one month; pageFigures sees to that.
  double low = series.posted.front();
  double high = low;
  for (size_t k = 0; k < months.size(); ++k) {
    low = std::min(low, series.posted[k]);
    high = std::max(high, series.posted[k]);
    if (from >= 0 && static_cast<int>(k) >= from) {
      low = std::min(low, series.planned[k]);
      high = std::max(high, series.planned[k]);
    }
  }
  const Axis axis = axisFor(low, high);
  const size_t n = months.size();
  // A single month sits in the middle, at 420, since n - 1 would be a division by zero. Three
  // months lie at 100, 420 and 740.
  const auto xOf = [n](size_t k) {
    return n == 1 ? (PlotLeft + PlotRight) / 2 : PlotLeft + (PlotRight - PlotLeft) * static_cast<double>(k) / (n - 1);
  };
  // The title's id carries the series id, because the page holds several of these charts and each
  // label must find its own.
  std::string svg = "<svg class=\"diagramm linien\" viewBox=\"0 0 " + number(ChartWidth) + " " + number(ChartHeight) +
                    "\" role=\"img\" aria-labelledby=\"titel-" + series.id +
                    "\" font-size=\"11\">\n<title id=\"titel-" + series.id + "\">Saldo am Monatsende: " + series.title +
                    "</title>\n";
  svg += axes(axis, months, xOf);
  const bool markers = withMarkers(n);
  // `kind` is both the CSS class and the choice of mark: circles for "gebucht", squares for the
  // rest.
  const auto polyline = [&](const std::vector<double>& values, size_t begin, const char* kind, const char* style) {
    std::string points;
    for (size_t k = begin; k < n; ++k) {
      if (!points.empty()) points += ' ';
      points += number(xOf(k)) + "," + number(yOf(axis, values[k]));
    }
    std::string line =
        std::string("<polyline class=\"") + kind + "\" fill=\"none\" " + style + " points=\"" + points + "\"/>\n";
    // A line with a single point draws nothing, so with one month the mark alone shows the
    // balance.
    if (!markers) return line;
    for (size_t k = begin; k < n; ++k) {
      const double x = xOf(k);
      const double y = yOf(axis, values[k]);
      // Made a string so that the text is compared and not the pointers.
      line += std::string(kind) == "gebucht"
                  ? "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"2.5\" fill=\"#000\"/>\n"
                  : "<rect x=\"" + number(x - 2.5) + "\" y=\"" + number(y - 2.5) +
                        "\" width=\"5\" height=\"5\" fill=\"#fff\" stroke=\"#000\"/>\n";
    }
    return line;
  };
  // The planned line goes first, so that the posted one lies on top where the two run together.
  if (from >= 0)
    svg += polyline(series.planned, static_cast<size_t>(from), "geplant",
                    "stroke=\"#444\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
  svg += polyline(series.posted, 0, "gebucht", "stroke=\"#000\" stroke-width=\"2\"");
  return svg + "</svg>\n";
}

std::string barChart(const Page& page) {
  const size_t n = page.months.size();
  double high = 0;
  // Expenses are turned positive, so both kinds of bar stand upward on one scale.
  for (size_t k = 0; k < n; ++k) high = std::max({high, page.income[k], -page.expenses[k]});
  const Axis axis = axisFor(0, high);
  const double width = (PlotRight - PlotLeft) / static_cast<double>(n);
  // The middle of the month's column, between its two bars.
  const auto xOf = [&](size_t k) { return PlotLeft + width * (static_cast<double>(k) + 0.5); };
  // The hatching defined here is used again by the legend in writeHtml through its id, so renaming
  // it means changing both places.
  std::string svg = "<svg class=\"diagramm balken\" viewBox=\"0 0 " + number(ChartWidth) + " " + number(ChartHeight) +
                    "\" role=\"img\" aria-labelledby=\"titel-monate\" font-size=\"11\">\n"
                    "<title id=\"titel-monate\">Einnahmen und Ausgaben je Monat</title>\n"
                    "<defs><pattern id=\"schraffur\" width=\"5\" height=\"5\" patternUnits=\"userSpaceOnUse\" "
                    "patternTransform=\"rotate(45)\"><rect width=\"5\" height=\"5\" fill=\"#fff\"/>"
                    "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"5\" stroke=\"#000\" stroke-width=\"2\"/></pattern></defs>\n";
  svg += axes(axis, page.months, xOf);
  // Two bars of 40 % and a margin of 10 % on either side fill the column: with 12 months it is
  // 53.3 wide and each bar 21.3.
  const double bar = width * 0.4;
  for (size_t k = 0; k < n; ++k) {
    const double left = PlotLeft + width * static_cast<double>(k) + width * 0.1;
    const double in = yOf(axis, page.income[k]);
    const double out = yOf(axis, -page.expenses[k]);
    svg += "<rect class=\"einnahmen\" x=\"" + number(left) + "\" y=\"" + number(in) + "\" width=\"" + number(bar) +
           "\" height=\"" + number(PlotBottom - in) +
           "\" fill=\"url(#schraffur)\" stroke=\"#000\" stroke-width=\"0.5\"/>\n"
           "<rect class=\"ausgaben\" x=\"" +
           number(left + bar) + "\" y=\"" + number(out) + "\" width=\"" + number(bar) + "\" height=\"" +
           number(PlotBottom - out) + "\" fill=\"#333\"/>\n";
  }
  return svg + "</svg>\n";
}

std::string cell(double amount) { return "<td>" + germanAmountText(amount) + "</td>"; }

// Prints the planned column for all months, also where the chart leaves the dashed line out
// because both balances agree.
std::string seriesTable(const Series& series, const std::vector<int>& months) {
  std::string table = "<table class=\"zahlen\" id=\"saldo-" + series.id +
                      "\">\n<caption>Saldo am Monatsende: " + series.title +
                      "</caption>\n<thead><tr><th scope=\"col\">Monat</th><th scope=\"col\">gebucht</th>"
                      "<th scope=\"col\">mit geplanten Buchungen</th></tr></thead>\n<tbody>\n";
  for (size_t k = 0; k < months.size(); ++k)
    table += "<tr><th scope=\"row\">" + monthName(months[k]) + "</th>" + cell(series.posted[k]) +
             cell(series.planned[k]) + "</tr>\n";
  return table + "</tbody></table>\n";
}

// The two lines' samples, with their point marks where the chart draws them.
std::string legend(bool markers) {
  // Colours, dashes and marks repeat those of lineChart and must be changed together with them.
  // The literal is split before "Endsaldo" because the E would be read as one more digit of the
  // hex escape.
  return std::string(
             "<p class=\"legende\"><svg width=\"40\" height=\"10\" aria-hidden=\"true\"><line x1=\"0\" y1=\"5\" "
             "x2=\"40\" y2=\"5\" stroke=\"#000\" stroke-width=\"2\"/>") +
         (markers ? "<circle cx=\"20\" cy=\"5\" r=\"2.5\"/>" : "") +
         "</svg> gebucht (wie das \xE2\x80\x9E"
         "Endsaldo:\xE2\x80\x9C im Konto) &#160; <svg width=\"40\" height=\"10\" "
         "aria-hidden=\"true\"><line x1=\"0\" y1=\"5\" x2=\"40\" y2=\"5\" stroke=\"#444\" stroke-width=\"1.5\" "
         "stroke-dasharray=\"6 4\"/>" +
         (markers ? "<rect x=\"17.5\" y=\"2.5\" width=\"5\" height=\"5\" fill=\"#fff\" stroke=\"#000\"/>" : "") +
         "</svg> mit den geplanten, noch nicht gebuchten Buchungen</p>\n";
}

// The class names are those written into the markup by the functions here. In print, each section
// of class "seite" starts a new sheet; a section without it follows on the same one.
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
    "div.jahre { display: flex; flex-wrap: wrap; gap: 0 1.5em; }\n"
    "div.jahre table { break-inside: avoid; }\n"
    "@media print {\n"
    "  body { max-width: none; margin: 0; padding: 0; }\n"
    "  section.seite { break-before: page; }\n"
    "  h2, h3 { break-after: avoid; }\n"
    "  tr { break-inside: avoid; }\n"
    "}\n"
    "</style>\n";

// "1995-03-01" becomes "01.03.1995". A text too short to hold a full date is returned unchanged,
// as cutting it up could throw.
std::string isoToGerman(const std::string& iso) {
  if (iso.size() < 10) return iso;
  return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
}

std::string yearTable(int year, const YearBalance& sums) {
  // In the order of the frequencies from Once to Yearly, since the row loop picks the caption by f
  // - Once.
  const char* const captions[] = {"Einmalig", "Monatlich", "\xC2\xBC j\xC3\xA4hrlich", "\xC2\xBD j\xC3\xA4hrlich",
                                  "J\xC3\xA4hrlich"};
  std::string table = "<table class=\"zahlen jahr\" id=\"jahr-" + std::to_string(year) + "\">\n<caption>" +
                      std::to_string(year) + (sums.found == 0 ? " (keine Buchungen)" : "") +
                      "</caption>\n<thead><tr><th scope=\"col\">H\xC3\xA4ufigkeit</th><th scope=\"col\">Einnahmen</th>"
                      "<th scope=\"col\">Ausgaben</th></tr></thead>\n<tbody>\n";
  for (size_t f = Once; f <= Yearly; ++f)
    table += std::string("<tr><th scope=\"row\">") + captions[f - Once] + "</th>" + cell(sums.income[f]) +
             cell(sums.expenses[f]) + "</tr>\n";
  // Totals and balances come ready from the year's figures; they are not added up from the rows
  // above.
  table += "<tr class=\"summe\"><th scope=\"row\">Summe</th>" + cell(sums.incomeTotal) + cell(sums.expenseTotal) +
           "</tr>\n<tr class=\"saldo\"><th scope=\"row\">Anf. Saldo</th><td colspan=\"2\">" +
           germanAmountText(sums.openingSum) +
           "</td></tr>\n<tr class=\"saldo\"><th scope=\"row\">Endsaldo</th>"
           "<td colspan=\"2\">" +
           germanAmountText(sums.endBalance) + "</td></tr>\n</tbody></table>\n";
  return table;
}

}  // namespace

// Quotes are replaced too, so the result fits into attributes as well as text. Working byte by
// byte is right for UTF-8: the bytes of a longer character are all above the ASCII range and
// cannot look like one of these signs.
std::string htmlText(const std::string& text) {
  std::string html;
  // Enough when nothing is replaced; otherwise the string grows by itself.
  html.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\'':
        html += "&#39;";
        break;
      default:
        html += c;
        break;
    }
  }
  return html;
}

// Relies on plainAmountText ending in a point and two decimals: "-1234567.89" leaves the digits
// "1234567", gets points where 6 and 3 digits remain, and becomes "-1.234.567,89".
std::string germanAmountText(double amount) {
  const std::string plain = plainAmountText(amount, 0);  // "-1234567.89"
  const bool negative = plain[0] == '-';
  const std::string digits = plain.substr(negative ? 1 : 0, plain.size() - 3 - (negative ? 1 : 0));
  std::string text = negative ? "-" : "";
  for (size_t k = 0; k < digits.size(); ++k) {
    // The test for k > 0 keeps a number of 3 or 6 digits from starting with a point.
    if (k > 0 && (digits.size() - k) % 3 == 0) text += '.';
    text += digits[k];
  }
  return text + "," + plain.substr(plain.size() - 2);
}

void writeHtml(const std::vector<ExportedAccount>& accounts, const std::vector<BookingPlace>& places,
               const BookingAt& bookingAt, const ExportOptions& options, const std::string& source,
               const std::string& today, const ExportSink& put) {
  const Page page = pageFigures(accounts, places, bookingAt, options, today);
  // Made only of month names and years, so it holds nothing to escape and can go straight into the
  // markup.
  const std::string period = page.firstMonth == page.lastMonth
                                 ? monthName(page.firstMonth)
                                 : monthName(page.firstMonth) + " bis " + monthName(page.lastMonth);
  // "Übersicht" is split after its first letter because the b would otherwise count as a digit of
  // the hex escape.
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Talvero: \xC3\x9C"
      "bersicht " +
      htmlText(period) + "</title>\n" + Style +
      "</head>\n<body>\n"
      "<header>\n<h1>\xC3\x9C"
      "bersicht der Konten</h1>\n<p class=\"angaben\">Zeitraum: " +
      period + "</p>\n<p class=\"angaben\">Konten: ";
  for (size_t a = 0; a < accounts.size(); ++a)
    head += (a ? ", " : "") + std::to_string(accounts[a].number) +
            (accounts[a].name.empty() ? "" : " " + htmlText(accounts[a].name));
  if (accounts.empty()) head += "keine";
  head +=
      "</p>\n<p class=\"angaben\">Mit den abgelegten Buchungen (Ablage), jede in ihrem Monat, wie die Kontenbilanz "
      "sie z\xC3\xA4hlt.</p>\n<p class=\"angaben\">B\xC3\xBC"
      "cher: " +
      htmlText(source) + ", Stand " + isoToGerman(today) + "</p>\n</header>\n";
  // Each section is sent as soon as it is built, so only one section's text is held at a time.
  put(head);

  // All accounts together first, then income and expenses, the years and the largest
  // expenses; each account last, one after the other.
  put("<section id=\"alle\">\n<h2>Saldo am Monatsende: alle Konten zusammen</h2>\n<figure>\n" +
      lineChart(page.series[0], page.months) + "</figure>\n" + legend(withMarkers(page.months.size())) +
      seriesTable(page.series[0], page.months) + "</section>\n");

  std::string bars =
      "<section class=\"seite\" id=\"einnahmen-ausgaben\">\n<h2>Einnahmen und Ausgaben je Monat</h2>\n<figure>\n" +
      barChart(page) +
      "</figure>\n<p class=\"legende\"><svg width=\"14\" height=\"12\" aria-hidden=\"true\"><rect x=\"1\" y=\"1\" "
      "width=\"12\" height=\"10\" fill=\"url(#schraffur)\" stroke=\"#000\"/></svg> Einnahmen (schraffiert, links) "
      "&#160; <svg width=\"14\" height=\"12\" aria-hidden=\"true\"><rect x=\"1\" y=\"1\" width=\"12\" height=\"10\" "
      "fill=\"#333\"/></svg> Ausgaben (dunkel, rechts), jeder Monat mit allen Buchungen, gebucht oder geplant</p>\n"
      "<table class=\"zahlen\" id=\"monate\">\n<caption>Einnahmen und Ausgaben je Monat</caption>\n<thead><tr>"
      "<th scope=\"col\">Monat</th><th scope=\"col\">Einnahmen</th><th scope=\"col\">Ausgaben</th></tr></thead>\n"
      "<tbody>\n";
  for (size_t k = 0; k < page.months.size(); ++k)
    bars += "<tr><th scope=\"row\">" + monthName(page.months[k]) + "</th>" + cell(page.income[k]) +
            cell(page.expenses[k]) + "</tr>\n";
  put(bars + "</tbody></table>\n</section>\n");

  std::string years =
      "<section class=\"seite\" id=\"jahre\">\n<h2>Die Jahre nach H\xC3\xA4ufigkeit</h2>\n<p>Wie die Kontenbilanz: "
      "jede Buchung des Jahres, gebucht oder nicht, mit der Ablage; \xE2\x80\x9E"
      "Anf. Saldo\xE2\x80\x9C "
      "ist der Stand vor dem Jahr, \xE2\x80\x9E"
      "Endsaldo\xE2\x80\x9C der an seinem Ende.";
  if (!page.yearsOfAll)
    years +=
        " Konten \xC3\xBC"
        "ber 20 kann die Kontenbilanz nicht w\xC3\xA4hlen; sie fehlen hier.";
  years += "</p>\n<div class=\"jahre\">\n";
  // The list has no years of its own; its entries are taken as consecutive from firstYear.
  for (size_t k = 0; k < page.years.size(); ++k)
    years += yearTable(page.firstYear + static_cast<int>(k), page.years[k]);
  put(years + "</div>\n</section>\n");

  std::string largest =
      "<section id=\"groesste-ausgaben\">\n<h2>Die gr\xC3\xB6\xC3\x9Ften Ausgaben nach Empf\xC3\xA4nger</h2>\n";
  if (page.largest.empty()) {
    largest += "<p>Keine Ausgaben im Zeitraum.</p>\n";
  } else {
    largest += "<table class=\"zahlen\" id=\"ausgaben\">\n<caption>Die gr\xC3\xB6\xC3\x9Ften Ausgaben " + period +
               "</caption>\n<thead><tr><th scope=\"col\">Empf\xC3\xA4nger</th><th scope=\"col\">Buchungen</th>"
               "<th scope=\"col\">Summe</th></tr></thead>\n<tbody>\n";
    // The payee was kept as plain text for grouping and sorting, so it is escaped only here.
    for (const PayeeSum& payee : page.largest)
      largest += "<tr><th scope=\"row\">" +
                 (payee.payee.empty() ? std::string("(ohne Empf\xC3\xA4nger)") : htmlText(payee.payee)) + "</th><td>" +
                 std::to_string(payee.count) + "</td>" + cell(payee.sum) + "</tr>\n";
    largest += "</tbody></table>\n";
  }
  put(largest + "</section>\n");

  // Starts at 1, as the series of all accounts has already been shown. Without accounts there is
  // no further series and nothing is written.
  for (size_t s = 1; s < page.series.size(); ++s)
    put("<section class=\"seite\" id=\"" + page.series[s].id + "\">\n<h2>Saldo am Monatsende: " + page.series[s].title +
        "</h2>\n<figure>\n" + lineChart(page.series[s], page.months) + "</figure>\n" +
        legend(withMarkers(page.months.size())) + seriesTable(page.series[s], page.months) + "</section>\n");
  put("</body>\n</html>\n");
}
