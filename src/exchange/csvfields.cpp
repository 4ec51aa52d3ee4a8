/*
 * Walks a CSV text with an offset and a line number that the caller owns and both walkers move on
 * together, so afterLines can skip a preamble and nextRow carry on from there. A row's fields come
 * out untrimmed; headerTexts cleans those of a header row for comparison.
 */
#include "exchange/csvfields.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "exchange/statement.hpp"

std::string trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

std::string headerText(const std::string& field) {
  std::string text = trimmed(field);
  // The size check keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = trimmed(text.substr(1, text.size() - 2));
  return text;
}

std::vector<std::string> headerTexts(const std::vector<std::string>& fields) {
  std::vector<std::string> texts;
  texts.reserve(fields.size());
  for (const std::string& field : fields) texts.push_back(headerText(field));
  return texts;
}

std::string lineText(int line) { return "Zeile " + std::to_string(line); }

// An empty line gives a row with one empty field, but a line break at the very end of the text
// starts no further row.
bool nextRow(std::string_view text, size_t& at, int& line, char separator, const std::string& file, CsvRow& row) {
  if (at >= text.size()) return false;
  row.line = line;
  size_t count = 0;
  for (;;) {
    if (count == MostCsvFields) {
      throw StatementError{file, lineText(row.line),
                           "die Zeile hat mehr als " + std::to_string(MostCsvFields) +
                               " Felder; so viele Spalten hat kein Kontoauszug"};
    }
    if (count == row.fields.size()) row.fields.emplace_back();
    std::string& field = row.fields[count++];
    field.clear();
    if (at < text.size() && text[at] == '"') {
      const int quoteLine = line;
      ++at;
      for (;;) {
        const size_t quote = text.find('"', at);
        if (quote == std::string_view::npos) {
          throw StatementError{file, lineText(quoteLine), "ein Feld in Anf\xC3\xBChrungszeichen endet nicht"};
        }
        // Line breaks inside the quotes count too, CR LF once at its LF, so that later messages
        // name the right line.
        for (size_t k = at; k < quote; ++k)
          if (text[k] == '\n' || (text[k] == '\r' && (k + 1 >= text.size() || text[k + 1] != '\n'))) ++line;
        field.append(text.substr(at, quote - at));
        at = quote + 1;
        // A doubled quote stands for one and the field goes on: "a""b" gives a"b.
        if (at < text.size() && text[at] == '"') {
          field += '"';
          ++at;
        } else {
          break;
        }
      }
    }
    // Unquoted text, or what follows a closing quote up to the separator, taken as it is.
    size_t end = at;
    while (end < text.size() && text[end] != separator && text[end] != '\n' && text[end] != '\r') ++end;
    field.append(text.substr(at, end - at));
    at = end;
    if (at >= text.size()) break;
    if (text[at] == separator) {
      // At the end of the text the next round still adds an empty field: "a;" split by ';' has
      // two.
      ++at;
      continue;
    }
    at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
    ++line;
    break;
  }
  // Drops fields left over from a longer row read before.
  row.fields.resize(count);
  return true;
}

// Quotes mean nothing here: a quoted field over two lines counts as two.
size_t afterLines(const std::string& text, size_t start, int count, int& line) {
  size_t at = start;
  for (int skipped = 0; skipped < count && at < text.size(); ++skipped) {
    while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
    if (at < text.size() && text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    if (at < text.size()) ++at;
    ++line;
  }
  return at;
}
