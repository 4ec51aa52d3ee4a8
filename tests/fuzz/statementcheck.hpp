// What every statement reader promises of what it gives: entries within the amounts a reader
// holds, dates of the calendar, texts of valid UTF-8 with single blanks; and of what it refuses:
// a StatementError naming the file, with a message of a line in valid UTF-8. Checked here by
// rules of their own, not by the readers' helpers.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "exchange/statement.hpp"
#include "fuzzcheck.hpp"
#include "platform/today.hpp"

// The largest amount a reader gives: 15 digits before the decimal mark.
constexpr int64_t MostReadCents = 99'999'999'999'999'999;

// Independent of the program's decoder: shortest forms only, no surrogates, nothing past U+10FFFF.
inline bool validUtf8(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (at + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    at += length;
  }
  return true;
}

// A text of an entry: valid UTF-8, no tab or line break, no blank at either end or beside another.
inline void checkEntryText(const std::string& text, const char* what, const std::string& input) {
  FUZZ_CHECK(validUtf8(text), std::string(what) + " " + escaped(text) + " of " + escaped(input.substr(0, 300)));
  bool blanks = text.find_first_of("\t\r\n") == std::string::npos && text.find("  ") == std::string::npos;
  blanks = blanks && (text.empty() || (text.front() != ' ' && text.back() != ' '));
  FUZZ_CHECK(blanks, std::string(what) + " " + escaped(text) + " of " + escaped(input.substr(0, 300)));
}

inline bool calendarDate(const CalendarDate& date, int firstYear, int lastYear) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (date.year < firstYear || date.year > lastYear || date.month < 1 || date.month > 12 || date.day < 1) return false;
  const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  return date.day <= days[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
}

inline std::string dateText(const CalendarDate& date) {
  return std::to_string(date.day) + "." + std::to_string(date.month) + "." + std::to_string(date.year);
}

// `where` is `prefix` and a number from 1, and maybe more after a comma.
inline bool placeNamed(const std::string& where, const std::string& prefix) {
  if (where.rfind(prefix, 0) != 0 || where.size() == prefix.size()) return false;
  const size_t end = where.find(',');
  const std::string number = where.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
  return !number.empty() && number[0] != '0' && number.find_first_not_of("0123456789") == std::string::npos;
}

// The statements a reader gave for `input`, read from the file named `file`; dates of the years
// `firstYear` to `lastYear`; each entry's place starting with `placePrefix`.
inline void checkStatements(const std::vector<Statement>& statements, const std::string& input, const std::string& file,
                            int firstYear, int lastYear, const std::string& placePrefix) {
  for (const Statement& statement : statements) {
    FUZZ_CHECK(statement.file == file, "statement of " + escaped(statement.file));
    for (const StatementEntry& entry : statement.entries) {
      const std::string shown = escaped(entry.where) + " of " + escaped(input.substr(0, 300));
      FUZZ_CHECK(entry.cents >= -MostReadCents && entry.cents <= MostReadCents,
                 std::to_string(entry.cents) + " cents at " + shown);
      FUZZ_CHECK(calendarDate(entry.date, firstYear, lastYear), dateText(entry.date) + " at " + shown);
      FUZZ_CHECK(placeNamed(entry.where, placePrefix), "place " + shown);
      checkEntryText(entry.payee, "payee", input);
      checkEntryText(entry.purpose, "purpose", input);
    }
    if (statement.closingCents) {
      FUZZ_CHECK(*statement.closingCents >= -MostReadCents && *statement.closingCents <= MostReadCents,
                 std::to_string(*statement.closingCents) + " cents closing " + escaped(input.substr(0, 300)));
    }
    if (statement.closingDate) {
      FUZZ_CHECK(calendarDate(*statement.closingDate, firstYear, lastYear),
                 dateText(*statement.closingDate) + " closing " + escaped(input.substr(0, 300)));
    }
  }
}

// A refusal names the file and says why in a line of valid UTF-8 that a terminal shows whole.
inline void checkRefusal(const StatementError& error, const std::string& file, const std::string& input) {
  const std::string line = statementErrorLine(error);
  const std::string shown = escaped(line.substr(0, 300)) + " for " + escaped(input.substr(0, 300));
  FUZZ_CHECK(error.file == file, shown);
  FUZZ_CHECK(!error.text.empty(), shown);
  FUZZ_CHECK(validUtf8(line), shown);
  FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos, shown);
  FUZZ_CHECK(line.size() <= 600, std::to_string(line.size()) + " bytes: " + shown);
}

// Runs `read`; anything thrown but a StatementError breaks the property. True when it read.
template <typename Read>
bool readOrRefused(Read read, const std::string& file, const std::string& input) {
  try {
    read();
    return true;
  } catch (const StatementError& error) {
    checkRefusal(error, file, input);
  } catch (const std::exception& other) {
    fuzzFailure(__FILE__, __LINE__, "only StatementError", std::string(other.what()) + " for " + escaped(input.substr(0, 300)));
  } catch (...) {
    fuzzFailure(__FILE__, __LINE__, "only StatementError", "something else thrown for " + escaped(input.substr(0, 300)));
  }
  return false;
}
