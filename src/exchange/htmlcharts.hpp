// The charts of the books' HTML page as inline SVG: the balance at each month's end as a line,
// posted and with the planned bookings, each month's income and expenses as paired bars, and
// each month's expenses stacked by category. Every label lies inside its figure.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "exchange/htmlfigures.hpp"

// Marks on the points where there is room for them.
bool withMarkers(size_t months);

// The line chart of one series over `months`.
std::string lineChart(const Series& series, const std::vector<int>& months);
// The bars of income and expenses of each of the page's months.
std::string barChart(const Page& page);

// The patterns of the stacked bars, each its own in black and white: a legend without colour
// still tells them apart.
inline constexpr size_t StackPatterns = 7;

// Each month's bar of `stacks` (stacks[g][k] >= 0: group g in month k), groups from the bottom
// up, group g in pattern g; `names` (HTML) title each piece.
std::string stackedBarChart(const std::vector<int>& months, const std::vector<std::vector<double>>& stacks,
                            const std::vector<std::string>& names);
// The sample of pattern g for the legend.
std::string stackSwatch(size_t g);

// The two lines' samples, with their point marks where the chart draws them, and what the
// planned line holds: the plan of the account, or of `all` the accounts, and what is entered
// but not yet posted.
std::string legend(bool markers, bool all);
