// The layouts of CSV statements, each described by a profile: which column holds what, how
// dates and amounts are written; the built-in ones for the common German bank layouts.
#pragma once

#include <string>
#include <vector>

#include "exchange/csvencoding.hpp"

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

// Whether the profile names the column, by header text or by number.
bool columnGiven(const CsvColumn& column);
// The column's name in messages: the first header text (cut as a quoted text), or its number.
std::string columnName(const CsvColumn& column);
