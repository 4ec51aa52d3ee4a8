// The books as one page to look at in any browser: the balance at each month's end as a line
// chart per account and for all of them, income and expenses per month as paired bars, each
// year's sums by frequency as the balance screen shows them, the expenses by category where
// kategorien.txt gives rules (htmlcategories.hpp), and the largest expenses by payee; money
// moved between two of the accounts shown is no income and no expense of them together. One
// self-contained HTML file (UTF-8, inline CSS and SVG, no script, nothing fetched),
// in German, printable on A4; every chart's figures also stand in a plain table.
#pragma once

#include <string>
#include <vector>

#include "exchange/categories.hpp"
#include "exchange/exportbooks.hpp"

// `options.archive` is meant to be set: the months then hold the archived bookings as the years
// do. The months shown: those of `options` (full year x 100 + month, inclusive); a bound not
// given is the first or last month with an exported or planned booking, and without any the
// month of `today` (ISO date). `places` may reach before and past those months to whole years,
// which the years' transfers are counted over. The month-end balance is each account's
// `opening` plus its posted bookings up to the month's end, as the editor's "Endsaldo:" and
// the journal sum them; the planned line adds the bookings not yet posted and the account's
// plan (vorlN.dat), each in its month. The bars and the largest expenses count every exported
// booking, posted or not, as the balance screen counts them, but neither half of a transfer
// between two exported accounts (transferpairs.hpp, as the journal pairs them). The years'
// tables are computeYearBalances over the exported accounts (at most the first 20, which the
// balance screen can mark), with a line for the transfers in their sums and, for a year
// without bookings, a note that the balance screen shows its balances as 0,00; they and the
// plans are taken from `files`, the books as the scan read them (which `bookingAt` reads too);
// they are closed once the page's figures are made, before its text is. Without `rules`
// present the page has no categories at all.
void writeHtml(const std::vector<ExportedAccount>& accounts, std::vector<BookingPlace> places,
               const BookingAt& bookingAt, ExportFiles& files, const ExportOptions& options,
               const std::string& source, const std::string& today, const ExportSink& put,
               const CategoryRules& rules = {});
