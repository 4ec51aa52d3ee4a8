// Date texts of arbitrary bytes. The input holds up to three texts separated by newlines;
// a hash of the whole input fixes today and two real dates written in the spellings people
// type, whose order dateCompare must see.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fuzzcheck.hpp"
#include "platform/today.hpp"
#include "store/datetext.hpp"

namespace {

// Leading blanks, an optional sign, at least one digit, nothing after, within 32 bits.
std::optional<int32_t> expectedInteger(const std::string& part) {
  size_t i = 0;
  while (i < part.size() && part[i] == ' ') ++i;
  bool negative = false;
  if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
  if (i == part.size()) return std::nullopt;
  __int128 value = 0;
  for (; i < part.size(); ++i) {
    if (part[i] < '0' || part[i] > '9') return std::nullopt;
    value = std::min<__int128>(value * 10 + (part[i] - '0'), __int128{1} << 40);
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string show(const std::optional<int32_t>& value) { return value ? std::to_string(*value) : "none"; }

bool twoDotsInField(const std::string& text) {
  return std::count(text.begin(), text.begin() + std::min<size_t>(text.size(), 8), '.') >= 2;
}

struct Hash {
  uint64_t state;
  // splitmix64: each call a fresh, well mixed number.
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

struct RealDate {
  int day, month, year;  // year 1980..2079
  std::string text;
};

// A calendar date as a person types it: "5" or "05", "95" or "1995".
RealDate typedDate(Hash& hash) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  RealDate date{};
  date.year = 1980 + hash.below(100);
  date.month = 1 + hash.below(12);
  const bool leap = date.year % 4 == 0 && (date.year % 100 != 0 || date.year % 400 == 0);
  date.day = 1 + hash.below(lengths[date.month - 1] + (date.month == 2 && leap ? 1 : 0));
  char text[32];
  std::snprintf(text, sizeof text, hash.below(2) ? "%d." : "%02d.", date.day);
  date.text = text;
  std::snprintf(text, sizeof text, hash.below(2) ? "%d." : "%02d.", date.month);
  date.text += text;
  std::snprintf(text, sizeof text, hash.below(2) ? "%04d" : "%02d", hash.below(2) ? date.year : date.year % 100);
  date.text += text;
  return date;
}

int32_t numberOf(const RealDate& date) { return date.year * 10000 + date.month * 100 + date.day; }

void checkText(const std::string& text) {
  const DateNumber number = dateTextToNumber(text);
  const DateNumber comparable = comparableDateNumber(text);
  FUZZ_CHECK(comparable == 0 || comparable == number,
             escaped(text) + ": " + std::to_string(comparable) + " against " + std::to_string(number));

  // Every part on its own, and the text whole, read as an integer.
  std::vector<std::string> parts = {text};
  for (size_t start = 0;;) {
    const size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  for (const std::string& part : parts) {
    const std::optional<int32_t> value = readInteger(part);
    const std::optional<int32_t> expected = expectedInteger(part);
    FUZZ_CHECK(value == expected, escaped(part) + " read as " + show(value) + ", not " + show(expected));
  }

  for (const bool equalOnly : {false, true}) {
    // Without two dots in its field a date is never before nor equal to another.
    if (!twoDotsInField(text)) FUZZ_CHECK(!dateCompare(text, "", equalOnly), escaped(text));
    // An empty second date is today, as its text.
    FUZZ_CHECK(dateCompare(text, "", equalOnly) == dateCompare(text, todayDateText(), equalOnly),
               escaped(text) + " against today " + todayDateText());
  }
  if (twoDotsInField(text)) FUZZ_CHECK(dateCompare(text, text, true), escaped(text) + " is not itself");
}

void checkPair(const std::string& a, const std::string& b) {
  // The same day is never after it.
  if (dateCompare(a, b, true)) FUZZ_CHECK(dateCompare(a, b, false), escaped(a) + " " + escaped(b));
  // Two dated texts are ordered one way or the other.
  if (twoDotsInField(a) && twoDotsInField(b))
    FUZZ_CHECK(dateCompare(a, b, false) || dateCompare(b, a, false), escaped(a) + " " + escaped(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  Hash hash{0xCBF29CE484222325ULL};
  for (unsigned char c : input) hash.state = (hash.state ^ c) * 0x100000001B3ULL;

  // Today anywhere from year 1 to 9999; only the last two digits of its year are written.
  const CalendarDate todayDate{1 + hash.below(28), 1 + hash.below(12), 1 + hash.below(9999)};
  fixClockDate(todayDate);
  FUZZ_CHECK(dateCompare(todayDateText(), "", true), "today " + todayDateText() + " is not today");

  std::vector<std::string> texts;
  for (size_t start = 0; texts.size() < 3;) {
    const size_t newline = input.find('\n', start);
    texts.push_back(input.substr(start, newline == std::string::npos ? std::string::npos : newline - start));
    if (newline == std::string::npos) break;
    start = newline + 1;
  }
  for (const std::string& text : texts) checkText(text);
  for (const std::string& a : texts)
    for (const std::string& b : texts) checkPair(a, b);
  if (texts.size() == 3) {
    const std::string &a = texts[0], &b = texts[1], &c = texts[2];
    if (dateCompare(a, b, false) && dateCompare(b, c, false))
      FUZZ_CHECK(dateCompare(a, c, false), escaped(a) + " " + escaped(b) + " " + escaped(c));
  }

  // Real dates as typed read as their number and compare as the calendar orders them.
  const RealDate first = typedDate(hash);
  const RealDate second = typedDate(hash);
  for (const RealDate& date : {first, second}) {
    FUZZ_CHECK(dateTextToNumber(date.text) == numberOf(date), escaped(date.text));
    FUZZ_CHECK(comparableDateNumber(date.text) == numberOf(date), escaped(date.text));
  }
  FUZZ_CHECK(dateCompare(first.text, second.text, false) == (numberOf(first) <= numberOf(second)),
             escaped(first.text) + " " + escaped(second.text));
  FUZZ_CHECK(dateCompare(first.text, second.text, true) == (numberOf(first) == numberOf(second)),
             escaped(first.text) + " " + escaped(second.text));

  // fullYear over the whole int range, from the input's first four bytes.
  if (size >= 4) {
    int32_t year = 0;
    for (int i = 0; i < 4; ++i) year = static_cast<int32_t>(static_cast<uint32_t>(year) << 8 | data[i]);
    const int expected = year >= 0 && year <= 79 ? 2000 + year : year >= 80 && year <= 99 ? 1900 + year : year;
    FUZZ_CHECK(fullYear(year) == expected, std::to_string(year) + " as " + std::to_string(fullYear(year)));
  }
  return 0;
}
