/*
 * Turns the text of a date or amount field into a calendar date or whole cents. Both parsers first
 * check the shape of the text and hand only short runs of digits to the standard conversions, so
 * bad input yields nothing instead of an exception. Amounts stay integers throughout, with no
 * rounding. The caller words the error, helped by a flag that tells an oversized amount from an
 * unreadable one.
 */
#include "exchange/csvvalues.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "exchange/csvfields.hpp"
#include "store/datetext.hpp"

// Empty text fails, so a missing part of a date or amount is refused before std::stoi or
// std::stoll could throw on it.
bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<CalendarDate> parsedDate(const std::string& text, const std::string& format) {
  CalendarDate date;
  if (format == "YYYY-MM-DD") {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const std::string year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
    if (!allDigits(year) || !allDigits(month) || !allDigits(day)) return std::nullopt;
    date = {std::stoi(day), std::stoi(month), std::stoi(year)};
  } else {
    // Any format but "YYYY-MM-DD" is read with dots. Days and months may have one digit
    // ("1.2.2026"); a third dot ends up in `year` and fails the digit test.
    const size_t firstDot = text.find('.');
    const size_t secondDot = firstDot == std::string::npos ? firstDot : text.find('.', firstDot + 1);
    if (secondDot == std::string::npos) return std::nullopt;
    const std::string day = text.substr(0, firstDot);
    const std::string month = text.substr(firstDot + 1, secondDot - firstDot - 1);
    const std::string year = text.substr(secondDot + 1);
    // A bank that writes two-digit years writes four in some of its exports.
    const bool twoDigits = format == "DD.MM.YY" && year.size() == 2;
    if (!allDigits(day) || !allDigits(month) || !allDigits(year) || day.size() > 2 || month.size() > 2 ||
        (year.size() != 4 && !twoDigits)) {
      return std::nullopt;
    }
    // Two digits stand for a year as the program's two-digit years do.
    const int typed = std::stoi(year);
    date = {std::stoi(day), std::stoi(month), twoDigits ? fullYear(typed) : typed};
  }
  if (date.year < 1 || !isCalendarDate(date)) {
    return std::nullopt;
  }
  return date;
}

std::optional<int64_t> parsedCents(const std::string& written, bool decimalComma, bool& tooLarge) {
  tooLarge = false;
  std::string text = trimmed(written);
  for (const std::string currency : {"\xE2\x82\xAC", "EUR"}) {
    // The text must be longer than the currency, so "EUR" alone stays and fails as a number.
    // Removing it before the sign is read lets "12,40- €" work.
    if (text.size() > currency.size() && text.compare(text.size() - currency.size(), currency.size(), currency) == 0) {
      text = trimmed(text.substr(0, text.size() - currency.size()));
      break;
    }
  }
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.erase(0, 1);
  } else if (!text.empty() && text.back() == '-') {
    negative = true;
    text.pop_back();
  }
  text = trimmed(text);
  const char decimalMark = decimalComma ? ',' : '.';
  const char thousandsMark = decimalComma ? '.' : ',';
  const size_t mark = text.find(decimalMark);
  std::string whole = mark == std::string::npos ? text : text.substr(0, mark);
  const std::string fraction = mark == std::string::npos ? "" : text.substr(mark + 1);
  // "12," and "12,345" are refused rather than rounded.
  if (mark != std::string::npos && (fraction.empty() || fraction.size() > 2 || !allDigits(fraction))) {
    return std::nullopt;
  }
  if (whole.find(thousandsMark) != std::string::npos) {
    // Groups of three after the first, as "1.234.567" writes them.
    std::string digits;
    size_t groupStart = 0;
    bool first = true;
    for (;;) {
      const size_t next = whole.find(thousandsMark, groupStart);
      const std::string group = whole.substr(groupStart, next == std::string::npos ? std::string::npos : next - groupStart);
      // This also catches the wrong decimal mark: with a decimal comma, "12.40" has a last group
      // of two digits and is refused, not read as 1240 euros.
      if (!allDigits(group) || (first ? group.size() > 3 : group.size() != 3)) return std::nullopt;
      digits += group;
      first = false;
      if (next == std::string::npos) break;
      groupStart = next + 1;
    }
    whole = digits;
  }
  if (whole.empty() && !fraction.empty()) whole.push_back('0');  // ",50"; an assignment of "0" draws a false -Wrestrict
  if (!allDigits(whole)) return std::nullopt;
  // Leading zeros must not count towards the 15 digits. The last digit always stays: "0012"
  // becomes "12", "000" becomes "0".
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  if (whole.size() > 15) {
    tooLarge = true;
    return std::nullopt;
  }
  int64_t cents = std::stoll(whole) * 100;
  // A single digit is tenths: "12,4" gives 1200 + 40 = 1240, whereas "12,04" gives 1204.
  if (fraction.size() == 1) cents += (fraction[0] - '0') * 10;
  if (fraction.size() == 2) cents += std::stoll(fraction);
  return negative ? -cents : cents;
}
