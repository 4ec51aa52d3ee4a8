// What talvero-kategorien does once its command line is read: the lock, the rules, the data
// check, the bookings read one date at a time with the transfers paired as the journal pairs
// them, and the table or the open payees as text.
#pragma once

#include <string>
#include <vector>

#include "exchange/categorysums.hpp"
#include "exchange/categorytable.hpp"
#include "exchange/exportbooks.hpp"

struct CategoryRequest {
  int year = 0;       // full year; 0: the table of `currentYear`, the open payees of all years
  bool open = false;  // the payees no rule takes instead of the table
  int width = 80;     // the terminal's columns
};

// Adds the bookings at `places` (sorted here by day) to `sums` by category and month, a transfer
// to TransferCategory, and, with `open` given, each booking no rule takes to its payee.
void sortIntoCategories(std::vector<BookingPlace>& places, const BookingAt& bookingAt, const CategoryRules& rules,
                        CategoryMonths& sums, OpenPayees* open);

// Answers the exit code: 0 with the text to print in `text`; 1 with the lines to show in
// `message` (German, UTF-8) when the books are in use or damaged, the rules are refused or a
// file cannot be read. `isoToday` as the export takes it.
int categoryReport(const std::string& dir, const CategoryRequest& request, int currentYear, const std::string& isoToday,
                   std::string& text, std::string& message);
