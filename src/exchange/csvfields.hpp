// A CSV statement's text split into rows of fields as RFC 4180 has them: a field in double
// quotes may hold the separator, line breaks and doubled quotes. And the texts the CSV readers
// compare and name: trimmed fields, header texts, lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct CsvRow {
  int line = 0;  // the line it starts on, from 1
  std::vector<std::string> fields;
};

// The text without blanks and tabs at either end.
std::string trimmed(const std::string& text);

// A header field as it is compared: trimmed, a pair of quotes around it (the field was quoted
// after a blank, so the splitting left them) and the blanks inside them gone.
std::string headerText(const std::string& field);
// The header row's fields as they are compared.
std::vector<std::string> headerTexts(const std::vector<std::string>& fields);

// A line as the messages name it: "Zeile 12".
std::string lineText(int line);

// The most fields a row may have: far more columns than any bank writes, few enough that a
// row of nothing but separators cannot fill the memory.
constexpr size_t MostCsvFields = 1000;

// The row from `at` (on line `line`, counted from 1) read into `row`, whose storage is reused;
// `at` and `line` move past it. False, with `row` left as it was, at the end of the text. A
// quoted field left open is refused, and so is a row of more than MostCsvFields fields. Rows are
// read one at a time, so that a file of millions of them holds one in memory.
bool nextRow(std::string_view text, size_t& at, int& line, char separator, const std::string& file, CsvRow& row);

// The offset after `count` lines from `start`; `line` counts them.
size_t afterLines(const std::string& text, size_t start, int count, int& line);
