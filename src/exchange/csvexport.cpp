#include "exchange/csvexport.hpp"

#include <array>
#include <string_view>

#include "exchange/transferpairs.hpp"

namespace {

// A text field: quoted when it holds the form's separator, a quote or a line end, quotes
// doubled. One that opens with what a spreadsheet takes for a formula ("=", "+", "-", "@", a
// tab or a carriage return) gets a "'" in front, so that it stays text.
void appendField(std::string& out, std::string_view text, const CsvForm& form) {
  const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
  // One pass over the text: most fields need no quotes.
  bool quote = false;
  for (const char c : text)
    if (c == form.separator || c == '"' || c == '\r' || c == '\n') {
      quote = true;
      break;
    }
  if (!quote) {
    if (formula) out += '\'';
    out += text;
    return;
  }
  out += '"';
  if (formula) out += '\'';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// The amount with two decimals behind the form's decimal mark, and no thousands mark.
void appendAmount(std::string& out, double amount, const CsvForm& form) {
  const size_t from = out.size();
  appendAmountText(out, amount);
  if (form.decimalMark == '.') return;
  const size_t point = out.rfind('.');
  if (point != std::string::npos && point >= from) out[point] = form.decimalMark;
}

}  // namespace

void writeCsv(const std::vector<ExportedAccount>& accounts, const std::vector<BookingPlace>& places,
              const BookingAt& bookingAt, const ExportSink& put, const CsvForm& form, const CategoryRules& rules) {
  const char separator = form.separator;
  // Each account's number and name, and the frequencies' names, as fields made once.
  std::vector<std::string> accountFields;
  for (const ExportedAccount& account : accounts) {
    std::string fields = std::to_string(account.number) + separator;
    appendField(fields, account.name, form);
    accountFields.push_back(fields + separator);
  }
  std::array<std::string, 6> frequencies;  // by code; "ohne" outside 1..5
  for (size_t f = 0; f < frequencies.size(); ++f)
    appendField(frequencies[f], frequencyName(static_cast<int>(f)), form);
  // Put in pieces of some 64 KiB, not row by row.
  constexpr size_t piece = 1 << 16;
  std::string text = form.byteOrderMark ? "\xEF\xBB\xBF" : "";
  for (const char* name : {"Konto", "Kontoname", "Datum", "Empf\xC3\xA4nger", "Memo", "H\xC3\xA4ufigkeit", "Betrag",
                           "Gebucht", "Ablage"})
    (text += name) += separator;
  text += "Datumstext";
  // The transfers are known only once every date's bookings have been paired: one pass first.
  std::vector<bool> transfers;
  std::vector<std::string> categoryFields;
  if (rules.present) {
    (text += separator) += "Kategorie";
    transfers = transferFlags(places, bookingAt);
    for (const std::string& name : rules.names) {
      std::string field(1, separator);
      appendField(field, name, form);
      categoryFields.push_back(field);
    }
  }
  text += "\r\n";
  text.reserve(piece + 4096);
  std::string utf8;
  for (size_t k = 0; k < places.size(); ++k) {
    const BookingPlace& place = places[k];
    const ExportedBooking b = bookingAt(place);
    text += accountFields[static_cast<size_t>(place.account)];
    text += b.isoDate;
    text += separator;
    for (const std::string* cp437 : {&b.booking.payee, &b.booking.memo}) {
      utf8.clear();
      appendExportText(utf8, *cp437);
      appendField(text, utf8, form);
      text += separator;
    }
    const int frequency = b.booking.frequency;
    text += frequencies[frequency >= Once && frequency <= Yearly ? static_cast<size_t>(frequency) : 0];
    text += separator;
    appendAmount(text, b.booking.amount, form);
    text += separator;
    text += b.booking.posted == 1 ? '1' : '0';
    text += separator;
    text += b.archived ? '1' : '0';
    text += separator;
    utf8.clear();
    appendExportText(utf8, b.booking.date);
    appendField(text, utf8, form);
    if (rules.present) text += categoryFields[bookingCategory(rules, b.booking, transfers[k])];
    text += "\r\n";
    if (text.size() >= piece) {
      put(text);
      text.clear();
    }
  }
  if (!text.empty()) put(text);
}

std::string csvText(const std::vector<ExportedAccount>& accounts, const CsvForm& form, const CategoryRules& rules) {
  std::string csv;
  writeCsv(
      accounts, placesOf(accounts),
      [&](const BookingPlace& place) {
        return accounts[static_cast<size_t>(place.account)].bookings[static_cast<size_t>(place.position)];
      },
      [&](const std::string& text) { csv += text; }, form, rules);
  return csv;
}
