// Rules files: a CSV layout of the user's own, one "key = value" a line, read into a profile.
#pragma once

#include <string>

#include "exchange/csvprofile.hpp"

// A rules file (its form is the README's) read into a profile. Throws StatementError naming
// the line of a wrong or missing key.
CsvProfile readCsvRules(const std::string& bytes, const std::string& file);
