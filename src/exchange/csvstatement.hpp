// Account statements as CSV, described by a profile: the built-in ones for the common German
// bank layouts, or a rules file of the same form.
#pragma once

#include <string>
#include <vector>

#include "exchange/statement.hpp"

// Auto: UTF-8 where the bytes are valid UTF-8, else Windows-1252, for banks that write either.
// Windows-1252 stands for ISO-8859-1 too.
enum class CsvEncoding { Utf8, Windows1252, Auto };

// A column: by its header text, any of `names` (compared trimmed, quotes removed), or in a
// file without a header row by its `number` from 1. Neither: the profile has no such column.
struct CsvColumn {
  std::vector<std::string> names = {};
  int number = 0;
};

// Which column holds what.
struct CsvProfile {
  std::string name = {};        // "sparkasse", ... ; the rules file's name for --rules
  char separator = 0;           // ';', ',' or '\t'; 0: whichever of them splits the header row into its columns
  CsvEncoding encoding = CsvEncoding::Auto;  // a UTF-8 byte order mark means UTF-8 whatever it says
  bool header = true;           // false: no header row, the columns go by number
  int skipLines = 0;            // lines before the header row (where it is looked for first) or the first row
  CsvColumn bookingDate = {};   // the booking date
  CsvColumn valueDate = {};     // the value date, taken where the booking date is empty
  CsvColumn amount = {};        // the amount, signed unless a sign column says; or else debit and credit
  CsvColumn debit = {};         // the debit (its amount taken as negative)
  CsvColumn credit = {};        // the credit
  CsvColumn sign = {};          // beside an unsigned amount: debitSign or creditSign
  std::string debitSign = "S";
  std::string creditSign = "H";
  CsvColumn payee = {};         // the counterparty; of a debit only where payer is named
  CsvColumn payer = {};         // the counterparty of a credit
  CsvColumn purpose = {};       // the purpose; a SEPA purpose gives its memo (after "SVWZ+")
  CsvColumn status = {};        // the column whose text says that the bank has not booked the row yet
  std::vector<std::string> pendingTexts = {};  // those texts ("Umsatz vorgemerkt"), compared ignoring ASCII case
  // The currency of the amount, where the export has the column: anything but EUR is refused.
  CsvColumn currency = {{"Waehrung", "W\xC3\xA4hrung", "Currency"}, 0};
  // The purpose column holds the counterparty too, labelled: "Auftraggeber: NAME Buchungstext:
  // TEXT Ref. ..." or "Empfänger: NAME Kto/IBAN: ... Buchungstext: TEXT Ref. ..." (comdirect).
  bool labelledPurpose = false;
  std::string dateFormat = "DD.MM.YYYY";  // also "DD.MM.YY" (four-digit years read too), "YYYY-MM-DD"
  bool decimalComma = true;     // "1.234,56"; false: "1,234.56"
};

// The built-in profiles, by name.
const std::vector<CsvProfile>& builtInCsvProfiles();
// The built-in profile called `name`, or nullptr.
const CsvProfile* findCsvProfile(const std::string& name);
// The built-in profile whose header row stands among the first 40 lines of `bytes`, or nullptr.
const CsvProfile* detectCsvProfile(const std::string& bytes);

// A rules file (its form is the README's) read into a profile. Throws StatementError naming
// the line of a wrong or missing key.
CsvProfile readCsvRules(const std::string& bytes, const std::string& file);

// The statement that `bytes`, the file named `file`, hold under `profile`, read from its
// header row on. Rows the bank marks as not booked yet are entries with `pending`; balance
// rows ("Anfangssaldo", "Kontostand", ...) are no entries. Throws StatementError naming the
// line and the column of a missing column, an unreadable amount or a date that is no date.
Statement readCsvStatement(const std::string& bytes, const std::string& file, const CsvProfile& profile);
