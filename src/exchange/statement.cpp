/*
 * Turns a reader's refusal into one printable line and gives the readers their blank folding and
 * fixed-width number parsing.
 */
#include "exchange/statement.hpp"

std::string statementErrorLine(const StatementError& error) {
  return error.file + (error.where.empty() ? "" : ", " + error.where) + ": " + error.text;
}

std::string singleBlanks(std::string_view text) {
  std::string result;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // The blank is only noted here and written before the next other character, so none remains
      // at either end.
      blank = !result.empty();
    } else {
      if (blank) result += ' ';
      blank = false;
      result += c;
    }
  }
  return result;
}

bool readDigits(std::string_view text, size_t from, size_t count, int& value) {
  value = 0;
  for (size_t at = from; at < from + count; ++at) {
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    value = value * 10 + (text[at] - '0');
  }
  return true;
}
