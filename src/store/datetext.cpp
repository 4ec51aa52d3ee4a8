#include "store/datetext.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/today.hpp"

namespace {

// A run of year digits is saturated here: no real date has a longer year, and the cap keeps
// year x 10000 far inside 64 bits.
constexpr int64_t maxYearNumber = 9999;

struct DateParts {
  std::string day;    // normalised: "5" and "05" both "05"
  std::string month;  // normalised like the day
  int64_t year = 0;   // the number of the year digits as typed, before fullYear
};

// "05" and "5" must read alike: a leading '0' goes, a single character gets one back.
std::string normalisePart(std::string part) {
  if (!part.empty() && part[0] == '0') part.erase(0, 1);
  if (part.size() == 1) part.insert(0, 1, '0');
  return part;
}

// Day up to the first dot, month up to the second, year from all digits after it. Missing
// dots leave the later parts empty.
DateParts cutDateText(const std::string& text) {
  DateParts parts;
  const size_t firstDot = text.find('.');
  parts.day = normalisePart(text.substr(0, firstDot));
  if (firstDot == std::string::npos) return parts;
  const size_t secondDot = text.find('.', firstDot + 1);
  parts.month = normalisePart(text.substr(firstDot + 1, secondDot - firstDot - 1));
  if (secondDot == std::string::npos) return parts;
  for (size_t i = secondDot + 1; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      parts.year = std::min(maxYearNumber, parts.year * 10 + (text[i] - '0'));
    }
  }
  return parts;
}


// A date text whose day and month are plain digits ("5.12.26", "05.12.2026"), as the program
// stores them, read without cutting it into strings: the day, the month and the year digits
// exactly as cutDateText, normalisePart and readInteger read them. False for any other text,
// which is then read the long way.
bool plainDateParts(std::string_view text, int64_t& day, int64_t& month, int64_t& year) {
  const auto digitsUpTo = [&text](size_t from, size_t& end, int64_t& value) {
    value = 0;
    end = from;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' && end - from < 9)
      value = value * 10 + (text[end++] - '0');
    return end > from && end < text.size() && text[end] == '.';
  };
  size_t firstDot = 0;
  size_t secondDot = 0;
  if (!digitsUpTo(0, firstDot, day) || !digitsUpTo(firstDot + 1, secondDot, month)) return false;
  year = 0;
  for (size_t i = secondDot + 1; i < text.size(); ++i)
    if (text[i] >= '0' && text[i] <= '9') year = std::min(maxYearNumber, year * 10 + (text[i] - '0'));
  return true;
}

// Month and day may be any 32-bit value here, so the sum is taken in 64 bits and held to the
// DateNumber range; an absurd date then sorts at an end instead of wrapping around.
DateNumber combine(int64_t year, int64_t month, int64_t day) {
  const int64_t number = year * 10000 + month * 100 + day;
  return static_cast<DateNumber>(std::clamp<int64_t>(
      number, std::numeric_limits<DateNumber>::min(), std::numeric_limits<DateNumber>::max()));
}

bool hasTwoDotsInField(const std::string& text) {
  return std::count(text.begin(), text.begin() + std::min<size_t>(text.size(), 8), '.') >= 2;
}

// The day or month part as dateCompare reads it: empty is 0, a non-digit spoils the date.
std::optional<int32_t> readDigitsPart(const std::string& part) {
  if (part.empty()) return 0;
  if (part.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return readInteger(part);
}

// dateCompare's number of a date text: 0 when the text does not hold two dots in its field.
DateNumber compareNumber(const std::string& text) {
  return hasTwoDotsInField(text) ? comparableDateNumber(text) : 0;
}

// Today as its stored text would read, so that a date stored as today's text is today.
DateNumber todayNumber() {
  const CalendarDate date = today();
  return combine(fullYear(date.year % 100), date.month, date.day);
}

}  // namespace

std::optional<int32_t> readInteger(const std::string& part) {
  size_t i = part.find_first_not_of(' ');
  if (i == std::string::npos) return std::nullopt;
  bool negative = false;
  if (part[i] == '+' || part[i] == '-') negative = part[i++] == '-';
  if (i == part.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < part.size(); ++i) {
    if (part[i] < '0' || part[i] > '9') return std::nullopt;
    value = value * 10 + (part[i] - '0');
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

DateNumber comparableDateNumber(const std::string& text) {
  int64_t plainDay = 0;
  int64_t plainMonth = 0;
  int64_t year = 0;
  if (plainDateParts(text, plainDay, plainMonth, year))
    return combine(fullYear(static_cast<int>(year)), plainMonth, plainDay);
  const DateParts parts = cutDateText(text);
  const std::optional<int32_t> month = readDigitsPart(parts.month);
  const std::optional<int32_t> day = readDigitsPart(parts.day);
  if (!month || !day) return 0;
  return combine(fullYear(static_cast<int>(parts.year)), *month, *day);
}

int fullYear(int year) {
  if (year >= 0 && year < 80) return 2000 + year;
  if (year >= 80 && year <= 99) return 1900 + year;
  return year;
}

DateNumber dateTextToNumber(const std::string& text) {
  int64_t day = 0;
  int64_t month = 0;
  int64_t year = 0;
  if (plainDateParts(text, day, month, year)) return combine(fullYear(static_cast<int>(year)), month, day);
  const DateParts parts = cutDateText(text);
  return combine(fullYear(static_cast<int>(parts.year)), readInteger(parts.month).value_or(0),
                 readInteger(parts.day).value_or(0));
}

bool dateCompare(const std::string& dateA, const std::string& dateB, bool equalOnly) {
  if (!hasTwoDotsInField(dateA)) return false;
  const DateNumber numberB = dateB.empty() ? todayNumber() : compareNumber(dateB);
  const DateNumber numberA = compareNumber(dateA);
  return equalOnly ? numberA == numberB : numberA <= numberB;
}

bool namesMonthAndDay(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  // Views and digits by hand: the data check and the export ask this of every booking.
  const std::string_view trimmed = std::string_view(text).substr(first, text.find_last_not_of(' ') - first + 1);
  const size_t dot1 = trimmed.find('.');
  const size_t dot2 = dot1 == std::string_view::npos ? dot1 : trimmed.find('.', dot1 + 1);
  if (dot2 == std::string_view::npos) return false;
  const auto number = [](std::string_view part, size_t maxDigits) -> int {
    if (part.empty() || part.size() > maxDigits) return -1;
    int value = 0;
    for (const char c : part) {
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const int day = number(trimmed.substr(0, dot1), 2);
  const int month = number(trimmed.substr(dot1 + 1, dot2 - dot1 - 1), 2);
  const int year = number(trimmed.substr(dot2 + 1), 4);
  return day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 0;
}

bool takenAsDate(const std::string& text) { return hasTwoDotsInField(text) && namesMonthAndDay(text); }

std::string todayDateText() {
  const CalendarDate date = today();
  char text[40];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d", date.day, date.month, date.year % 100);
  return text;
}
