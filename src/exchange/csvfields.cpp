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

std::vector<CsvRow> splitRows(const std::string& text, size_t start, int firstLine, char separator,
                              const std::string& file) {
  std::vector<CsvRow> rows;
  size_t at = start;
  int line = firstLine;
  while (at < text.size()) {
    CsvRow row;
    row.line = line;
    std::string field;
    bool rowEnded = false;
    while (!rowEnded) {
      if (at < text.size() && text[at] == '"') {
        const int quoteLine = line;
        ++at;
        for (;;) {
          if (at >= text.size()) {
            throw StatementError{file, lineText(quoteLine), "ein Feld in Anf\xC3\xBChrungszeichen endet nicht"};
          }
          const char c = text[at++];
          if (c == '"') {
            if (at < text.size() && text[at] == '"') {
              field += '"';
              ++at;
            } else {
              break;
            }
          } else {
            if (c == '\n' || (c == '\r' && (at >= text.size() || text[at] != '\n'))) ++line;
            field += c;
          }
        }
      }
      // Unquoted text, or what follows a closing quote up to the separator, taken as it is.
      while (at < text.size() && text[at] != separator && text[at] != '\n' && text[at] != '\r') {
        field += text[at++];
      }
      row.fields.push_back(field);
      field.clear();
      if (at >= text.size()) {
        rowEnded = true;
      } else if (text[at] == separator) {
        ++at;
      } else {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
        ++at;
        ++line;
        rowEnded = true;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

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
