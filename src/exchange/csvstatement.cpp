// Account statements as CSV. The bytes become UTF-8 first, as the profile's encoding says (a
// UTF-8 byte order mark means UTF-8 whatever it says), then fields split as RFC 4180 has them:
// a field in double quotes may hold the separator, line breaks and doubled quotes.
//
// The header row is found by its content among the first 40 lines, wherever the bank's
// preamble ends, with the separator (";", "," or tab) that splits it into the profile's
// columns; the rows below it are read. A row the bank marks as not booked yet (its status
// column holds one of the profile's pending texts) is an entry with `pending`; such a row whose
// date the bank leaves open ("offen") keeps the default date, for the import leaves it out. A
// balance row, one whose field outside the payee and purpose columns says "Anfangssaldo",
// "Endsaldo", "Kontostand", "Alter Kontostand", ..., is skipped wherever it stands.
//
// A rules file describes a layout of its own, one "key = value" a line; blank lines and lines
// starting with '#' are skipped; a value may stand in double quotes (separator = ";"). Keys
// are written as here; a column is named by its header text, as the bank writes it, or with
// header = none by its number from 1. The keys:
//   separator   = ; | , | tab          (default: the one that splits the header row; ; without one)
//   encoding    = utf-8 | iso-8859-1 | windows-1252 | auto
//                                      (default auto: UTF-8 where the bytes are valid UTF-8,
//                                      else Windows-1252; utf-8 refuses bytes that are not)
//   header      = first | none         (default first: a header row names the columns)
//   skipLines   = N                    lines before the header row, where it is looked for
//                                      first; with header = none before the first row (default 0)
//   bookingDate = COLUMN               } at least one of the two
//   valueDate   = COLUMN               }
//   amount      = COLUMN               the signed amount, or else both of:
//   debit       = COLUMN               taken as negative whatever its sign
//   credit      = COLUMN
//   sign        = COLUMN               beside an unsigned amount: debitSign or creditSign;
//                                      "" names a column whose header text is blank
//   debitSign   = TEXT                 (default S)
//   creditSign  = TEXT                 (default H)
//   payee       = COLUMN               the counterparty (optional); of debits only where payer is given
//   payer       = COLUMN               the counterparty of credits (optional)
//   purpose     = COLUMN               (optional)
//   status      = COLUMN               (optional) the column that marks rows not booked yet
//   pending     = TEXT                 its text for them; the key may be repeated
//   currency    = COLUMN               (default Waehrung, Währung or Currency where there is
//                                      one) a row in another currency than EUR is refused
//   dateFormat  = DD.MM.YYYY | DD.MM.YY | YYYY-MM-DD   (default DD.MM.YYYY)
//   decimal     = comma | point        (default comma)
#include "exchange/csvstatement.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exchange/textencoding.hpp"
#include "store/datetext.hpp"

namespace {

const std::string byteOrderMark = "\xEF\xBB\xBF";
constexpr int headerLinesLooked = 40;

struct CsvRow {
  int line = 0;  // the line it starts on, from 1
  std::vector<std::string> fields;
};

std::string trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

// A header field as it is compared: trimmed, a pair of quotes around it (the field was quoted
// after a blank, so the splitting left them) and the blanks inside them gone.
std::string headerText(const std::string& field) {
  std::string text = trimmed(field);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = trimmed(text.substr(1, text.size() - 2));
  return text;
}

std::string lineText(int line) { return "Zeile " + std::to_string(line); }

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t at = 0; at < a.size(); ++at) {
    char x = a[at], y = b[at];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
// The text from `start` on split into rows; a quoted field left open is refused.
std::vector<CsvRow> splitRows(const std::string& text, size_t start, int firstLine, char separator,
                              const std::string& file) {
  std::vector<CsvRow> rows;
  size_t at = start;
  int line = firstLine;
  while (at < text.size()) {
    CsvRow row;
    row.line = line;
    std::string field;
    bool rowEnded = false;
    while (!rowEnded) {
      if (at < text.size() && text[at] == '"') {
        const int quoteLine = line;
        ++at;
        for (;;) {
          if (at >= text.size()) {
            throw StatementError{file, lineText(quoteLine), "ein Feld in Anf\xC3\xBChrungszeichen endet nicht"};
          }
          const char c = text[at++];
          if (c == '"') {
            if (at < text.size() && text[at] == '"') {
              field += '"';
              ++at;
            } else {
              break;
            }
          } else {
            if (c == '\n' || (c == '\r' && (at >= text.size() || text[at] != '\n'))) ++line;
            field += c;
          }
        }
      }
      // Unquoted text, or what follows a closing quote up to the separator, taken as it is.
      while (at < text.size() && text[at] != separator && text[at] != '\n' && text[at] != '\r') {
        field += text[at++];
      }
      row.fields.push_back(field);
      field.clear();
      if (at >= text.size()) {
        rowEnded = true;
      } else if (text[at] == separator) {
        ++at;
      } else {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
        ++at;
        ++line;
        rowEnded = true;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The offset after `count` lines from `start`; `line` counts them.
size_t afterLines(const std::string& text, size_t start, int count, int& line) {
  size_t at = start;
  for (int skipped = 0; skipped < count && at < text.size(); ++skipped) {
    while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
    if (at < text.size() && text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    if (at < text.size()) ++at;
    ++line;
  }
  return at;
}

// The bytes as UTF-8 in the encoding given, without a byte order mark (which means UTF-8).
// Banks state their encoding and one that writes Windows-1252 may write bytes that happen to be
// valid UTF-8, so a stated encoding is kept to; Auto serves the banks that offer both. Bytes
// stated as UTF-8 that are not are refused at their line when `strict`, for reading them as
// anything else would be a guess; else (to find a header) read as Auto.
std::string utf8Text(const std::string& bytes, CsvEncoding encoding, bool strict, const std::string& file) {
  std::string body = bytes;
  if (bytes.compare(0, byteOrderMark.size(), byteOrderMark) == 0) {
    body = bytes.substr(byteOrderMark.size());
    encoding = CsvEncoding::Utf8;
  }
  if (encoding == CsvEncoding::Windows1252) return windows1252ToUtf8(body);
  if (encoding == CsvEncoding::Auto || !strict || isValidUtf8(body)) return statementTextAsUtf8(body);
  // A UTF-8 sequence holds no line break, so the first line that is not valid UTF-8 is found
  // line by line.
  size_t at = 0;
  int line = 1;
  while (at < body.size()) {
    size_t end = at;
    while (end < body.size() && body[end] != '\n') ++end;
    if (!isValidUtf8(body.substr(at, end - at))) break;
    at = end + 1;
    ++line;
  }
  throw StatementError{file, lineText(line), "die Zeile ist kein UTF-8"};
}

bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<CalendarDate> parsedDate(const std::string& text, const std::string& format) {
  CalendarDate date;
  if (format == "YYYY-MM-DD") {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const std::string year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
    if (!allDigits(year) || !allDigits(month) || !allDigits(day)) return std::nullopt;
    date = {std::stoi(day), std::stoi(month), std::stoi(year)};
  } else {
    const size_t firstDot = text.find('.');
    const size_t secondDot = firstDot == std::string::npos ? firstDot : text.find('.', firstDot + 1);
    if (secondDot == std::string::npos) return std::nullopt;
    const std::string day = text.substr(0, firstDot);
    const std::string month = text.substr(firstDot + 1, secondDot - firstDot - 1);
    const std::string year = text.substr(secondDot + 1);
    // A bank that writes two-digit years writes four in some of its exports.
    const bool twoDigits = format == "DD.MM.YY" && year.size() == 2;
    if (!allDigits(day) || !allDigits(month) || !allDigits(year) || day.size() > 2 || month.size() > 2 ||
        (year.size() != 4 && !twoDigits)) {
      return std::nullopt;
    }
    // Two digits stand for a year as the program's two-digit years do.
    const int typed = std::stoi(year);
    date = {std::stoi(day), std::stoi(month), twoDigits ? fullYear(typed) : typed};
  }
  if (date.year < 1 || !isCalendarDate(date)) {
    return std::nullopt;
  }
  return date;
}

// "1.234,56", "-12,4", "12,40-", "+5", "-23,50 €" (or with the decimal point): the cents, or nothing.
std::optional<int64_t> parsedCents(const std::string& written, bool decimalComma) {
  std::string text = trimmed(written);
  for (const std::string currency : {"\xE2\x82\xAC", "EUR"}) {
    if (text.size() > currency.size() && text.compare(text.size() - currency.size(), currency.size(), currency) == 0) {
      text = trimmed(text.substr(0, text.size() - currency.size()));
      break;
    }
  }
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.erase(0, 1);
  } else if (!text.empty() && text.back() == '-') {
    negative = true;
    text.pop_back();
  }
  text = trimmed(text);
  const char decimalMark = decimalComma ? ',' : '.';
  const char thousandsMark = decimalComma ? '.' : ',';
  const size_t mark = text.find(decimalMark);
  std::string whole = mark == std::string::npos ? text : text.substr(0, mark);
  const std::string fraction = mark == std::string::npos ? "" : text.substr(mark + 1);
  if (mark != std::string::npos && (fraction.empty() || fraction.size() > 2 || !allDigits(fraction))) {
    return std::nullopt;
  }
  if (whole.find(thousandsMark) != std::string::npos) {
    // Groups of three after the first, as "1.234.567" writes them.
    std::string digits;
    size_t groupStart = 0;
    bool first = true;
    for (;;) {
      const size_t next = whole.find(thousandsMark, groupStart);
      const std::string group = whole.substr(groupStart, next == std::string::npos ? std::string::npos : next - groupStart);
      if (!allDigits(group) || (first ? group.size() > 3 : group.size() != 3)) return std::nullopt;
      digits += group;
      first = false;
      if (next == std::string::npos) break;
      groupStart = next + 1;
    }
    whole = digits;
  }
  if (whole.empty() && !fraction.empty()) whole.push_back('0');  // ",50"; an assignment of "0" draws a false -Wrestrict
  if (!allDigits(whole) || whole.size() > 15) return std::nullopt;
  int64_t cents = std::stoll(whole) * 100;
  if (fraction.size() == 1) cents += (fraction[0] - '0') * 10;
  if (fraction.size() == 2) cents += std::stoll(fraction);
  return negative ? -cents : cents;
}

bool columnGiven(const CsvColumn& column) { return !column.names.empty() || column.number > 0; }

// The column's name in messages: the first header text, or its number.
std::string columnName(const CsvColumn& column) {
  return column.names.empty() ? std::to_string(column.number) : column.names.front();
}

// The header row's fields as they are compared.
std::vector<std::string> headerTexts(const std::vector<std::string>& fields) {
  std::vector<std::string> texts;
  texts.reserve(fields.size());
  for (const std::string& field : fields) texts.push_back(headerText(field));
  return texts;
}

// Where `column` stands among `header` (the header texts; by number where the profile has no
// header row), or -1.
int columnIndex(const CsvColumn& column, const std::vector<std::string>& header) {
  if (column.number > 0) return column.number - 1;
  for (const std::string& name : column.names) {
    for (size_t at = 0; at < header.size(); ++at) {
      if (header[at] == name) return static_cast<int>(at);
    }
  }
  return -1;
}

// The columns of `profile` that `header` holds, and the first it lacks (nullptr: none).
int heldColumns(const std::vector<std::string>& header, const CsvProfile& profile, const CsvColumn*& missing) {
  int held = 0;
  missing = nullptr;
  for (const CsvColumn* column : {&profile.bookingDate, &profile.valueDate, &profile.amount, &profile.debit,
                                  &profile.credit, &profile.sign, &profile.payee, &profile.payer, &profile.purpose,
                                  &profile.status}) {
    if (!columnGiven(*column)) continue;
    if (columnIndex(*column, header) >= 0) {
      ++held;
    } else if (!missing) {
      missing = column;
    }
  }
  return held;
}

// The header row of `profile` in `text`: where it starts, on which line, split by which separator.
struct HeaderPlace {
  size_t at = 0;
  int line = 1;
  char separator = ';';
  int held = 0;                        // the profile's columns it holds
  const CsvColumn* missing = nullptr;  // the first it lacks
};

// The line holding all the columns of `profile` among the first lines (the one after its
// lines to skip looked at first); else the line holding the most of them, for the message.
HeaderPlace findHeader(const std::string& text, const CsvProfile& profile) {
  const std::vector<char> separators =
      profile.separator != 0 ? std::vector<char>{profile.separator} : std::vector<char>{';', ',', '\t'};
  HeaderPlace best;
  best.line = profile.skipLines + 1;
  best.separator = separators.front();
  // Whether the line from `at` is the header row.
  const auto headerAt = [&](size_t at, int line) {
    size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    const std::string content = text.substr(at, end - at);
    for (const char separator : separators) {
      std::vector<CsvRow> rows;
      try {
        rows = splitRows(content, 0, line, separator, "");
      } catch (const StatementError&) {
        continue;  // a quoted field over several lines is no header
      }
      if (rows.empty()) continue;
      const CsvColumn* missing = nullptr;
      const int held = heldColumns(headerTexts(rows[0].fields), profile, missing);
      if (held > best.held) best = {at, line, separator, held, missing};
      if (held > 0 && !missing) return true;
    }
    return false;
  };
  if (profile.skipLines > 0) {
    int line = 1;
    const size_t at = afterLines(text, 0, profile.skipLines, line);
    if (at < text.size() && headerAt(at, line)) return best;
  }
  size_t at = 0;
  int line = 1;
  for (int looked = 0; looked < headerLinesLooked && at < text.size(); ++looked) {
    if ((profile.skipLines == 0 || line != profile.skipLines + 1) && headerAt(at, line)) return best;
    at = afterLines(text, at, 1, line);
  }
  return best;
}

// Whether `row` is a balance row: one of its fields, outside the columns of free text, says so.
bool balanceRow(const CsvRow& row, const std::vector<int>& textColumns) {
  static const std::string balanceWords[] = {"Anfangssaldo",     "Endsaldo",    "Kontostand", "Alter Kontostand",
                                             "Neuer Kontostand", "Alter Saldo", "Neuer Saldo"};
  for (size_t at = 0; at < row.fields.size(); ++at) {
    bool freeText = false;
    for (const int column : textColumns) freeText = freeText || column == static_cast<int>(at);
    if (freeText) continue;
    const std::string field = trimmed(row.fields[at]);
    if (field.empty() || (field[0] != 'A' && field[0] != 'E' && field[0] != 'K' && field[0] != 'N')) continue;
    for (const std::string& word : balanceWords) {
      if (field.compare(0, word.size(), word) == 0 &&
          (field.size() == word.size() || field[word.size()] == ' ' || field[word.size()] == ':')) {
        return true;
      }
    }
  }
  return false;
}

bool blankRow(const CsvRow& row) {
  for (const std::string& field : row.fields) {
    if (!trimmed(field).empty()) return false;
  }
  return true;
}
CsvColumn named(std::vector<std::string> names) { return CsvColumn{std::move(names), 0}; }

// The text after `label` in `text` up to the first of `ends` (or its end), trimmed; empty when
// the label is not there.
std::string labelled(const std::string& text, const std::string& label, const std::vector<std::string>& ends) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return "";
  const size_t from = at + label.size();
  size_t end = text.size();
  for (const std::string& marker : ends) end = std::min(end, text.find(marker, from));
  return trimmed(text.substr(from, end - from));
}

// "Auftraggeber: Arbeitgeber GmbH Buchungstext: Gehalt Dezember Ref. HC8C2" as payee
// "Arbeitgeber GmbH" and purpose "Gehalt Dezember"; a text without the labels stays as it is.
void splitLabelledPurpose(StatementEntry& entry) {
  const std::string& text = entry.purpose;
  const std::vector<std::string> nameEnds = {" Kto/IBAN:", " Buchungstext:"};
  std::string name;
  for (const char* label : {"Auftraggeber:", "Empf\xC3\xA4nger:"})
    if (text.rfind(label, 0) == 0) name = labelled(text, label, nameEnds);
  const std::string said = labelled(text, "Buchungstext:", {" Ref."});
  if (!name.empty()) entry.payee = name;
  if (!said.empty()) entry.purpose = said;
}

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

// The bytes of the first lines, where a header row is looked for.
std::string firstLines(const std::string& bytes) {
  size_t at = 0;
  for (int line = 0; line < headerLinesLooked && at < bytes.size(); ++line) {
    const size_t end = bytes.find('\n', at);
    at = end == std::string::npos ? bytes.size() : end + 1;
  }
  return bytes.substr(0, at);
}

// A line among the first, split by one of the separators into header texts.
struct HeaderCandidate {
  int line = 1;
  char separator = ';';
  std::vector<std::string> texts;
};

// Each of the first lines split by each separator, in the order of the lines.
std::vector<HeaderCandidate> headerCandidates(const std::string& text) {
  std::vector<HeaderCandidate> candidates;
  size_t at = 0;
  int line = 1;
  for (int looked = 0; looked < headerLinesLooked && at < text.size(); ++looked) {
    size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    const std::string content = text.substr(at, end - at);
    for (const char separator : {';', ',', '\t'}) {
      try {
        const std::vector<CsvRow> rows = splitRows(content, 0, line, separator, "");
        if (!rows.empty()) candidates.push_back({line, separator, headerTexts(rows[0].fields)});
      } catch (const StatementError&) {
        // A quoted field over several lines is no header.
      }
    }
    at = afterLines(text, at, 1, line);
  }
  return candidates;
}

}  // namespace

const std::vector<CsvProfile>& builtInCsvProfiles() { return profiles; }

const CsvProfile* findCsvProfile(const std::string& name) {
  for (const CsvProfile& profile : profiles) {
    if (profile.name == name) return &profile;
  }
  return nullptr;
}

const CsvProfile* detectCsvProfile(const std::string& bytes) {
  // The earliest header row; of the profiles it fits, the one that names the most columns.
  const std::string head = firstLines(bytes);
  const std::vector<HeaderCandidate> asWindows1252 = headerCandidates(utf8Text(head, CsvEncoding::Windows1252, false, ""));
  const std::vector<HeaderCandidate> asUtf8 = headerCandidates(utf8Text(head, CsvEncoding::Auto, false, ""));
  const CsvProfile* found = nullptr;
  int foundLine = 0, foundHeld = 0;
  for (const CsvProfile& profile : profiles) {
    for (const HeaderCandidate& candidate : profile.encoding == CsvEncoding::Windows1252 ? asWindows1252 : asUtf8) {
      if (profile.separator != 0 && candidate.separator != profile.separator) continue;
      const CsvColumn* missing = nullptr;
      const int held = heldColumns(candidate.texts, profile, missing);
      if (held == 0 || missing) continue;
      if (!found || candidate.line < foundLine || (candidate.line == foundLine && held > foundHeld)) {
        found = &profile;
        foundLine = candidate.line;
        foundHeld = held;
      }
      break;
    }
  }
  return found;
}

Statement readCsvStatement(const std::string& bytes, const std::string& file, const CsvProfile& profile) {
  const std::string text = utf8Text(bytes, profile.encoding, true, file);
  std::vector<CsvRow> rows;
  std::vector<std::string> header;
  if (profile.header) {
    const HeaderPlace place = findHeader(text, profile);
    if (place.missing) {
      if (place.held == 0) throw StatementError{file, lineText(place.line), "die Kopfzeile fehlt"};
      throw StatementError{file, lineText(place.line) + ", Spalte " + columnName(*place.missing),
                           "die Spalte fehlt in der Kopfzeile"};
    }
    rows = splitRows(text, place.at, place.line, place.separator, file);
    if (rows.empty()) throw StatementError{file, lineText(place.line), "die Kopfzeile fehlt"};
    header = headerTexts(rows.front().fields);
    rows.erase(rows.begin());
  } else {
    int line = 1;
    const size_t at = afterLines(text, 0, profile.skipLines, line);
    rows = splitRows(text, at, line, profile.separator != 0 ? profile.separator : ';', file);
  }
  const int bookingDate = columnIndex(profile.bookingDate, header);
  const int valueDate = columnIndex(profile.valueDate, header);
  const int amount = columnIndex(profile.amount, header);
  const int debit = columnIndex(profile.debit, header);
  const int credit = columnIndex(profile.credit, header);
  const int sign = columnIndex(profile.sign, header);
  const int payee = columnIndex(profile.payee, header);
  const int payer = columnIndex(profile.payer, header);
  const int purpose = columnIndex(profile.purpose, header);
  const int status = columnIndex(profile.status, header);
  const int currency = columnIndex(profile.currency, header);
  const std::vector<int> textColumns = {payee, payer, purpose};

  Statement statement;
  statement.file = file;
  for (const CsvRow& row : rows) {
    if (blankRow(row) || balanceRow(row, textColumns)) continue;
    const auto field = [&](int index, const CsvColumn& column) -> std::string {
      if (index < 0) return "";
      if (static_cast<size_t>(index) >= row.fields.size()) {
        throw StatementError{file, lineText(row.line) + ", Spalte " + columnName(column), "die Spalte fehlt in der Zeile"};
      }
      return trimmed(row.fields[static_cast<size_t>(index)]);
    };
    StatementEntry entry;
    entry.where = lineText(row.line);
    if (status >= 0) {
      const std::string said = field(status, profile.status);
      for (const std::string& pendingText : profile.pendingTexts) entry.pending = entry.pending || sameIgnoringCase(said, pendingText);
    }

    const std::string booked = field(bookingDate, profile.bookingDate);
    const std::optional<CalendarDate> bookedDate = parsedDate(booked, profile.dateFormat);
    const bool byValueDate = valueDate >= 0 && (booked.empty() || (entry.pending && !bookedDate));
    const CsvColumn& dateColumn = byValueDate ? profile.valueDate : profile.bookingDate;
    const std::string dateText = byValueDate ? field(valueDate, profile.valueDate) : booked;
    const std::optional<CalendarDate> date = byValueDate ? parsedDate(dateText, profile.dateFormat) : bookedDate;
    if (date) {
      entry.date = *date;
    } else if (!entry.pending) {
      throw StatementError{file, entry.where + ", Spalte " + columnName(bookingDate >= 0 ? dateColumn : profile.valueDate),
                           "das Datum \"" + dateText + "\" ist kein Datum"};
    }

    const auto cents = [&](int index, const CsvColumn& column) -> std::optional<int64_t> {
      const std::string amountText = field(index, column);
      if (amountText.empty()) return std::nullopt;
      const std::optional<int64_t> value = parsedCents(amountText, profile.decimalComma);
      if (!value) {
        throw StatementError{file, entry.where + ", Spalte " + columnName(column),
                             "der Betrag \"" + amountText + "\" ist keine Zahl"};
      }
      return value;
    };
    const std::optional<int64_t> debited = cents(debit, profile.debit);
    const std::optional<int64_t> credited = cents(credit, profile.credit);
    if (debited || credited) {
      const int64_t debitCents = debited.value_or(0);
      entry.cents = credited.value_or(0) - (debitCents < 0 ? -debitCents : debitCents);
    } else if (amount >= 0) {
      const std::optional<int64_t> value = cents(amount, profile.amount);
      if (!value) throw StatementError{file, entry.where + ", Spalte " + columnName(profile.amount), "der Betrag fehlt"};
      entry.cents = *value;
      if (sign >= 0) {
        const std::string said = field(sign, profile.sign);
        const int64_t size = *value < 0 ? -*value : *value;
        if (sameIgnoringCase(said, profile.debitSign)) {
          entry.cents = -size;
        } else if (sameIgnoringCase(said, profile.creditSign)) {
          entry.cents = size;
        } else {
          throw StatementError{file, entry.where + ", Spalte " + columnName(profile.sign),
                               "\"" + said + "\" ist weder " + profile.debitSign + " noch " + profile.creditSign};
        }
      }
    } else {
      throw StatementError{file, entry.where + ", Spalte " + columnName(profile.debit), "der Betrag fehlt"};
    }
    if (currency >= 0) {
      const std::string said = field(currency, profile.currency);
      if (!said.empty() && !sameIgnoringCase(said, "EUR") && said != "\xE2\x82\xAC")
        throw StatementError{file, entry.where + ", Spalte " + columnName(profile.currency),
                             "der Betrag ist in " + said + "; Talvero bucht nur Euro"};
    }
    entry.payee = singleBlanks(payer >= 0 && entry.cents > 0 ? field(payer, profile.payer) : field(payee, profile.payee));
    entry.purpose = singleBlanks(sepaMemo(field(purpose, profile.purpose)));
    if (profile.labelledPurpose) splitLabelledPurpose(entry);
    statement.entries.push_back(std::move(entry));
  }
  return statement;
}

CsvProfile readCsvRules(const std::string& bytes, const std::string& file) {
  CsvProfile profile;
  profile.name = file;
  const std::string text = utf8Text(bytes, CsvEncoding::Auto, false, file);
  std::vector<std::pair<CsvColumn*, int>> columnLines;  // each column given, with its line
  bool pendingGiven = false;
  size_t at = 0;
  int line = 1;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    const std::string content = trimmed(text.substr(at, end - at));
    const int thisLine = line;
    at = afterLines(text, at, 1, line);
    if (content.empty() || content[0] == '#') continue;
    const size_t equals = content.find('=');
    const std::string where = lineText(thisLine);
    if (equals == std::string::npos) throw StatementError{file, where, "\"Schl\xC3\xBCssel = Wert\" erwartet"};
    const std::string key = trimmed(content.substr(0, equals));
    std::string value = trimmed(content.substr(equals + 1));
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    if (quoted) value = value.substr(1, value.size() - 2);
    const auto wrongValue = [&]() {
      return StatementError{file, where, "der Wert \"" + value + "\" passt nicht zu " + key};
    };
    if (key.empty()) throw StatementError{file, where, "der Schl\xC3\xBCssel fehlt"};
    if (key == "separator") {
      if (value == ";" || value == ",") {
        profile.separator = value[0];
      } else if (value == "tab") {
        profile.separator = '\t';
      } else {
        throw wrongValue();
      }
    } else if (key == "encoding") {
      if (value == "utf-8") {
        profile.encoding = CsvEncoding::Utf8;
      } else if (value == "iso-8859-1" || value == "windows-1252") {
        profile.encoding = CsvEncoding::Windows1252;
      } else if (value == "auto") {
        profile.encoding = CsvEncoding::Auto;
      } else {
        throw wrongValue();
      }
    } else if (key == "header") {
      if (value != "first" && value != "none") throw wrongValue();
      profile.header = value == "first";
    } else if (key == "skipLines") {
      if (!allDigits(value) || value.size() > 4) throw wrongValue();
      profile.skipLines = std::stoi(value);
    } else if (key == "dateFormat") {
      if (value != "DD.MM.YYYY" && value != "DD.MM.YY" && value != "YYYY-MM-DD") throw wrongValue();
      profile.dateFormat = value;
    } else if (key == "decimal") {
      if (value != "comma" && value != "point") throw wrongValue();
      profile.decimalComma = value == "comma";
    } else if (key == "debitSign" || key == "creditSign") {
      if (value.empty()) throw wrongValue();
      (key == "debitSign" ? profile.debitSign : profile.creditSign) = value;
    } else if (key == "pending") {
      if (value.empty()) throw wrongValue();
      profile.pendingTexts.push_back(value);
      pendingGiven = true;
    } else {
      CsvColumn* column = key == "bookingDate" ? &profile.bookingDate
                          : key == "valueDate" ? &profile.valueDate
                          : key == "amount"    ? &profile.amount
                          : key == "debit"     ? &profile.debit
                          : key == "credit"    ? &profile.credit
                          : key == "sign"      ? &profile.sign
                          : key == "payee"     ? &profile.payee
                          : key == "payer"     ? &profile.payer
                          : key == "purpose"   ? &profile.purpose
                          : key == "status"    ? &profile.status
                          : key == "currency"  ? &profile.currency
                                               : nullptr;
      if (column == nullptr) throw StatementError{file, where, "unbekannter Schl\xC3\xBCssel \"" + key + "\""};
      // A header text is compared trimmed; a quoted blank names a column without one.
      if (value.empty() && !quoted) throw wrongValue();
      column->names = {trimmed(value)};
      columnLines.emplace_back(column, thisLine);
    }
  }
  if (!profile.header) {
    // The columns go by number, whichever line said `header = none`.
    for (const auto& [column, columnLine] : columnLines) {
      const std::string number = column->names.front();
      if (!allDigits(number) || number.size() > 3 || std::stoi(number) == 0) {
        throw StatementError{file, lineText(columnLine), "ohne Kopfzeile ist \"" + number + "\" keine Spaltennummer"};
      }
      column->names.clear();
      column->number = std::stoi(number);
    }
  }
  if (profile.bookingDate.names.empty() && profile.valueDate.names.empty() && profile.bookingDate.number == 0 &&
      profile.valueDate.number == 0) {
    throw StatementError{file, "", "bookingDate oder valueDate fehlt"};
  }
  const bool debitAndCredit = columnGiven(profile.debit) && columnGiven(profile.credit);
  if (!columnGiven(profile.amount) && !debitAndCredit) {
    throw StatementError{file, "", "amount oder debit und credit fehlen"};
  }
  if (columnGiven(profile.sign) && !columnGiven(profile.amount)) throw StatementError{file, "", "sign braucht amount"};
  if (columnGiven(profile.status) != pendingGiven) throw StatementError{file, "", "status und pending gehen nur zusammen"};
  return profile;
}
