// Account statements as CSV, described by a profile: the built-in ones for the common German
// bank layouts, or a rules file of the same form.
#pragma once

#include <string>
#include <vector>

#include "exchange/statement.hpp"

enum class CsvEncoding { Utf8, Windows1252 };  // Windows-1252 stands for ISO-8859-1 too

// Which column holds what: a column is named by its header text, as the bank writes it.
struct CsvProfile {
  std::string name;             // "sparkasse", ... ; the rules file's name for --rules
  char separator = ';';
  CsvEncoding encoding = CsvEncoding::Utf8;
  int skipLines = 0;            // lines before the header row
  std::string bookingDate;      // column of the booking date
  std::string valueDate;        // column of the value date, taken where the booking date is empty
  std::string amount;           // column of the signed amount; empty when debit and credit are apart
  std::string debit;            // column of the debit (its amount taken as negative)
  std::string credit;           // column of the credit
  std::string payee;            // column of the counterparty's name
  std::string purpose;          // column of the purpose
  std::string dateFormat = "DD.MM.YYYY";  // also "DD.MM.YY", "YYYY-MM-DD"
  bool decimalComma = true;     // "1.234,56"; false: "1,234.56"
};

// The built-in profiles, by name.
const std::vector<CsvProfile>& builtInCsvProfiles();
// The built-in profile called `name`, or nullptr.
const CsvProfile* findCsvProfile(const std::string& name);
// The built-in profile whose header row `bytes` hold (after its lines to skip), or nullptr.
const CsvProfile* detectCsvProfile(const std::string& bytes);

// A rules file (its form is the README's) read into a profile. Throws StatementError naming
// the line of a wrong or missing key.
CsvProfile readCsvRules(const std::string& bytes, const std::string& file);

// The statement that `bytes`, the file named `file`, hold under `profile`. Throws
// StatementError naming the line and the column of a missing column, an unreadable amount or
// a date that is no date.
Statement readCsvStatement(const std::string& bytes, const std::string& file, const CsvProfile& profile);
