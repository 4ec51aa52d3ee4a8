// Today's date as the program sees it: the machine's clock plus a day offset that the
// date entry sets, so that changing "today" never touches the machine's clock.
#pragma once

#include <string>

struct CalendarDate {
  int day = 1;
  int month = 1;
  int year = 2000;  // in full, e.g. 2026
};

// The number of days of `month` (1..12) in the full year `year`.
int daysInMonth(int year, int month);
// Days since 1.1.1970, so that two dates are as many days apart as their numbers; a day past
// its month's end (31.2.) counts on into the next month.
long daysOf(const CalendarDate& date);
// True for the years a two-digit year as the books store it stands for, 1980 to 2079: a date
// of any other year cannot be stored.
constexpr bool inStoredYears(int year) { return year >= 1980 && year <= 2079; }
// True when day, month and year form a real calendar date.
bool isCalendarDate(const CalendarDate& date);

// Today: the clock's date (or the fixed date a test set) moved by the day offset.
CalendarDate today();
// today() as an ISO date, "2026-12-31", as the programs that write for other tools date things.
std::string isoToday();

// Makes `date` today for the rest of the run, as a day offset from the clock.
// Only real calendar dates from 1.1.1980 to 31.12.2079 are taken, the years a two-digit
// year stands for; returns false otherwise and leaves today as it was.
bool setToday(const CalendarDate& date);

// Fixes the clock's date (tests); resets the day offset. Without it the clock is the
// backend's, or the machine's when no backend is set.
void fixClockDate(const CalendarDate& date);
// Back to the backend's clock, with no day offset.
void releaseClockDate();
