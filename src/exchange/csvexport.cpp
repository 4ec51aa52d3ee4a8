#include "exchange/csvexport.hpp"

#include <string_view>

#include "accounts/amounttext.hpp"

namespace {

// A text field: quoted when it holds a separator, a quote or a line end, quotes doubled. One
// that opens with what a spreadsheet takes for a formula ("=", "+", "-", "@", a tab or a
// carriage return) gets a "'" in front, so that it stays text.
std::string field(const std::string& text) {
  const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
  const std::string guarded = formula ? "'" + text : text;
  if (guarded.find_first_of(",\"\r\n") == std::string::npos) return guarded;
  std::string quoted = "\"";
  for (const char c : guarded) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

void writeCsv(const std::vector<ExportedAccount>& accounts, const std::vector<BookingPlace>& places,
              const BookingAt& bookingAt, const ExportSink& put) {
  put("Konto,Kontoname,Datum,Empf\xC3\xA4nger,Memo,H\xC3\xA4ufigkeit,Betrag,Gebucht,Ablage,Datumstext\r\n");
  for (const BookingPlace& place : places) {
    const ExportedAccount& account = accounts[static_cast<size_t>(place.account)];
    const ExportedBooking b = bookingAt(place);
    put(std::to_string(account.number) + "," + field(account.name) + "," + b.isoDate + "," +
        field(exportText(b.booking.payee)) + "," + field(exportText(b.booking.memo)) + "," +
        field(frequencyName(b.booking.frequency)) + "," + plainAmountText(b.booking.amount, 0) + "," +
        (b.booking.posted == 1 ? "1" : "0") + "," + (b.archived ? "1" : "0") + "," + field(exportText(b.booking.date)) +
        "\r\n");
  }
}

std::string csvText(const std::vector<ExportedAccount>& accounts) {
  std::string csv;
  writeCsv(
      accounts, placesOf(accounts),
      [&](const BookingPlace& place) {
        return accounts[static_cast<size_t>(place.account)].bookings[static_cast<size_t>(place.position)];
      },
      [&](const std::string& text) { csv += text; });
  return csv;
}
