// Account statements as CSV, read as a profile describes them: a built-in one for a common
// German bank layout (csvprofile), or a rules file of the same form (csvrules).
#pragma once

#include <string>

#include "exchange/csvprofile.hpp"
#include "exchange/statement.hpp"

// The statement that `bytes`, the file named `file`, hold under `profile`, read from its
// header row on. Rows the bank marks as not booked yet are entries with `pending`; balance
// rows ("Anfangssaldo", "Kontostand", ...) are no entries. Throws StatementError naming the
// line and the column of a missing column, an unreadable amount or a date that is no date, and
// for an empty file.
Statement readCsvStatement(const std::string& bytes, const std::string& file, const CsvProfile& profile);
