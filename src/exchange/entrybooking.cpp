#include "exchange/entrybooking.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "platform/cp437.hpp"
#include "platform/today.hpp"
#include "platform/utf8.hpp"

namespace {

constexpr size_t TextLength = 27;

// The letters of U+00C0..U+00FF and U+0100..U+017F without their marks; "" where the two
// letters of a ligature stand for one (the code says which).
constexpr char LatinSupplement[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUY?saaaaaaaceeeeiiiidnooooo/ouuuuy?y";
static_assert(sizeof LatinSupplement == 0x40 + 1);
constexpr char LatinExtendedA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof LatinExtendedA == 0x80 + 1);

// What stands for a character CP437 cannot hold.
std::string transliterated(char32_t code) {
  switch (code) {
    case 0x00C6: return "AE";
    case 0x00E6: return "ae";
    case 0x00DE: return "TH";
    case 0x00FE: return "th";
    case 0x0132: return "IJ";
    case 0x0133: return "ij";
    case 0x0152: return "OE";
    case 0x0153: return "oe";
    case 0x1E9E: return "\xE1";  // capital sharp s: the field keeps ß as it is
    case 0x20AC: return "EUR";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212: return "-";
    case 0x201A: case 0x2018: case 0x2019: case 0x201B: case 0x2032: return "'";
    case 0x201E: case 0x201C: case 0x201D: case 0x201F: case 0x2033: return "\"";
    case 0x2026: return "...";
    case 0x2022: return "*";
    case 0x00D7: return "x";
    default: break;
  }
  if (code >= 0x00C0 && code <= 0x00FF) return std::string(1, LatinSupplement[code - 0x00C0]);
  if (code >= 0x0100 && code <= 0x017F) return std::string(1, LatinExtendedA[code - 0x0100]);
  return "?";
}

// The capital of a letter, where Unicode has one in the scripts the banks write; anything else
// as it is. The capital sharp s stays ß, as the editor's fields keep it.
char32_t capitalOf(char32_t code) {
  if (code >= 'a' && code <= 'z') return code - 0x20;
  if (code >= 0x00E0 && code <= 0x00FE && code != 0x00F7) return code - 0x20;
  if (code == 0x00FF) return 0x0178;
  if (code == 0x03C3 || code == 0x03C2) return 0x03A3;  // sigma
  return code;
}

// An upper-case letter's plain form in ASCII (transliterated), upper-cased too.
std::string plainCapital(char32_t code) {
  std::string plain = transliterated(code);
  for (char& c : plain)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return plain;
}

// A character of a statement text as an upper-case field holds it: its capital in CP437, else
// the capital's plain letters ("Ó" as "O"), never the small letter beside capitals.
std::string fieldCharacter(char32_t code) {
  const char32_t capital = capitalOf(code);
  if (capital < 0x80) return std::string(1, static_cast<char>(capital));
  if (const int cp437 = cp437FromUnicode(capital); cp437 >= 0x80) return std::string(1, static_cast<char>(cp437));
  const std::string plain = plainCapital(capital);
  if (plain != "?") return plain;
  if (const int cp437 = cp437FromUnicode(code); cp437 >= 0x80) return std::string(1, static_cast<char>(cp437));
  return plainCapital(code);
}

// The first words of `text` that fit in 27, or its first 27 characters when the first word
// alone is longer.
std::string firstWords(const std::string& text) {
  if (text.size() <= TextLength) return text;
  const size_t blank = text.rfind(' ', TextLength);
  std::string cut = text.substr(0, blank == std::string::npos || blank == 0 ? TextLength : blank);
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut;
}

// "-999.999.999.999.999,04": cents of any size, each digit as it is (no double between).
std::string exactCentsText(int64_t cents) {
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  const std::string digits = std::to_string(magnitude / 100);
  std::string text = cents < 0 ? "-" : "";
  for (size_t at = 0; at < digits.size(); ++at) {
    if (at > 0 && (digits.size() - at) % 3 == 0) text += '.';
    text += digits[at];
  }
  const unsigned fraction = static_cast<unsigned>(magnitude % 100);
  return text + (fraction < 10 ? ",0" : ",") + std::to_string(fraction);
}

std::string cutText(const std::string& text) {
  std::string cut = text.substr(0, std::min(text.size(), TextLength));
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut;
}


}  // namespace

std::string bookingText(const std::string& utf8) {
  std::string text;
  text.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    // Printable ASCII, most of what banks write, straight to its capital.
    if (const char c = utf8[i]; c >= 0x20 && c < 0x7F) {
      ++i;
      if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
      text += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      continue;
    }
    char32_t code = 0;
    decodeCodePoint(utf8, i, code);
    std::string part;
    if (code < 0x20 || code == 0x7F || code == 0xA0 || code == 0x2007 || code == 0x202F ||
        (code >= 0x2000 && code <= 0x200A))
      part = " ";
    else if (code >= 0x0300 && code <= 0x036F)
      continue;  // a combining mark: its letter came before it
    else
      part = fieldCharacter(code);
    for (const char c : part) {
      if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
      text += c;
    }
  }
  return withoutTrailingBlanks(text);
}

BookingRecord bookingForEntry(const StatementEntry& entry, const std::string& file) {
  const CalendarDate& date = entry.date;
  // The date as a refusal names it, made only for one.
  const auto shown = [&date] {
    char text[40];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day, date.month, date.year);
    return std::string(text);
  };
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > daysInMonth(date.year, date.month))
    throw StatementError{file, entry.where, "das Datum " + shown() + " gibt es nicht"};
  if (!inStoredYears(date.year))
    throw StatementError{file, entry.where,
                         "das Datum " + shown() +
                             " l\xC3\xA4sst sich nicht buchen: Talvero speichert die Jahre 1980 bis 2079"};
  const double amount = static_cast<double>(entry.cents) / 100;
  if (!inAmountRange(amount))
    throw StatementError{file, entry.where,
                         amountOutOfRangeText(entry.amountText.empty() ? exactCentsText(entry.cents) : entry.amountText)};
  // "%02d.%02d.%02d" by hand: day, month and the year's last two digits are 0..99 here.
  const int year = date.year % 100;
  const char stored[8] = {static_cast<char>('0' + date.day / 10),   static_cast<char>('0' + date.day % 10),   '.',
                          static_cast<char>('0' + date.month / 10), static_cast<char>('0' + date.month % 10), '.',
                          static_cast<char>('0' + year / 10),       static_cast<char>('0' + year % 10)};
  BookingRecord booking;
  booking.date.assign(stored, sizeof stored);
  const std::string purpose = bookingText(entry.purpose);
  const std::string payee = bookingText(entry.payee);
  // Padded with blanks to the field's length, as the entry form stores what was typed.
  booking.payee = payee.empty() ? firstWords(purpose) : cutText(payee);
  booking.payee.resize(TextLength, ' ');
  booking.memo = cutText(purpose);
  booking.memo.resize(TextLength, ' ');
  booking.frequency = Once;
  booking.amount = amount;
  booking.posted = postedFor(booking.date, false);
  return booking;
}
