// The page's section "Ausgaben nach Kategorie", shown when kategorien.txt is present: each
// month's expenses stacked by category, the months' sums by category, each budget against its
// months with those over it marked in words, and the whole years by category.
#pragma once

#include <string>

#include "exchange/categories.hpp"
#include "exchange/htmlfigures.hpp"

// The section's rules for the page's style sheet, added only where the section is.
extern const char* const CategoryStyle;

// The section over `page`'s months from `page.categories` (`rules` present). Expenses stand
// negative as in the page's other tables, budgets positive. Transfers between two accounts of
// the page are left out as the monthly bars leave them out, so each month's sum is that
// month's "Ausgaben" above and each category's is hledger's "Ausgaben:<Kategorie>" over the
// journal. Every table names every category; the chart shows the largest few in their own
// patterns and the rest together.
std::string categorySection(const Page& page, const CategoryRules& rules);
