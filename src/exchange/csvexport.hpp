// The books as CSV (RFC 4180, UTF-8, CR LF): a header row, then one row per booking.
#pragma once

#include <string>
#include <vector>

#include "exchange/exportbooks.hpp"

// Columns: Konto, Kontoname, Datum (ISO 8601), Empfänger, Memo, Häufigkeit, Betrag (decimal
// point, two decimals), Gebucht (1 or 0), Ablage (1 for an archived booking), Datumstext (the
// date as stored: 31.2.26 where Datum says 2026-02-28). The last column is the newest, so that
// the columns before it keep their places. A text that opens with "=", "+", "-", "@", a tab or a
// carriage return has a "'" in front, as spreadsheets would take it for a formula; the
// numbers (Konto, Betrag, Gebucht, Ablage) and Datum stay as they are.
std::string csvText(const std::vector<ExportedAccount>& accounts);

// The same rows written one by one, for `places` as scanExportBooks or placesOf give them.
void writeCsv(const std::vector<ExportedAccount>& accounts, const std::vector<BookingPlace>& places,
              const BookingAt& bookingAt, const ExportSink& put);
