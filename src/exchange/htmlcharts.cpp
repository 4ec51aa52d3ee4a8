/*
 * Writes the page's charts as SVG text: balances as lines, income and expenses as paired bars,
 * categories as stacked bars, and the legend pieces beside them. Each chart takes the same path:
 * it finds the range of its values, axisFor rounds that to an axis, plotLeft makes room for the
 * labels, and axes draws grid and labels before the data goes on top. A chart's own xOf places the
 * months and the shared yOf places the values. Nothing is kept between calls. Value vectors must
 * cover every month passed, and titles and names must already be HTML.
 */
#include "exchange/htmlcharts.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "accounts/amounttext.hpp"
#include "exchange/htmltext.hpp"
#include "platform/utf8.hpp"

namespace {

// Looked up with the month number less one.
const char* const MonthShortNames[] = {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun",
                                       "Jul", "Aug", "Sep",        "Okt", "Nov", "Dez"};

// Coordinates with one decimal, a tenth of a unit in a figure 760 wide, which keeps the text
// short. SVG needs a point as decimal sign, so this relies on the C numeric locale.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Compares whole cents, so that the rounding noise of added doubles does not count as a
// difference.
bool sameCents(double a, double b) { return amountCents(a) == amountCents(b); }

// Round steps for an axis from `low` to `high`: about five of 1, 2 or 5 times a power of ten.
struct Axis {
  // Both ends are multiples of the step once axisFor has set them, and low must stay below high
  // because yOf divides by their distance.
  double low = 0;
  double high = 1;
  double step = 1;
};

// For 0 to 1300 a fifth is 260 and its power of ten 100; 100 and 200 are too small, so the step is
// 500 and the axis runs from 0 to 1500.
Axis axisFor(double low, double high) {
  // Values that are all alike leave no range to take a logarithm of, so it is widened by a tenth
  // of the value, at least 1, on both sides. A constant 500 becomes 450 to 550, and with step 20
  // an axis from 440 to 560.
  if (high - low < 0.01) {
    const double pad = std::max(1.0, std::fabs(high) * 0.1);
    low -= pad;
    high += pad;
  }
  const double rough = (high - low) / 5;
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  double step = magnitude;
  // The rough step is between 1 and 10 times the magnitude, so the factor 10 catches what lies
  // above 5.
  for (const double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * magnitude >= rough) {
      step = factor * magnitude;
      break;
    }
  // Rounded outwards at both ends, so no value of the range falls outside the plot.
  return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

constexpr int FontSize = 11;  // of every label, as each chart's font-size
// The widest a label's characters run: 0.7 em each is more than the digits and letters of
// DejaVu Sans, Liberation Sans or Arial take, so a label measured so lies inside its figure.
constexpr double EmPerCharacter = 0.7;
constexpr double EdgeGap = 2;  // between a label and the figure's edge

// Counts characters, not bytes, so an umlaut counts once. The label "Jan 2026" has 8 characters
// and is taken as 61.6 units wide.
double labelWidth(const std::string& utf8) {
  return static_cast<double>(characterCount(utf8)) * EmPerCharacter * FontSize;
}

// Units of the viewBox, not pixels, with y growing downwards: the plot's top is the smaller
// number. The 40 units below PlotBottom hold the ticks and month labels.
constexpr double ChartWidth = 760;
constexpr double ChartHeight = 280;
constexpr double PlotLeft = 100;  // unless a value label needs more room
constexpr double PlotRight = 740;
constexpr double PlotTop = 15;
constexpr double PlotBottom = 240;

// The axis's low end lands on PlotBottom and its high end on PlotTop. On an axis from 0 to 1500
// the value 500 lies at 240 - 225 / 3 = 165.
double yOf(const Axis& axis, double value) {
  return PlotBottom - (value - axis.low) / (axis.high - axis.low) * (PlotBottom - PlotTop);
}

// The values the axis marks, from its low end to its high one.
std::vector<double> axisValues(const Axis& axis) {
  std::vector<double> values;
  // Multiplying by k instead of adding the step repeatedly keeps rounding errors from piling up,
  // and the thousandth of a step keeps the topmost value when it comes out a trifle too large.
  for (int k = 0; axis.low + k * axis.step <= axis.high + axis.step / 1000; ++k)
    values.push_back(axis.low + k * axis.step);
  return values;
}

// A mark that rounding has left just beside zero is labelled as exactly zero.
std::string valueLabel(const Axis& axis, double value) {
  return germanAmountText(std::fabs(value) < axis.step / 1000 ? 0 : value);
}

// The plot's left edge: far enough right for the widest value label beside it.
double plotLeft(const Axis& axis) {
  // The 6 is the gap that axes leaves between label and plot, so the two must change together. A
  // label of 11 characters needs 93 units and the edge stays at 100; one of 12 needs 101 and moves
  // it.
  double widest = 0;
  for (const double value : axisValues(axis)) widest = std::max(widest, labelWidth(valueLabel(axis, value)));
  return std::max(PlotLeft, std::ceil(widest + 6 + EdgeGap));
}

// The grid, the value labels on the left and the month labels below, at most about eight. A
// month's label stays under its tick unless that would cut it at the figure's edge.
std::string axes(const Axis& axis, double left, const std::vector<int>& months,
                 const std::function<double(size_t)>& xOf) {
  std::string svg;
  for (const double value : axisValues(axis)) {
    const std::string y = number(yOf(axis, value));
    // The same tolerance as in valueLabel, so the line drawn black and thicker is the one labelled
    // zero.
    const bool zero = std::fabs(value) < axis.step / 1000;
    svg += "<line class=\"gitter\" x1=\"" + number(left) + "\" y1=\"" + y + "\" x2=\"" + number(PlotRight) +
           "\" y2=\"" + y + "\" stroke=\"" + (zero ? "#000" : "#bbb") + "\" stroke-width=\"" + (zero ? "1" : "0.5") +
           "\"/>\n<text x=\"" + number(left - 6) + "\" y=\"" + number(yOf(axis, value) + 4) +
           "\" text-anchor=\"end\">" + valueLabel(axis, value) + "</text>\n";
  }
  // Takes the first step that leaves about eight labels: 30 months are too many for every third,
  // so every fourth is labelled.
  size_t every = 1;
  for (const size_t step : {1, 2, 3, 4, 6, 12, 24, 60, 120, 240, 600})
    if (months.size() <= 8 * step) {
      every = step;
      break;
    }
  for (size_t k = 0; k < months.size(); ++k) {
    // Goes by the calendar month, not the position in the chart, so with steps up to 12 the same
    // months are labelled in each year wherever the chart begins. A lone month is labelled in any
    // case.
    if (static_cast<size_t>(monthIndex(months[k])) % every != 0 && months.size() > 1) continue;
    const double x = xOf(k);
    const std::string label = std::string(MonthShortNames[months[k] % 100 - 1]) + " " + std::to_string(months[k] / 100);
    const double half = labelWidth(label) / 2;
    // Only the text moves, the tick stays at x. With its tick at 740, "Jan 2026" is half 30.8 wide
    // and gets centred at 727.2, just inside the right edge.
    const double at = std::clamp(x, EdgeGap + half, ChartWidth - EdgeGap - half);
    svg += "<line x1=\"" + number(x) + "\" y1=\"" + number(PlotBottom) + "\" x2=\"" + number(x) + "\" y2=\"" +
           number(PlotBottom + 5) + "\" stroke=\"#000\"/>\n<text x=\"" + number(at) + "\" y=\"" +
           number(PlotBottom + 20) + "\" text-anchor=\"middle\">" + label + "</text>\n";
  }
  svg += "<line x1=\"" + number(left) + "\" y1=\"" + number(PlotTop) + "\" x2=\"" + number(left) + "\" y2=\"" +
         number(PlotBottom) + "\" stroke=\"#000\"/>\n";
  return svg;
}

// A chart's svg element and its title (HTML already), which names it to a screen reader.
std::string chartOpening(const std::string& kind, const std::string& id, const std::string& title) {
  // The id must be unique on the page, since aria-labelledby finds the title by it. The title goes
  // in unescaped.
  return "<svg class=\"diagramm " + kind + "\" viewBox=\"0 0 " + number(ChartWidth) + " " + number(ChartHeight) +
         "\" role=\"img\" aria-labelledby=\"titel-" + id + "\" font-size=\"" + std::to_string(FontSize) +
         "\">\n<title id=\"titel-" + id + "\">" + title + "</title>\n";
}

// The month from which the planned line is drawn: the one before the first month whose
// planned balance differs from the posted one; -1 when none does.
int plannedFrom(const Series& series) {
  // Starting a month early lets the dashed line leave the solid one at a point they share. If
  // month 5 is the first to differ the result is 4; if it is month 0 there is none before it and
  // the result is 0.
  for (size_t k = 0; k < series.posted.size(); ++k)
    if (!sameCents(series.posted[k], series.planned[k])) return std::max(0, static_cast<int>(k) - 1);
  return -1;
}

}  // namespace

// At 60 months the points lie about 10 units apart, twice a marker's width. The legend has to be
// given the same answer for its samples to match the lines.
bool withMarkers(size_t months) { return months <= 60; }

// Needs at least one month, and posted and planned balances for each.
std::string lineChart(const Series& series, const std::vector<int>& months) {
  const int from = plannedFrom(series);
  // Starts from the first balance rather than from 0, so the axis need not include zero and small
  // changes of a large balance remain visible.
  double low = series.posted.front();
  double high = low;
  for (size_t k = 0; k < months.size(); ++k) {
    low = std::min(low, series.posted[k]);
    high = std::max(high, series.posted[k]);
    // Planned balances widen the axis only where their line is drawn.
    if (from >= 0 && static_cast<int>(k) >= from) {
      low = std::min(low, series.planned[k]);
      high = std::max(high, series.planned[k]);
    }
  }
  const Axis axis = axisFor(low, high);
  const double left = plotLeft(axis);
  const size_t n = months.size();
  // A single month sits in the middle, which also avoids dividing by n - 1 = 0. Otherwise the
  // first month lies on the left edge and the last on the right one.
  const auto xOf = [n, left](size_t k) {
    return n == 1 ? (left + PlotRight) / 2 : left + (PlotRight - left) * static_cast<double>(k) / (n - 1);
  };
  std::string svg = chartOpening("linien", series.id, "Saldo am Monatsende: " + series.title);
  svg += axes(axis, left, months, xOf);
  const bool markers = withMarkers(n);
  // Draws one line from month begin to the end, followed by its markers so that they lie on top of
  // it.
  const auto polyline = [&](const std::vector<double>& values, size_t begin, const char* kind, const char* style) {
    std::string points;
    for (size_t k = begin; k < n; ++k) {
      if (!points.empty()) points += ' ';
      points += number(xOf(k)) + "," + number(yOf(axis, values[k]));
    }
    std::string line =
        std::string("<polyline class=\"") + kind + "\" fill=\"none\" " + style + " points=\"" + points + "\"/>\n";
    if (!markers) return line;
    for (size_t k = begin; k < n; ++k) {
      const double x = xOf(k);
      const double y = yOf(axis, values[k]);
      // The kind is the CSS class and also picks the marker: filled dots for posted, open squares
      // for anything else, which can be told apart without colour.
      line += std::string(kind) == "gebucht"
                  ? "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"2.5\" fill=\"#000\"/>\n"
                  : "<rect x=\"" + number(x - 2.5) + "\" y=\"" + number(y - 2.5) +
                        "\" width=\"5\" height=\"5\" fill=\"#fff\" stroke=\"#000\"/>\n";
    }
    return line;
  };
  // Drawn first, so that the solid posted line covers the dashed one where both run together.
  if (from >= 0)
    svg += polyline(series.planned, static_cast<size_t>(from), "geplant",
                    "stroke=\"#444\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
  svg += polyline(series.posted, 0, "gebucht", "stroke=\"#000\" stroke-width=\"2\"");
  return svg + "</svg>\n";
}

std::string barChart(const Page& page) {
  const size_t n = page.months.size();
  double high = 0;
  // Expenses are stored negative and are turned positive here and below, so both bars of a month
  // rise from the bottom on one scale.
  for (size_t k = 0; k < n; ++k) high = std::max({high, page.income[k], -page.expenses[k]});
  const Axis axis = axisFor(0, high);
  const double left = plotLeft(axis);
  const double width = (PlotRight - left) / static_cast<double>(n);
  // The middle of the month's strip, where the two bars meet and the label belongs.
  const auto xOf = [&](size_t k) { return left + width * (static_cast<double>(k) + 0.5); };
  std::string svg = chartOpening("balken", "monate", "Einnahmen und Ausgaben je Monat") +
                    "<defs><pattern id=\"schraffur\" width=\"5\" height=\"5\" patternUnits=\"userSpaceOnUse\" "
                    "patternTransform=\"rotate(45)\"><rect width=\"5\" height=\"5\" fill=\"#fff\"/>"
                    "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"5\" stroke=\"#000\" stroke-width=\"2\"/></pattern></defs>\n";
  svg += axes(axis, left, page.months, xOf);
  // Each strip is a tenth margin, two bars of four tenths and another tenth margin. With 12 months
  // and the left edge at 100 a strip is 53.3 wide and a bar 21.3.
  const double bar = width * 0.4;
  for (size_t k = 0; k < n; ++k) {
    const double x = left + width * static_cast<double>(k) + width * 0.1;
    // An SVG rectangle is placed by its upper edge, so the bar's top is worked out first and its
    // height is what remains down to PlotBottom.
    const double in = yOf(axis, page.income[k]);
    const double out = yOf(axis, -page.expenses[k]);
    svg += "<rect class=\"einnahmen\" x=\"" + number(x) + "\" y=\"" + number(in) + "\" width=\"" + number(bar) +
           "\" height=\"" + number(PlotBottom - in) +
           "\" fill=\"url(#schraffur)\" stroke=\"#000\" stroke-width=\"0.5\"/>\n"
           "<rect class=\"ausgaben\" x=\"" +
           number(x + bar) + "\" y=\"" + number(out) + "\" width=\"" + number(bar) + "\" height=\"" +
           number(PlotBottom - out) + "\" fill=\"#333\"/>\n";
  }
  return svg + "</svg>\n";
}

namespace {

// Dark, hatched, dotted, lined, crossed, hatched the other way, white: apart on paper in black
// and white, the white one outlined by each piece's edge.
const char* const StackPatternShapes[StackPatterns] = {
    "<rect width=\"6\" height=\"6\" fill=\"#333\"/>",
    "<rect width=\"6\" height=\"6\" fill=\"#fff\"/><path d=\"M0,6 L6,0 M-1,1 L1,-1 M5,7 L7,5\" "
    "stroke=\"#000\" stroke-width=\"1.4\"/>",
    "<rect width=\"6\" height=\"6\" fill=\"#fff\"/><circle cx=\"3\" cy=\"3\" r=\"1.3\" fill=\"#000\"/>",
    "<rect width=\"6\" height=\"6\" fill=\"#fff\"/><path d=\"M0,3 L6,3\" stroke=\"#000\" stroke-width=\"1.4\"/>",
    "<rect width=\"6\" height=\"6\" fill=\"#fff\"/><path d=\"M0,3 L6,3 M3,0 L3,6\" stroke=\"#000\" "
    "stroke-width=\"1\"/>",
    "<rect width=\"6\" height=\"6\" fill=\"#bbb\"/><path d=\"M0,0 L6,6 M-1,5 L1,7 M5,-1 L7,1\" "
    "stroke=\"#000\" stroke-width=\"1\"/>",
    "<rect width=\"6\" height=\"6\" fill=\"#fff\"/>",
};

// The remainder makes a group past the last pattern use one again instead of naming an id that is
// not defined.
std::string patternFill(size_t g) { return "url(#muster-" + std::to_string(g % StackPatterns) + ")"; }

}  // namespace

// Expects positive amounts as stacks[group][month], at least one month, and one name for each
// group.
std::string stackedBarChart(const std::vector<int>& months, const std::vector<std::vector<double>>& stacks,
                            const std::vector<std::string>& names) {
  const size_t n = months.size();
  double high = 0;
  for (size_t k = 0; k < n; ++k) {
    double total = 0;
    for (const std::vector<double>& group : stacks) total += group[k];
    high = std::max(high, total);
  }
  const Axis axis = axisFor(0, high);
  const double left = plotLeft(axis);
  const double width = (PlotRight - left) / static_cast<double>(n);
  const auto xOf = [&](size_t k) { return left + width * (static_cast<double>(k) + 0.5); };
  // The patterns are defined inside this chart, under the ids that patternFill refers to.
  std::string svg = chartOpening("kategorien", "kategorien", "Ausgaben nach Kategorie je Monat") + "<defs>";
  for (size_t g = 0; g < StackPatterns; ++g)
    svg += "<pattern id=\"muster-" + std::to_string(g) +
           "\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">" + StackPatternShapes[g] + "</pattern>";
  svg += "</defs>\n" + axes(axis, left, months, xOf);
  // Seven tenths of the strip, with 0.15 left free on either side.
  const double bar = width * 0.7;
  for (size_t k = 0; k < n; ++k) {
    const double x = left + width * static_cast<double>(k) + width * 0.15;
    double below = 0;
    for (size_t g = 0; g < stacks.size(); ++g) {
      // A rectangle cannot have a negative height, so a piece of zero or less is left out and the
      // next one starts where the last ended.
      if (amountCents(stacks[g][k]) <= 0) continue;
      // Taken before the piece is added, and the top after it, so neighbours share an edge: 300
      // and then 200 are drawn from 0 to 300 and from 300 to 500.
      const double bottom = yOf(axis, below);
      below += stacks[g][k];
      const double top = yOf(axis, below);
      // The tooltip turns the amount negative again, to read as it does in the tables.
      svg += "<rect class=\"kategorie\" x=\"" + number(x) + "\" y=\"" + number(top) + "\" width=\"" + number(bar) +
             "\" height=\"" + number(bottom - top) + "\" fill=\"" + patternFill(g) +
             "\" stroke=\"#000\" stroke-width=\"0.5\"><title>" + names[g] + ": " +
             germanAmountText(-stacks[g][k]) + "</title></rect>\n";
    }
  }
  return svg + "</svg>\n";
}

// Borrows its fill by id from the patterns that stackedBarChart defines, so it needs that chart on
// the same page.
std::string stackSwatch(size_t g) {
  return "<svg width=\"14\" height=\"12\" aria-hidden=\"true\"><rect x=\"1\" y=\"1\" width=\"12\" height=\"10\" "
         "fill=\"" +
         patternFill(g) + "\" stroke=\"#000\"/></svg>";
}

// The sample lines repeat the strokes and marker shapes of lineChart and must be changed along
// with them. The flag all only chooses between the wording for several accounts and for one.
std::string legend(bool markers, bool all) {
  return std::string(
             "<p class=\"legende\"><svg width=\"40\" height=\"10\" aria-hidden=\"true\"><line x1=\"0\" y1=\"5\" "
             "x2=\"40\" y2=\"5\" stroke=\"#000\" stroke-width=\"2\"/>") +
         (markers ? "<circle cx=\"20\" cy=\"5\" r=\"2.5\"/>" : "") +
         "</svg> gebucht (wie das \xE2\x80\x9E"
         "Endsaldo:\xE2\x80\x9C im Konto) &#160; <svg width=\"40\" height=\"10\" "
         "aria-hidden=\"true\"><line x1=\"0\" y1=\"5\" x2=\"40\" y2=\"5\" stroke=\"#444\" stroke-width=\"1.5\" "
         "stroke-dasharray=\"6 4\"/>" +
         (markers ? "<rect x=\"17.5\" y=\"2.5\" width=\"5\" height=\"5\" fill=\"#fff\" stroke=\"#000\"/>" : "") +
         "</svg> mit geplanten Buchungen: was im Plan " + (all ? "der Konten" : "des Kontos") +
         " steht (\xE2\x80\x9EPlanung\xE2\x80\x9C) und was schon eingetragen, aber noch nicht gebucht ist, etwa "
         "mit einem Datum nach heute</p>\n";
}
