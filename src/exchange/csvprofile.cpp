#include "exchange/csvprofile.hpp"

#include <string>
#include <utility>
#include <vector>

#include "exchange/statement.hpp"

namespace {

CsvColumn named(std::vector<std::string> names) { return CsvColumn{std::move(names), 0}; }

// The layouts as the banks write their exports. The value date is named only where the export
// has one. Where the export has a column for each side of a payment, a debit's counterparty is
// its payee and a credit's its payer; the other column names the account holder.
const std::vector<CsvProfile> profiles = {
    // Sparkasse, "CSV-CAMT" (and the older "CSV-MT940" of the same columns): quoted fields,
    // two-digit years, Windows-1252 or UTF-8 as chosen.
    {.name = "sparkasse", .bookingDate = named({"Buchungstag"}), .valueDate = named({"Valutadatum"}),
     .amount = named({"Betrag"}), .payee = named({"Beguenstigter/Zahlungspflichtiger"}),
     .purpose = named({"Verwendungszweck"}), .status = named({"Info"}), .pendingTexts = {"Umsatz vorgemerkt"},
     .dateFormat = "DD.MM.YY"},
    // Volksbanken und Raiffeisenbanken today.
    {.name = "volksbank", .bookingDate = named({"Buchungstag"}), .valueDate = named({"Valutadatum"}),
     .amount = named({"Betrag"}), .payee = named({"Name Zahlungsbeteiligter"}), .purpose = named({"Verwendungszweck"})},
    // The cooperative banks' older "Umsatzanzeige": ISO-8859-1, an unsigned amount with "S" or
    // "H" in a column without a header text, opening and closing balance rows below the
    // bookings. The counterparty of either side stands in one column, the account holder in
    // "Auftraggeber/Zahlungsempf\xC3\xA4nger".
    {.name = "umsatzanzeige", .encoding = CsvEncoding::Windows1252, .bookingDate = named({"Buchungstag"}),
     .valueDate = named({"Valuta"}), .amount = named({"Umsatz"}), .sign = named({""}),
     .payee = named({"Empf\xC3\xA4nger/Zahlungspflichtiger"}), .purpose = named({"Vorgang/Verwendungszweck"})},
    // DKB since 2023: UTF-8 with a byte order mark, ";" or "," between fields, the account and
    // its balance before the header; the column was "Betrag" at first.
    {.name = "dkb", .encoding = CsvEncoding::Utf8, .bookingDate = named({"Buchungsdatum"}),
     .valueDate = named({"Wertstellung"}), .amount = named({"Betrag (\xE2\x82\xAC)", "Betrag"}),
     .payee = named({"Zahlungsempf\xC3\xA4nger*in"}), .payer = named({"Zahlungspflichtige*r"}),
     .purpose = named({"Verwendungszweck"}), .status = named({"Status"}), .pendingTexts = {"Vorgemerkt"},
     .dateFormat = "DD.MM.YY"},
    // DKB before 2023: ISO-8859-1, the account, the period and the balance before the header.
    {.name = "dkb-alt", .encoding = CsvEncoding::Windows1252, .bookingDate = named({"Buchungstag"}),
     .valueDate = named({"Wertstellung"}), .amount = named({"Betrag (EUR)"}),
     .payee = named({"Auftraggeber / Beg\xC3\xBCnstigter"}), .purpose = named({"Verwendungszweck"})},
    // ING: ISO-8859-1, the account, the period and notes before the header; "Valuta" in older
    // exports.
    {.name = "ing", .encoding = CsvEncoding::Windows1252, .bookingDate = named({"Buchung"}),
     .valueDate = named({"Wertstellungsdatum", "Valuta"}), .amount = named({"Betrag"}),
     .payee = named({"Auftraggeber/Empf\xC3\xA4nger"}), .purpose = named({"Verwendungszweck"})},
    // Commerzbank: the counterparty is part of the booking text.
    {.name = "commerzbank", .bookingDate = named({"Buchungstag"}), .valueDate = named({"Wertstellung"}),
     .amount = named({"Betrag"}), .purpose = named({"Buchungstext"})},
    // Deutsche Bank, and Postbank since it moved to it: the account and balances before the
    // header, debit and credit in "Soll" and "Haben" (older exports: "Betrag"), a closing
    // "Kontostand" row.
    {.name = "deutschebank", .bookingDate = named({"Buchungstag"}), .valueDate = named({"Wert"}),
     .amount = named({"Betrag"}), .debit = named({"Soll"}), .credit = named({"Haben"}),
     .payee = named({"Beg\xC3\xBCnstigter / Auftraggeber"}), .purpose = named({"Verwendungszweck"})},
    // Postbank before: Windows-1252, "Umsatzauskunft" and the account before the header, a
    // closing "Kontostand" row.
    {.name = "postbank", .encoding = CsvEncoding::Windows1252, .bookingDate = named({"Buchungstag"}),
     .valueDate = named({"Wertstellung"}), .amount = named({"Betrag (\xE2\x82\xAC)"}),
     .payee = named({"Empf\xC3\xA4nger"}), .payer = named({"Auftraggeber"}), .purpose = named({"Buchungsdetails"})},
    // comdirect: Windows-1252, the account and its balance before the header, pending rows with
    // "offen" for their booking date, the old balance below the bookings.
    {.name = "comdirect", .encoding = CsvEncoding::Windows1252, .bookingDate = named({"Buchungstag"}),
     .valueDate = named({"Wertstellung (Valuta)"}), .amount = named({"Umsatz in EUR"}),
     .purpose = named({"Buchungstext"}), .status = named({"Buchungstag"}), .pendingTexts = {"offen"},
     .labelledPurpose = true},
    // Consorsbank: Windows-1252.
    {.name = "consorsbank", .encoding = CsvEncoding::Windows1252, .bookingDate = named({"Buchung"}),
     .valueDate = named({"Valuta"}), .amount = named({"Betrag in EUR"}), .payee = named({"Sender / Empf\xC3\xA4nger"}),
     .purpose = named({"Verwendungszweck"})},
    // N26 today: "," between fields, ISO dates, the decimal point.
    {.name = "n26", .encoding = CsvEncoding::Utf8, .bookingDate = named({"Booking Date"}),
     .valueDate = named({"Value Date"}), .amount = named({"Amount (EUR)"}), .payee = named({"Partner Name"}),
     .purpose = named({"Payment Reference"}), .dateFormat = "YYYY-MM-DD", .decimalComma = false},
    // N26 as from 2017, in English or German.
    {.name = "n26-alt", .encoding = CsvEncoding::Utf8, .bookingDate = named({"Date", "Datum"}),
     .amount = named({"Amount (EUR)", "Betrag (EUR)"}), .payee = named({"Payee", "Empf\xC3\xA4nger"}),
     .purpose = named({"Payment reference", "Verwendungszweck"}), .dateFormat = "YYYY-MM-DD", .decimalComma = false},
};

}  // namespace

const std::vector<CsvProfile>& builtInCsvProfiles() { return profiles; }

const CsvProfile* findCsvProfile(const std::string& name) {
  for (const CsvProfile& profile : profiles) {
    if (profile.name == name) return &profile;
  }
  return nullptr;
}

bool columnGiven(const CsvColumn& column) { return !column.names.empty() || column.number > 0; }

std::string columnName(const CsvColumn& column) {
  return column.names.empty() ? std::to_string(column.number) : quotedText(column.names.front());
}
