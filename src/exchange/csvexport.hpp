// The books as CSV (UTF-8, CR LF): a header row, then one row per booking, in one of two
// forms: RFC 4180 for programs, or the form a spreadsheet in a German locale opens by a double
// click.
#pragma once

#include <string>
#include <vector>

#include "exchange/categories.hpp"
#include "exchange/exportbooks.hpp"

// What tells the two forms apart. The plain form is RFC 4180: "," between fields and a decimal
// point. A spreadsheet in a German locale splits a file it opens by the locale's list
// separator ";" and reads numbers with its decimal comma; Excel takes the file for UTF-8 only
// behind a byte order mark. Either form quotes a field that holds its separator, a quote or a
// line end, quotes doubled, and writes no thousands mark.
struct CsvForm {
  char separator = ',';
  char decimalMark = '.';
  bool byteOrderMark = false;
};
inline constexpr CsvForm Rfc4180Csv{',', '.', false};
inline constexpr CsvForm GermanSpreadsheetCsv{';', ',', true};

// Columns: Konto, Kontoname, Datum (ISO 8601), Empfänger, Memo, Häufigkeit, Betrag (two
// decimals), Gebucht (1 or 0), Ablage (1 for an archived booking), Datumstext (the date as
// stored: 31.2.26 where Datum says 2026-02-28). The last column is the newest, so that the
// columns before it keep their places. A text that opens with "=", "+", "-", "@", a tab or a
// carriage return has a "'" in front, as spreadsheets would take it for a formula; the
// numbers (Konto, Betrag, Gebucht, Ablage) and Datum stay as they are. Datum is ISO 8601 in
// both forms: spreadsheets read it as a date whatever their locale. With category rules
// present a last column Kategorie follows: the booking's category, "Umbuchung" for either half
// of a transfer between two exported accounts (transferpairs.hpp).
std::string csvText(const std::vector<ExportedAccount>& accounts, const CsvForm& form = Rfc4180Csv,
                    const CategoryRules& rules = {});

// The same rows written one by one, for `places` as scanExportBooks or placesOf give them.
void writeCsv(const std::vector<ExportedAccount>& accounts, const std::vector<BookingPlace>& places,
              const BookingAt& bookingAt, const ExportSink& put, const CsvForm& form = Rfc4180Csv,
              const CategoryRules& rules = {});
