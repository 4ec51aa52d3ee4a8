// Finding a CSV statement's header row by its content among the first 40 lines, wherever the
// bank's preamble ends, with the separator (";", "," or tab) that splits it into a profile's
// columns; and the built-in profile whose header row a file has.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "exchange/csvprofile.hpp"

// Where `column` stands among `header` (the header texts; by number where the profile has no
// header row), or -1.
int columnIndex(const CsvColumn& column, const std::vector<std::string>& header);

// The header row of `profile` in `text`: where it starts, on which line, split by which separator.
struct HeaderPlace {
  size_t at = 0;
  int line = 1;
  char separator = ';';
  int held = 0;                        // the profile's columns it holds
  const CsvColumn* missing = nullptr;  // the first it lacks
};

// The line holding all the columns of `profile` among the first lines (the one after its
// lines to skip looked at first); else the line holding the most of them, for the message.
HeaderPlace findHeader(const std::string& text, const CsvProfile& profile);

// The built-in profile whose header row stands among the first 40 lines of `bytes`, or nullptr.
const CsvProfile* detectCsvProfile(const std::string& bytes);
