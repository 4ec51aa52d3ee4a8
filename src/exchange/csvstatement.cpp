// Account statements as CSV. The bytes become UTF-8 first (past a UTF-8 byte order mark), then
// fields split as RFC 4180 has them: a field in double quotes may hold the separator, line
// breaks and doubled quotes.
//
// A rules file describes a layout of its own, one "key = value" a line; blank lines and lines
// starting with '#' are skipped; a value may stand in double quotes (separator = ";"). Keys
// are written as here; a column is named by its header text, as the bank writes it. The keys:
//   separator   = ; | , | tab          (default ;)
//   encoding    = utf-8 | iso-8859-1 | windows-1252   (default utf-8)
//   skipLines   = N                    lines before the header row (default 0)
//   bookingDate = COLUMN               } at least one of the two
//   valueDate   = COLUMN               }
//   amount      = COLUMN               the signed amount, or else both of:
//   debit       = COLUMN               taken as negative whatever its sign
//   credit      = COLUMN
//   payee       = COLUMN               (optional)
//   purpose     = COLUMN               (optional)
//   dateFormat  = DD.MM.YYYY | DD.MM.YY | YYYY-MM-DD   (default DD.MM.YYYY)
//   decimal     = comma | point        (default comma)
#include "exchange/csvstatement.hpp"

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

std::string lineText(int line) { return "Zeile " + std::to_string(line); }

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

// The bytes as UTF-8, `start` past a byte order mark. A profile's encoding says what its bank
// writes, but a bank that writes Windows-1252 may offer UTF-8 too (the savings banks do), and
// German text in Windows-1252 is never valid UTF-8 beyond ASCII: so valid UTF-8 is taken as
// such and anything else as Windows-1252, under either encoding, never as broken text.
std::string utf8Text(const std::string& bytes, size_t& start) {
  start = bytes.compare(0, byteOrderMark.size(), byteOrderMark) == 0 ? byteOrderMark.size() : 0;
  return bytes.substr(0, start) + statementTextAsUtf8(bytes.substr(start));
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
    const size_t yearDigits = format == "DD.MM.YY" ? 2 : 4;
    if (!allDigits(day) || !allDigits(month) || !allDigits(year) || day.size() > 2 || month.size() > 2 ||
        year.size() != yearDigits) {
      return std::nullopt;
    }
    // Two digits stand for a year as the program's two-digit years do.
    const int typed = std::stoi(year);
    date = {std::stoi(day), std::stoi(month), yearDigits == 2 ? fullYear(typed) : typed};
  }
  if (date.year < 1 || !isCalendarDate(date)) {
    return std::nullopt;
  }
  return date;
}

// "1.234,56", "-12,4", "12,40-", "+5" (or with the decimal point): the cents, or nothing.
std::optional<int64_t> parsedCents(const std::string& written, bool decimalComma) {
  std::string text = trimmed(written);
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

// A line break inside a quoted text field as a space, the ends trimmed.
std::string oneLine(const std::string& text) {
  std::string line;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
    line += (c == '\r' || c == '\n') ? ' ' : c;
  }
  return trimmed(line);
}

struct ColumnIndex {
  int bookingDate = -1, valueDate = -1, amount = -1, debit = -1, credit = -1, payee = -1, purpose = -1;
};

int columnOf(const CsvRow& header, const std::string& name, const std::string& file) {
  if (name.empty()) return -1;
  for (size_t at = 0; at < header.fields.size(); ++at) {
    if (trimmed(header.fields[at]) == name) return static_cast<int>(at);
  }
  throw StatementError{file, lineText(header.line) + ", Spalte " + name, "die Spalte fehlt in der Kopfzeile"};
}

bool blankRow(const CsvRow& row) {
  for (const std::string& field : row.fields) {
    if (!trimmed(field).empty()) return false;
  }
  return true;
}

// Whether `row` holds every column `profile` names.
bool holdsColumns(const CsvRow& row, const CsvProfile& profile) {
  for (const std::string* name : {&profile.bookingDate, &profile.valueDate, &profile.amount, &profile.debit,
                                  &profile.credit, &profile.payee, &profile.purpose}) {
    if (name->empty()) continue;
    bool found = false;
    for (const std::string& field : row.fields) found = found || trimmed(field) == *name;
    if (!found) return false;
  }
  return true;
}

// The layouts as the banks describe their exports. The value date is named only where the
// export has one; a cooperative bank's and a direct bank's payee is the counterparty column
// of a payment going out.
const std::vector<CsvProfile> profiles = {
    // Sparkasse, "CSV-CAMT-Format": quoted fields, two-digit years.
    {"sparkasse", ';', CsvEncoding::Windows1252, 0, "Buchungstag", "Valutadatum", "Betrag", "", "",
     "Beguenstigter/Zahlungspflichtiger", "Verwendungszweck", "DD.MM.YY", true},
    // Volksbanken und Raiffeisenbanken.
    {"volksbank", ';', CsvEncoding::Utf8, 0, "Buchungstag", "Valutadatum", "Betrag", "", "",
     "Name Zahlungsbeteiligter", "Verwendungszweck", "DD.MM.YYYY", true},
    // DKB: the account and its balance on four lines before the header.
    {"dkb", ';', CsvEncoding::Utf8, 4, "Buchungsdatum", "Wertstellung", "Betrag (\xE2\x82\xAC)", "", "",
     "Zahlungsempf\xC3\xA4nger*in", "Verwendungszweck", "DD.MM.YY", true},
    // ING: the account, the period and a note on thirteen lines before the header; ISO-8859-1.
    {"ing", ';', CsvEncoding::Windows1252, 13, "Buchung", "Valuta", "Betrag", "", "",
     "Auftraggeber/Empf\xC3\xA4nger", "Verwendungszweck", "DD.MM.YYYY", true},
};

}  // namespace

const std::vector<CsvProfile>& builtInCsvProfiles() { return profiles; }

const CsvProfile* findCsvProfile(const std::string& name) {
  for (const CsvProfile& profile : profiles) {
    if (profile.name == name) return &profile;
  }
  return nullptr;
}

const CsvProfile* detectCsvProfile(const std::string& bytes) {
  // The header among the first lines, wherever the bank's preamble ends.
  constexpr int linesLooked = 40;
  for (const CsvProfile& profile : profiles) {
    size_t start = 0;
    const std::string text = utf8Text(bytes, start);
    size_t at = start;
    int line = 1;
    for (int looked = 0; looked < linesLooked && at < text.size(); ++looked) {
      size_t end = at;
      while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
      try {
        const std::vector<CsvRow> rows = splitRows(text.substr(at, end - at), 0, line, profile.separator, "");
        if (!rows.empty() && holdsColumns(rows[0], profile)) return &profile;
      } catch (const StatementError&) {
        // A quoted field over several lines is no header.
      }
      at = afterLines(text, at, 1, line);
    }
  }
  return nullptr;
}

Statement readCsvStatement(const std::string& bytes, const std::string& file, const CsvProfile& profile) {
  size_t start = 0;
  const std::string text = utf8Text(bytes, start);
  int line = 1;
  const size_t headerAt = afterLines(text, start, profile.skipLines, line);
  const std::vector<CsvRow> rows = splitRows(text, headerAt, line, profile.separator, file);
  if (rows.empty()) throw StatementError{file, lineText(line), "die Kopfzeile fehlt"};
  const CsvRow& header = rows[0];
  ColumnIndex column;
  column.bookingDate = columnOf(header, profile.bookingDate, file);
  column.valueDate = columnOf(header, profile.valueDate, file);
  column.amount = columnOf(header, profile.amount, file);
  if (profile.amount.empty()) {
    column.debit = columnOf(header, profile.debit, file);
    column.credit = columnOf(header, profile.credit, file);
  }
  column.payee = columnOf(header, profile.payee, file);
  column.purpose = columnOf(header, profile.purpose, file);

  Statement statement;
  statement.file = file;
  for (size_t at = 1; at < rows.size(); ++at) {
    const CsvRow& row = rows[at];
    if (blankRow(row)) continue;
    const auto field = [&](int index, const std::string& name) -> std::string {
      if (index < 0) return "";
      if (static_cast<size_t>(index) >= row.fields.size()) {
        throw StatementError{file, lineText(row.line) + ", Spalte " + name, "die Spalte fehlt in der Zeile"};
      }
      return trimmed(row.fields[static_cast<size_t>(index)]);
    };
    StatementEntry entry;
    entry.where = lineText(row.line);

    const std::string booked = field(column.bookingDate, profile.bookingDate);
    const bool byValueDate = booked.empty() && column.valueDate >= 0;
    const std::string dateColumn = byValueDate ? profile.valueDate : profile.bookingDate;
    const std::string dateText = byValueDate ? field(column.valueDate, profile.valueDate) : booked;
    const std::optional<CalendarDate> date = parsedDate(dateText, profile.dateFormat);
    if (!date) {
      throw StatementError{file, entry.where + ", Spalte " + (dateColumn.empty() ? profile.valueDate : dateColumn),
                           "das Datum \"" + dateText + "\" ist kein Datum"};
    }
    entry.date = *date;

    const auto cents = [&](int index, const std::string& name) -> std::optional<int64_t> {
      const std::string amountText = field(index, name);
      if (amountText.empty()) return std::nullopt;
      const std::optional<int64_t> value = parsedCents(amountText, profile.decimalComma);
      if (!value) {
        throw StatementError{file, entry.where + ", Spalte " + name, "der Betrag \"" + amountText + "\" ist keine Zahl"};
      }
      return value;
    };
    if (column.amount >= 0) {
      const std::optional<int64_t> amount = cents(column.amount, profile.amount);
      if (!amount) throw StatementError{file, entry.where + ", Spalte " + profile.amount, "der Betrag fehlt"};
      entry.cents = *amount;
    } else {
      const std::optional<int64_t> debit = cents(column.debit, profile.debit);
      const std::optional<int64_t> credit = cents(column.credit, profile.credit);
      if (!debit && !credit) {
        throw StatementError{file, entry.where + ", Spalte " + profile.debit, "der Betrag fehlt"};
      }
      entry.cents = (credit ? *credit : 0) - (debit ? (*debit < 0 ? -*debit : *debit) : 0);
    }
    entry.payee = oneLine(field(column.payee, profile.payee));
    entry.purpose = oneLine(field(column.purpose, profile.purpose));
    statement.entries.push_back(std::move(entry));
  }
  return statement;
}

CsvProfile readCsvRules(const std::string& bytes, const std::string& file) {
  CsvProfile profile;
  profile.name = file;
  size_t start = 0;
  const std::string text = utf8Text(bytes, start);
  size_t at = start;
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
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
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
      } else {
        throw wrongValue();
      }
    } else if (key == "skipLines") {
      if (!allDigits(value) || value.size() > 4) throw wrongValue();
      profile.skipLines = std::stoi(value);
    } else if (key == "dateFormat") {
      if (value != "DD.MM.YYYY" && value != "DD.MM.YY" && value != "YYYY-MM-DD") throw wrongValue();
      profile.dateFormat = value;
    } else if (key == "decimal") {
      if (value != "comma" && value != "point") throw wrongValue();
      profile.decimalComma = value == "comma";
    } else {
      std::string* columnName = key == "bookingDate" ? &profile.bookingDate
                                : key == "valueDate" ? &profile.valueDate
                                : key == "amount"    ? &profile.amount
                                : key == "debit"     ? &profile.debit
                                : key == "credit"    ? &profile.credit
                                : key == "payee"     ? &profile.payee
                                : key == "purpose"   ? &profile.purpose
                                                     : nullptr;
      if (columnName == nullptr) throw StatementError{file, where, "unbekannter Schl\xC3\xBCssel \"" + key + "\""};
      if (value.empty()) throw wrongValue();
      *columnName = value;
    }
  }
  if (profile.bookingDate.empty() && profile.valueDate.empty()) {
    throw StatementError{file, "", "bookingDate oder valueDate fehlt"};
  }
  if (profile.amount.empty() && (profile.debit.empty() || profile.credit.empty())) {
    throw StatementError{file, "", "amount oder debit und credit fehlen"};
  }
  return profile;
}
