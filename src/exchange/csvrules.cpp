// A rules file describes a layout of its own, one "key = value" a line; blank lines and lines
// starting with '#' are skipped; a value may stand in double quotes (separator = ";"). Keys
// are written as here; a column is named by its header text, as the bank writes it, or with
// header = none by its number from 1. The keys:
//   separator   = ; | , | tab          (default: the one that splits the header row; ; without one)
//   encoding    = utf-8 | iso-8859-1 | windows-1252 | auto
//                                      (default auto: each line UTF-8 where its bytes are
//                                      valid UTF-8, else Windows-1252; utf-8 refuses bytes
//                                      that are not)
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
#include "exchange/csvrules.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "exchange/csvencoding.hpp"
#include "exchange/csvfields.hpp"
#include "exchange/csvvalues.hpp"
#include "exchange/statement.hpp"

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
      return StatementError{file, where, "der Wert \"" + quotedText(value) + "\" passt nicht zu " + quotedText(key)};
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
      if (column == nullptr) throw StatementError{file, where, "unbekannter Schl\xC3\xBCssel \"" + quotedText(key) + "\""};
      // A header text is compared trimmed; a quoted blank names a column without one.
      if (value.empty() && !quoted) throw wrongValue();
      // A key given again says the column anew: its last line counts.
      column->names = {trimmed(value)};
      std::erase_if(columnLines, [column](const auto& given) { return given.first == column; });
      columnLines.emplace_back(column, thisLine);
    }
  }
  if (!profile.header) {
    // The columns go by number, whichever line said `header = none`.
    for (const auto& [column, columnLine] : columnLines) {
      const std::string number = column->names.front();
      if (!allDigits(number) || number.size() > 3 || std::stoi(number) == 0) {
        throw StatementError{file, lineText(columnLine),
                             "ohne Kopfzeile ist \"" + quotedText(number) + "\" keine Spaltennummer"};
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
