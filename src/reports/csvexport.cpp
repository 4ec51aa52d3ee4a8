/*
 * Joins the bookings of all accounts into one string, repeating the account's number and name on
 * each row, so an account without bookings leaves no row.
 */
#include "reports/csvexport.hpp"

#include "accounts/amounttext.hpp"

namespace {

// Quoted when it holds a separator, a quote or a line end; quotes doubled.
std::string field(const std::string& text) {
  // For example, a,"b" becomes "a,""b""", while text without these characters is returned
  // unchanged.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string csvText(const std::vector<ExportedAccount>& accounts) {
  std::string csv = "Konto,Kontoname,Datum,Empf\xC3\xA4nger,Memo,H\xC3\xA4ufigkeit,Betrag,Gebucht,Ablage,Datumstext\r\n";
  for (const ExportedAccount& account : accounts)
    for (const ExportedBooking& b : account.bookings) {
      // The values must keep the order of the names in the header row. Only a posted value of
      // exactly 1 is written as 1.
      csv += std::to_string(account.number) + "," + field(account.name) + "," + b.isoDate + "," +
             field(exportText(b.booking.payee)) + "," + field(exportText(b.booking.memo)) + "," +
             field(frequencyName(b.booking.frequency)) + "," + plainAmountText(b.booking.amount, 0) + "," +
             (b.booking.posted == 1 ? "1" : "0") + "," + (b.archived ? "1" : "0") + "," + field(exportText(b.booking.date)) + "\r\n";
    }
  return csv;
}
