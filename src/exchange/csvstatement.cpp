// Account statements as CSV. The bytes become UTF-8 first, as the profile's encoding says
// (csvencoding), the header row is found (csvheader) and the rows below it are read, split into
// fields (csvfields). A row the bank marks as not booked yet (its status column holds one of
// the profile's pending texts) is an entry with `pending`; such a row whose date the bank leaves
// open ("offen") keeps the default date, for the import leaves it out. A balance row, one whose
// field outside the payee and purpose columns says "Anfangssaldo", "Endsaldo", "Kontostand",
// "Alter Kontostand", ..., is skipped wherever it stands.
#include "exchange/csvstatement.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exchange/csvencoding.hpp"
#include "exchange/csvfields.hpp"
#include "exchange/csvheader.hpp"
#include "exchange/csvvalues.hpp"

namespace {

// Only A to Z are folded, so an umlaut matches only the same bytes: "Ä" and "ä" differ. Equal
// lengths are checked first, which also keeps the index into `b` in range.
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

// Whether `row` is a balance row: one of its fields, outside the columns of free text, says so.
bool balanceRow(const CsvRow& row, const std::vector<int>& textColumns) {
  static const std::string balanceWords[] = {"Anfangssaldo",     "Endsaldo",    "Kontostand", "Alter Kontostand",
                                             "Neuer Kontostand", "Alter Saldo", "Neuer Saldo"};
  // A column the profile does not have is -1 in `textColumns` and matches no field. The free-text
  // columns are left out because a payee or purpose may well begin with a word such as
  // "Kontostand" in a real booking.
  for (size_t at = 0; at < row.fields.size(); ++at) {
    bool freeText = false;
    for (const int column : textColumns) freeText = freeText || column == static_cast<int>(at);
    if (freeText) continue;
    const size_t from = row.fields[at].find_first_not_of(" \t");
    if (from == std::string::npos) continue;
    const char first = row.fields[at][from];
    // A cheap test before the field is copied and compared: these are the initials of the words in
    // `balanceWords`. A new word with another initial must be added here too, or it is never
    // found.
    if (first != 'A' && first != 'E' && first != 'K' && first != 'N') continue;
    const std::string field = trimmed(row.fields[at]);
    for (const std::string& word : balanceWords) {
      // The word must end the field or be followed by a blank or colon: "Kontostand: 12,00"
      // counts, "Kontostandsabfrage" does not.
      if (field.compare(0, word.size(), word) == 0 &&
          (field.size() == word.size() || field[word.size()] == ' ' || field[word.size()] == ':')) {
        return true;
      }
    }
  }
  return false;
}

// A row without fields is blank too, as is one of separators alone (";;;").
bool blankRow(const CsvRow& row) {
  for (const std::string& field : row.fields) {
    if (field.find_first_not_of(" \t") != std::string::npos) return false;
  }
  return true;
}

// The text after `label` in `text` up to the first of `ends` (or its end), trimmed; empty when
// the label is not there.
std::string labelled(const std::string& text, const std::string& label, const std::vector<std::string>& ends) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return "";
  const size_t from = at + label.size();
  size_t end = text.size();
  // A marker that is not there gives npos, the largest size_t, so std::min leaves `end` as it was.
  // The nearest marker wins, whatever its place in the list.
  for (const std::string& marker : ends) end = std::min(end, text.find(marker, from));
  return trimmed(text.substr(from, end - from));
}

// "Auftraggeber: Arbeitgeber GmbH Buchungstext: Gehalt Dezember Ref. HC8C2" as payee
// "Arbeitgeber GmbH" and purpose "Gehalt Dezember"; a text without the labels stays as it is.
void splitLabelledPurpose(StatementEntry& entry) {
  // `text` refers to entry.purpose itself, so both parts are taken out before the purpose is
  // assigned at the end.
  const std::string& text = entry.purpose;
  const std::vector<std::string> nameEnds = {" Kto/IBAN:", " Buchungstext:"};
  std::string name;
  // A name label counts only at the very start of the text, while "Buchungstext:" is looked for
  // anywhere in it.
  for (const char* label : {"Auftraggeber:", "Empf\xC3\xA4nger:"})
    if (text.rfind(label, 0) == 0) name = labelled(text, label, nameEnds);
  const std::string said = labelled(text, "Buchungstext:", {" Ref."});
  if (!name.empty()) entry.payee = name;
  if (!said.empty()) entry.purpose = said;
}

}  // namespace

Statement readCsvStatement(const std::string& bytes, const std::string& file, const CsvProfile& profile) {
  if (blankText(bytes)) throw emptyFileError(file);
  const std::string text = utf8Text(bytes, profile.encoding, true, file);
  std::vector<std::string> header;
  // `at` and `line` are the reading position and its line number. They are carried from the header
  // search through every nextRow call, so that errors can name the row's line.
  size_t at = 0;
  int line = 1;
  char separator = profile.separator != 0 ? profile.separator : ';';
  CsvRow row;
  if (profile.header) {
    const HeaderPlace place = findHeader(text, profile);
    if (place.missing) {
      if (place.held == 0) throw StatementError{file, lineText(place.line), "die Kopfzeile fehlt"};
      throw StatementError{file, lineText(place.line) + ", Spalte " + columnName(*place.missing),
                           "die Spalte fehlt in der Kopfzeile"};
    }
    at = place.at;
    line = place.line;
    separator = place.separator;
    // The search only finds the header's place. Reading the row here moves `at` past it, so the
    // loop below starts with the first row of data, and gives the names the columns are looked up
    // by.
    if (!nextRow(text, at, line, separator, file, row)) throw StatementError{file, lineText(place.line), "die Kopfzeile fehlt"};
    header = headerTexts(row.fields);
  } else {
    at = afterLines(text, 0, profile.skipLines, line);
  }
  // Columns are looked up once for the whole file. A negative index means the profile's column is
  // not in use, and the code below tests for that before it relies on one.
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
  while (nextRow(text, at, line, separator, file, row)) {
    // Skipped before any field is read: such rows often lack a date or an amount and would
    // otherwise stop the import with an error.
    if (blankRow(row) || balanceRow(row, textColumns)) continue;
    // The trimmed field, or empty text for a column not in use. A column in use but beyond the
    // row's end is an error: index 5 in a row of five fields throws instead of passing for an
    // empty value.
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
      // One matching text is enough, but it must be the whole field, not a part of it.
      for (const std::string& pendingText : profile.pendingTexts) entry.pending = entry.pending || sameIgnoringCase(said, pendingText);
    }

    const std::string booked = field(bookingDate, profile.bookingDate);
    const std::optional<CalendarDate> bookedDate = parsedDate(booked, profile.dateFormat);
    // The value date steps in when the booking date is empty, or when a pending row has something
    // unreadable there, such as "offen". A booked row with an unreadable booking date is still
    // refused, not quietly dated by its value date.
    const bool byValueDate = valueDate >= 0 && (booked.empty() || (entry.pending && !bookedDate));
    const CsvColumn& dateColumn = byValueDate ? profile.valueDate : profile.bookingDate;
    const std::string dateText = byValueDate ? field(valueDate, profile.valueDate) : booked;
    const std::optional<CalendarDate> date = byValueDate ? parsedDate(dateText, profile.dateFormat) : bookedDate;
    if (date) {
      entry.date = *date;
    } else if (!entry.pending) {
      throw StatementError{file, entry.where + ", Spalte " + columnName(bookingDate >= 0 ? dateColumn : profile.valueDate),
                           "das Datum \"" + quotedText(dateText) + "\" ist kein Datum"};
    }

    // Each amount read; its text joins the entry's amount as the file writes it.
    const auto cents = [&](int index, const CsvColumn& column) -> std::optional<int64_t> {
      const std::string amountText = field(index, column);
      if (amountText.empty()) return std::nullopt;
      bool tooLarge = false;
      const std::optional<int64_t> value = parsedCents(amountText, profile.decimalComma, tooLarge);
      if (!value) {
        throw StatementError{file, entry.where + ", Spalte " + columnName(column),
                             tooLarge ? amountOutOfRangeText(amountText)
                                      : "der Betrag \"" + quotedText(amountText) + "\" ist keine Zahl"};
      }
      entry.amountText += (entry.amountText.empty() ? "" : " / ") + amountText;
      return value;
    };
    // Both are read before either is judged, so a row that fills both columns has an amountText
    // such as "5,00 / 2,00", credit first.
    const std::optional<int64_t> credited = cents(credit, profile.credit);
    const std::optional<int64_t> debited = cents(debit, profile.debit);
    if (debited || credited) {
      const int64_t debitCents = debited.value_or(0);
      // The debit's own sign is dropped, since banks write it either way: "12,40" and "-12,40"
      // both give -1240. With credit "5,00" and debit "2,00" the entry is 500 - 200 = 300 cents.
      // parsedCents allows 15 digits before the mark, so the difference cannot overflow.
      entry.cents = credited.value_or(0) - (debitCents < 0 ? -debitCents : debitCents);
      if (entry.cents < -MostStatementCents || entry.cents > MostStatementCents)
        throw StatementError{file, entry.where, amountOutOfRangeText(entry.amountText)};
    } else if (amount >= 0) {
      // Reached only when neither debit nor credit holds a value, so a filled debit or credit
      // field takes precedence over the amount column.
      const std::optional<int64_t> value = cents(amount, profile.amount);
      if (!value) throw StatementError{file, entry.where + ", Spalte " + columnName(profile.amount), "der Betrag fehlt"};
      entry.cents = *value;
      if (sign >= 0) {
        const std::string said = field(sign, profile.sign);
        // With a sign column, that column alone decides the direction and a minus in the amount is
        // ignored: "-12,40" with the credit sign becomes 1240. A text that is neither sign is
        // refused, because guessing could turn a payment round.
        const int64_t size = *value < 0 ? -*value : *value;
        if (sameIgnoringCase(said, profile.debitSign)) {
          entry.cents = -size;
        } else if (sameIgnoringCase(said, profile.creditSign)) {
          entry.cents = size;
        } else {
          throw StatementError{file, entry.where + ", Spalte " + columnName(profile.sign),
                               "\"" + quotedText(said) + "\" ist weder " + quotedText(profile.debitSign) + " noch " +
                                   quotedText(profile.creditSign)};
        }
      }
    } else {
      throw StatementError{file, entry.where + ", Spalte " + columnName(profile.debit), "der Betrag fehlt"};
    }
    if (currency >= 0) {
      const std::string said = field(currency, profile.currency);
      // An empty currency passes as euro. The bytes compared last are the euro sign in UTF-8, the
      // encoding the whole text has by now.
      if (!said.empty() && !sameIgnoringCase(said, "EUR") && said != "\xE2\x82\xAC")
        throw StatementError{file, entry.where + ", Spalte " + columnName(profile.currency),
                             "der Betrag ist in " + quotedText(said) + "; Talvero bucht nur Euro"};
    }
    // Needs entry.cents settled above: the payer is the counterparty only of money coming in. A
    // zero amount takes the payee column.
    entry.payee = singleBlanks(payer >= 0 && entry.cents > 0 ? field(payer, profile.payer) : field(payee, profile.payee));
    entry.purpose = singleBlanks(sepaMemo(field(purpose, profile.purpose)));
    // Comes last because it may replace the payee just set, and because its end markers begin with
    // a single blank, which singleBlanks has seen to.
    if (profile.labelledPurpose) splitLabelledPurpose(entry);
    statement.entries.push_back(std::move(entry));
  }
  return statement;
}
