// The books as CSV (RFC 4180, UTF-8, CR LF): a header row, then one row per booking.
#pragma once

#include <string>
#include <vector>

#include "reports/exportbooks.hpp"

// Columns: Konto, Kontoname, Datum (ISO 8601), Empfänger, Memo, Häufigkeit, Betrag (decimal
// point, two decimals), Gebucht (1 or 0), Ablage (1 for an archived booking).
std::string csvText(const std::vector<ExportedAccount>& accounts);
