// The account closing: for the marked accounts, bookings whose period has run out before a
// month the user names move from kontoN.dat into the archive ablageN.dat, folded into the
// opening balance so the balance stays; old archive records can be deleted on the way.
#pragma once

#include <string>

#include "platform/today.hpp"

// Month numbers are full year x 100 + month, so December 1999 comes before January 2000.

// The month in which a booking's period ends: its date's month advanced by the months of its
// frequency (none for once-only or an unknown frequency).
int periodEnd(const std::string& date, int frequency);

// The month the entry field proposes and the year it belongs to: three months back.
int proposedMonth(const CalendarDate& today);

// The closing limit from the month field's text: the digits typed, as a month of the
// proposal's year, moved back a year at a time until it is not after today's month.
int closingLimit(const std::string& answer, const CalendarDate& today);

// Runs from the main menu with the data directory current.
void closeAccounts();
