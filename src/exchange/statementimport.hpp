// Booking bank statements into an account: each entry becomes a booking as the editor would
// store it, those already in the account are left out, and the rest go in by date, all as one
// change set.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exchange/statement.hpp"
#include "store/datetext.hpp"

enum class StatementFormat { Csv, Camt, Mt940 };

// What the bytes of a statement file look like: XML (CAMT, whose reader says what any other
// XML is), MT940 text (a ":20:" line or the SWIFT wrapper "{1:"), else CSV. A file of nothing but
// blanks goes to a reader that refuses it as empty, as each reader does.
StatementFormat guessStatementFormat(const std::string& bytes);

struct ImportRequest {
  int account = 0;            // its number
  DateNumber from = 0;        // entries before this date are left out; 0 for none
  bool dryRun = false;        // say what would be booked, change nothing
  int windowDays = 7;         // how far a booking of the books may lie from the entry it stands for
};

// The import once the command line is read: the books' lock, the data check, the account,
// then the statements (`readStatements`, which throws StatementError for a file that is no
// statement), then the bookings as one change set. Answers the exit code: 0 with the lines to
// print in `report` (German, UTF-8: per statement entries read, booked, already there, the new
// "Endsaldo:" and whether it agrees with the statement's closing balance; in a dry run each
// entry's booking too), 1 with the reason in `message` when nothing was changed. `deliver`,
// where given, gets the report before anything is booked; false from it (the lines could not
// be written) books nothing.
int importStatements(const std::string& dir, const ImportRequest& request,
                     const std::function<std::vector<Statement>()>& readStatements, std::string& report,
                     std::string& message, const std::function<bool(const std::string&)>& deliver = {});
