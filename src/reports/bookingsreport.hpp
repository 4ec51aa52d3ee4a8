// The bookings report "Buchungen": the bookings, planned bookings and archived bookings of
// the marked accounts, all or those of a range of months, to the printer, buchungen.txt or
// the screen. With a range of months an account's section opens at its balance before the
// range and sums to its balance at the range's end; the plan's section opens at the account's
// balance, as the editor shows it, and projects it.
#pragma once

#include <string>

// "MM.JJ" as a month number, full year x 100 + month: the digits before the first "." are the
// month, those after it the year (completed to a full year; none is 0); others are skipped.
int parseMonthYear(const std::string& text);

// Runs with the data directory current; only reads the account files.
void printBookings();
