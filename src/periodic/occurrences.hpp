// The dates of a recurring booking and whether its next occurrence is already among an
// account's bookings: the start-up adjustment asks before it offers an occurrence, and the
// statement import before it books an entry as one, so neither books a period twice.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "store/records.hpp"

// The next due date of a booking dated `date` with a frequency of 2..5, as stored:
// "d.m.y" without leading zeros, filled up with blanks to nine characters. Empty when the
// booking does not repeat or its date cannot be read.
std::string nextDueDate(const std::string& date, int frequency);

// An account's bookings by series: payee (trailing blanks aside), frequency, and for a date
// that names no month and day its text; within a series by day.
struct Occurrence {
  long dayCount = 0;  // days since 1.1.1970; 0 for a date that names no month and day
  int month = 0;      // full year x 100 + month; 0 for such a date
  int day = 0;        // 0: no day to compare
  double cents = 0;
};
using SeriesKey = std::tuple<std::string, int, std::string>;
using Occurrences = std::map<SeriesKey, std::multimap<long, Occurrence>>;

void addOccurrence(Occurrences& occurrences, const BookingRecord& booking);

// Whether `wanted` (a series' next occurrence) is there: a booking of the same series dated in
// the same month of the same full year or at most 7 days from it, with the same amount or on
// the same day. So an occurrence whose day or amount was corrected as it was confirmed, one
// typed as 05.03.96 for 5.3.96, one typed a few days early at the end of the month before, and
// one a statement brought in stand for the period; two series of one payee that differ in both
// day and amount stay apart.
bool occurrenceExists(const Occurrences& occurrences, const BookingRecord& wanted);
