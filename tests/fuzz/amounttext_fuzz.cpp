// Amount texts both ways. The input is typed text for the readers; its first eight bytes are
// also a double (NaN, infinities and subnormals included) for the writers, and so is the value
// the text reads as.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "accounts/amounttext.hpp"
#include "fuzzcheck.hpp"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string describe(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (%a)", value, value);
  return text;
}

std::string keptForAmount(const std::string& typed) {
  std::string kept;
  for (char c : typed) {
    if (isDigit(c) || c == '-') kept += c;
    if (c == ',' || c == '.') kept += '.';
  }
  return kept;
}

// What decimalTextToNumber must give: the grammar checked by hand, the number by strtod.
// False when strtod's answer is no guide (a result in the subnormal range).
bool expectedNumber(const std::string& text, double& expected) {
  expected = 0;
  size_t pos = 0;
  const size_t end = text.size();
  while (pos < end && text[pos] == ' ') ++pos;
  if (pos == end) return true;
  const size_t start = pos;
  if (text[pos] == '+' || text[pos] == '-') ++pos;
  if (pos == end) return true;  // a sign alone
  while (pos < end && isDigit(text[pos])) ++pos;
  if (pos < end && text[pos] == '.') {
    ++pos;
    while (pos < end && isDigit(text[pos])) ++pos;
  }
  if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const size_t digits = pos;
    while (pos < end && isDigit(text[pos])) ++pos;
    if (pos == digits) return true;
  }
  if (pos != end) return true;
  // Without a digit before the exponent strtod converts nothing, which is 0 as well.
  const std::string number = text.substr(start);
  errno = 0;
  char* stop = nullptr;
  const double value = std::strtod(number.c_str(), &stop);
  if (stop == number.c_str()) return true;
  if (errno == ERANGE && std::fabs(value) > 1) return true;  // too large: no number
  if (value != 0 && std::fabs(value) < DBL_MIN) return false;
  if (value == 0 && errno == ERANGE) return false;
  expected = value;
  return true;
}

struct Written {
  bool negative = false;
  std::string whole;   // the digits before the point
  std::string cents;   // the two after it
};

// plainAmountText(amount, 0): [-]digits.dd, no leading zero but the one of "0.dd", no "-0.00".
Written checkPlainForm(const std::string& text, double amount) {
  Written w;
  const std::string where = "plain text " + escaped(text) + " of " + describe(amount);
  size_t pos = 0;
  if (pos < text.size() && text[pos] == '-') {
    w.negative = true;
    ++pos;
  }
  const size_t point = text.find('.', pos);
  FUZZ_CHECK(point != std::string::npos && point > pos && text.size() == point + 3, where);
  w.whole = text.substr(pos, point - pos);
  w.cents = text.substr(point + 1);
  for (char c : w.whole + w.cents) FUZZ_CHECK(isDigit(c), where);
  FUZZ_CHECK(w.whole.size() == 1 || w.whole[0] != '0', where);
  FUZZ_CHECK(!(w.negative && w.whole == "0" && w.cents == "00"), where);
  FUZZ_CHECK(!w.negative || amount < 0, where);
  return w;
}

void checkWriters(double amount, int width) {
  const std::string plain = plainAmountText(amount, 0);
  const Written w = checkPlainForm(plain, amount);

  // Padded, but never cut.
  const std::string padded = plainAmountText(amount, width);
  const size_t blanks = padded.find_first_not_of(' ');
  FUZZ_CHECK(blanks != std::string::npos && padded.substr(blanks) == plain,
             "width " + std::to_string(width) + ": " + escaped(padded) + " for " + escaped(plain));
  FUZZ_CHECK(padded.size() == std::max<size_t>(plain.size(), width > 0 ? static_cast<size_t>(width) : 0),
             "width " + std::to_string(width) + ": " + escaped(padded));

  // The text is the amount rounded to cents.
  if (!std::isfinite(amount)) {
    FUZZ_CHECK(plain == "0.00", "non-finite " + describe(amount) + " as " + escaped(plain));
  } else if (std::fabs(amount) >= 9007199254740992.0) {
    // Whole numbers only up here: the digits are the amount itself.
    FUZZ_CHECK(w.cents == "00" && std::strtod(w.whole.c_str(), nullptr) == std::fabs(amount),
               describe(amount) + " as " + escaped(plain));
  } else {
    // amount x 100 is exact in a long double; the text may be off by half a cent plus the
    // error of taking amount x 100 in double.
    const long double exact = static_cast<long double>(amount) * 100.0L;
    const long double written = std::strtold((w.whole + w.cents).c_str(), nullptr) * (w.negative ? -1 : 1);
    const long double slack = 0.5L + std::fabs(exact) * 0x1p-52L;
    FUZZ_CHECK(std::fabs(written - exact) <= slack, describe(amount) + " as " + escaped(plain));
  }

  // The entry text is the plain text; in range it reads back as the amount in cents.
  const std::string entry = amountEntryText(amount);
  FUZZ_CHECK(entry == plain, "entry text " + escaped(entry) + " of " + describe(amount));
  if (inAmountRange(amount)) {
    const auto cents = std::strtoll((w.whole + w.cents).c_str(), nullptr, 10) * (w.negative ? -1 : 1);
    const double back = parseAmountText(entry);
    FUZZ_CHECK(back == static_cast<double>(cents) / 100.0, "entry text " + escaped(entry) + " read as " + describe(back));
    FUZZ_CHECK(amountEntryText(back) == entry, "entry text " + escaped(entry) + " read back as " + describe(back) +
                                                   ", written as " + escaped(amountEntryText(back)));
  }

  // Grouped: the plain digits, "," as point, a "." before each of the last two groups of three.
  const std::string grouped = groupedAmountText(amount);
  std::string ungrouped;
  int points = 0;
  for (char c : grouped) {
    if (c == '.') {
      ++points;
    } else {
      ungrouped += c == ',' ? '.' : c;
    }
  }
  FUZZ_CHECK(ungrouped == plain, "grouped " + escaped(grouped) + ", plain " + escaped(plain));
  const size_t digits = w.whole.size();
  FUZZ_CHECK(points == (digits > 6 ? 2 : digits > 3 ? 1 : 0), "grouped " + escaped(grouped));
  const size_t comma = grouped.find(',');
  FUZZ_CHECK(comma != std::string::npos && grouped.size() == comma + 3, "grouped " + escaped(grouped));
  if (points >= 1) FUZZ_CHECK(grouped[comma - 4] == '.', "grouped " + escaped(grouped));
  if (points == 2) FUZZ_CHECK(grouped[comma - 8] == '.', "grouped " + escaped(grouped));

  // The list columns: under "Einzahlung" for >= 0, under "Auszahlung" further right for < 0.
  const std::string columns = listAmountColumns(amount);
  const size_t first = columns.find_first_not_of(' ');
  const size_t last = columns.find_last_not_of(' ');
  FUZZ_CHECK(first != std::string::npos && columns.substr(first, last - first + 1) == grouped,
             "columns " + escaped(columns) + " for " + escaped(grouped));
  const size_t rightEdge = amount < 0 ? 27 : 14;
  if (grouped.size() <= 14) {
    FUZZ_CHECK(last + 1 == rightEdge && columns.size() == (amount < 0 ? 27u : 26u),
               "columns " + escaped(columns) + " for " + describe(amount));
  }
}

void checkReaders(const std::string& typed) {
  double expected = 0;
  const double number = decimalTextToNumber(typed);
  FUZZ_CHECK(std::isfinite(number), escaped(typed) + " read as " + describe(number));
  if (expectedNumber(typed, expected))
    FUZZ_CHECK(number == expected, escaped(typed) + " read as " + describe(number) + ", not " + describe(expected));

  // A typed amount is rounded to the cent: it shows as the text reads, and in range it is
  // that many cents exactly.
  const std::string kept = keptForAmount(typed);
  const double raw = decimalTextToNumber(kept);
  const double amount = parseAmountText(typed);
  FUZZ_CHECK(plainAmountText(amount, 0) == plainAmountText(raw, 0),
             escaped(typed) + " read as amount " + describe(amount) + ", the text as " + describe(raw));
  if (inAmountRange(raw)) {
    std::string digits;
    for (char c : plainAmountText(raw, 0))
      if (c != '.') digits += c;
    const double cents = static_cast<double>(std::strtoll(digits.c_str(), nullptr, 10));
    FUZZ_CHECK(amount == cents / 100.0, escaped(typed) + " read as amount " + describe(amount));
  }

  // The opening text is the text as typed, unless that holds more than cents: then the text
  // of the rounded amount.
  const OpeningBalance balance = parseOpeningBalance(typed);
  const bool separator = typed.find_first_of(",.") != std::string::npos;
  const std::string asTyped = kept + (separator ? "" : ".00");
  const double typedValue = decimalTextToNumber(asTyped);
  const bool wholeCents = std::fabs(typedValue) >= 0x1p53 || std::round(typedValue * 100) / 100 == typedValue;
  FUZZ_CHECK(balance.text == (wholeCents ? asTyped : amountEntryText(typedValue)),
             escaped(typed) + " kept as " + escaped(balance.text));
  const double value = decimalTextToNumber(balance.text);
  FUZZ_CHECK(balance.value == (inAmountRange(value) ? value : 0),
             escaped(typed) + " opens with " + describe(balance.value));
  FUZZ_CHECK(inAmountRange(balance.value), escaped(typed) + " opens with " + describe(balance.value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  checkReaders(typed);
  const int width = size > 8 ? static_cast<int8_t>(data[8]) : 11;
  checkWriters(parseAmountText(typed), width);
  checkWriters(decimalTextToNumber(typed), width);
  if (size >= 8) {
    double amount = 0;
    std::memcpy(&amount, data, 8);
    checkWriters(amount, width);
  }
  return 0;
}
