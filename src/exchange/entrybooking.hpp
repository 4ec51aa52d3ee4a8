// The booking a bank statement's entry becomes, as the editor would store it: its texts as the
// editor's fields hold them, its date and amount as the books do.
#pragma once

#include <string>

#include "exchange/statement.hpp"
#include "store/records.hpp"

// UTF-8 text as a text field of the editor holds it: CP437, what CP437 lacks transliterated
// ("€" -> "EUR", "–" -> "-", "š" -> "S", anything unknown "?"), upper-cased by the field's
// rule (a-z, ä, ö, ü; ß and the other letters stay), blanks and line breaks made single blanks,
// none at either end. Not cut.
std::string bookingText(const std::string& utf8);

// The booking an entry becomes: date "dd.mm.yy", payee (the counterparty, else the first words
// of the purpose) and memo (the purpose), each cut to 27 and padded with blanks to it, the amount, "einmalig", posted when
// the date is not after today. Throws StatementError naming the entry for a date the two-digit
// year cannot store (before 1980, after 2079) or an amount beyond the amount range (said as the
// file writes it, where the entry has that).
BookingRecord bookingForEntry(const StatementEntry& entry, const std::string& file);
