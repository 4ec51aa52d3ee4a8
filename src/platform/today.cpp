/*
 * Turns dates into day numbers and back, so that moving today is plain addition. The clock's date
 * is read anew at each call, converted to a day number, shifted by dayOffset and converted back.
 * The offset and the fixed clock are state shared by all callers; fixing or releasing the clock
 * also clears the offset, which was measured against the clock before.
 */
#include "platform/today.hpp"

#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/backend.hpp"

namespace {

std::optional<CalendarDate> fixedClock;
long dayOffset = 0;

// Days since 1.1.1970 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
long daysFromCivil(int y, int m, int d) {
  // Years start in March here, so a leap day comes last in its year and January and February
  // belong to the year before. For 1.1.1970: y 1969, era 4, yoe 369, doy 306, doe 135080, and
  // 584388 + 135080 - 719468 = 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CalendarDate civilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
  return {d, m, y};
}

CalendarDate clockDate() {
  if (fixedClock) return *fixedClock;
  if (hasBackend()) return backend().clockDate();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

}  // namespace

long daysOf(const CalendarDate& date) { return daysFromCivil(date.year, date.month, date.day); }

int daysInMonth(int year, int month) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool isCalendarDate(const CalendarDate& date) {
  // The month is checked first because daysInMonth() uses it as a table index.
  if (date.month < 1 || date.month > 12 || date.day < 1) return false;
  return date.day <= daysInMonth(date.year, date.month);
}

CalendarDate today() { return civilFromDays(daysOf(clockDate()) + dayOffset); }

bool setToday(const CalendarDate& date) {
  if (!isCalendarDate(date) || !inStoredYears(date.year)) return false;
  // Measured from the clock, not from today(), so a second call replaces the first offset instead
  // of adding to it.
  dayOffset = daysOf(date) - daysOf(clockDate());
  return true;
}

void fixClockDate(const CalendarDate& date) {
  fixedClock = date;
  dayOffset = 0;
}

void releaseClockDate() {
  fixedClock.reset();
  dayOffset = 0;
}

std::string isoToday() {
  const CalendarDate date = today();
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}
