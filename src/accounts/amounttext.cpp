#include "accounts/amounttext.hpp"

#include <charconv>
#include <cmath>
#include <utility>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits kept, "-" kept, "," and "." become "."; the rest (blanks, letters, the
// field's end marker) is dropped.
std::string filterAmountText(const std::string& text) {
  std::string filtered;
  for (char c : text) {
    if (isDigit(c) || c == '-') {
      filtered += c;
    } else if (c == ',' || c == '.') {
      filtered += '.';
    }
  }
  return filtered;
}

struct Cents {
  std::string digits;  // at least three digits, the last two are the cents
  bool negative = false;
};

// The amount rounded half away from zero to whole cents, as a digit string.
// A value that rounds to zero cents carries no sign.
Cents roundToCents(double amount) {
  Cents cents;
  if (!std::isfinite(amount)) amount = 0;
  // From 2^53 on every double is an integer, and amount x 100 could leave the range
  // of a 64-bit integer; below it, amount x 100 always fits.
  constexpr double integerOnly = 9007199254740992.0;
  if (std::fabs(amount) >= integerOnly) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(amount),
                                      std::chars_format::fixed, 0);
    cents.digits.assign(buffer, result.ptr);
    cents.digits += "00";
    cents.negative = amount < 0;
    return cents;
  }
  const long long rounded = std::llround(amount * 100.0);
  cents.digits = std::to_string(rounded < 0 ? -rounded : rounded);
  if (cents.digits.size() < 3) cents.digits.insert(0, 3 - cents.digits.size(), '0');
  cents.negative = rounded < 0;
  return cents;
}

// The amount rounded half away from zero to whole cents, as roundToCents rounds it for the
// text, so the text of the result is the text of the amount. Zero carries no sign.
double roundedToCents(double amount) {
  constexpr double integerOnly = 9007199254740992.0;
  if (!std::isfinite(amount) || std::fabs(amount) >= integerOnly) return amount;
  const double rounded = std::round(amount * 100.0) / 100.0;
  return rounded == 0 ? 0 : rounded;
}

std::string padLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

bool inAmountRange(double value) { return value >= -AmountLimit && value <= AmountLimit; }

int64_t amountCents(double amount) { return std::llround(amount * 100.0); }

double parseAmountText(const std::string& text) {
  return roundedToCents(decimalTextToNumber(filterAmountText(text)));
}

double decimalTextToNumber(const std::string& text) {
  std::size_t pos = 0;
  const std::size_t end = text.size();
  while (pos < end && text[pos] == ' ') ++pos;
  if (pos == end) return 0;

  bool negative = false;
  if (text[pos] == '+' || text[pos] == '-') {
    negative = text[pos] == '-';
    ++pos;
    if (pos == end) return 0;
  }

  // from_chars takes neither "+" nor a mantissa without digits, so the checked
  // parts are put together again in a form it reads.
  const std::size_t intStart = pos;
  while (pos < end && isDigit(text[pos])) ++pos;
  std::string canonical = text.substr(intStart, pos - intStart);
  if (pos < end && text[pos] == '.') {
    ++pos;
    const std::size_t fracStart = pos;
    while (pos < end && isDigit(text[pos])) ++pos;
    canonical += '.';
    canonical += text.substr(fracStart, pos - fracStart);
  }
  if (pos < end && (text[pos] == 'E' || text[pos] == 'e')) {
    ++pos;
    std::string exponent = "e";
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
      exponent += text[pos];
      ++pos;
    }
    const std::size_t expStart = pos;
    while (pos < end && isDigit(text[pos])) ++pos;
    if (pos == expStart) return 0;
    exponent += text.substr(expStart, pos - expStart);
    canonical += exponent;
  }
  if (pos != end) return 0;

  if (canonical.empty() || canonical[0] == '.' || canonical[0] == 'e') {
    canonical.insert(0, 1, '0');
  }
  double value = 0;
  const auto result = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
  // Too large or too small for a double: no number either.
  if (result.ec != std::errc() || result.ptr != canonical.data() + canonical.size()) return 0;
  if (!std::isfinite(value)) return 0;
  if (value == 0) return 0;
  return negative ? -value : value;
}

std::string amountEntryText(double amount) {
  std::string text;
  for (char c : plainAmountText(amount, 11)) {
    if (isDigit(c) || c == '-' || c == '.') text += c;
  }
  return text;
}

std::string plainAmountText(double amount, int width) {
  const Cents cents = roundToCents(amount);
  std::string text = cents.digits;
  text.insert(text.size() - 2, 1, '.');
  if (cents.negative) text.insert(0, 1, '-');
  return padLeft(std::move(text), width > 0 ? static_cast<std::size_t>(width) : 0);
}

std::string groupedAmountText(double amount) {
  const Cents cents = roundToCents(amount);
  std::string text = cents.digits;
  if (text.size() > 5) text.insert(text.size() - 5, 1, '.');
  if (text.size() > 9) text.insert(text.size() - 9, 1, '.');
  text.insert(text.size() - 2, 1, ',');
  if (cents.negative) text.insert(0, 1, '-');
  return text;
}

std::string listAmountColumns(double amount) {
  const std::string grouped = padLeft(groupedAmountText(amount), 14);
  if (amount < 0) return std::string(13, ' ') + grouped;
  return grouped + std::string(12, ' ');
}

OpeningBalance parseOpeningBalance(const std::string& typed) {
  OpeningBalance balance;
  balance.text = filterAmountText(typed);
  if (typed.find_first_of(",.") == std::string::npos) balance.text += ".00";
  double value = decimalTextToNumber(balance.text);
  // The header's text is the opening balance: a fraction of a cent would stay in every balance.
  if (const double cents = roundedToCents(value); cents != value) {
    value = cents;
    balance.text = amountEntryText(cents);
  }
  balance.inRange = inAmountRange(value);
  balance.value = balance.inRange ? value : 0;
  return balance;
}

std::string groupedCentsText(int64_t cents) { return groupedAmountText(static_cast<double>(cents) / 100); }
