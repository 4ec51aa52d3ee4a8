// Date texts (dd.mm.yy as stored) turned into comparable numbers, and today's date as text.
// Two-digit years: yy < 80 is 20yy, 80..99 is 19yy, 100 and more stand for themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

using DateNumber = int32_t;  // full year x 10000 + month x 100 + day

// A part of a date text as a decimal integer: leading blanks, an optional sign, at least one
// digit and nothing after; anything else, or a value beyond 32 bits, is no number.
std::optional<int32_t> readInteger(const std::string& part);

// The full year of a year number as typed: 0..79 -> 2000.., 80..99 -> 1980.., others as they are.
int fullYear(int year);

// Full year x 10000 + month x 100 + day; each part is read on its own, an unreadable part is 0.
DateNumber dateTextToNumber(const std::string& text);

// The number by which dates are ordered: like dateTextToNumber, but a day or month part that
// holds anything other than digits makes the whole number 0.
DateNumber comparableDateNumber(const std::string& text);

// True when the text names a day 1..31 and a month 1..12 with a year: digits, dot, digits, dot,
// digits, blanks allowed around the whole. A day past its month's end (31.2.26, which a monthly
// series from the 31st makes) still names one; 1.13.26, 0.5.26, letters or an empty text do not.
bool namesMonthAndDay(const std::string& text);

// A typed date as the date fields take it: two dots among the first eight characters, where
// the comparisons look for them, and a month and a day named. Anything else is asked for again.
bool takenAsDate(const std::string& text);

// dateB empty stands for today. equalOnly false: dateA is not after dateB; true: the same day.
// False when dateA has fewer than two dots among its first eight characters.
bool dateCompare(const std::string& dateA, const std::string& dateB, bool equalOnly);

// Today as a stored date text, "dd.mm.yy".
std::string todayDateText();
