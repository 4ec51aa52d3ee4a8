// The balance screen "Bilanz": income and expenses per year and frequency for the marked
// accounts, paged from year to year, with a window of the totals over all years.
#pragma once

// Runs with the data directory current; only reads files.
void showBalances();
