// The charts of the books' HTML page as inline SVG: the balance at each month's end as a line,
// posted and with the planned bookings, and each month's income and expenses as paired bars.
// Every label lies inside its figure.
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

// The two lines' samples, with their point marks where the chart draws them, and what the
// planned line holds: the plan of the account, or of `all` the accounts, and what is entered
// but not yet posted.
std::string legend(bool markers, bool all);
