#include "exchange/mt940statement.hpp"

#include <optional>
#include <string_view>

#include "exchange/textencoding.hpp"
#include "store/datetext.hpp"

namespace {

struct Line {
  std::string text;
  int number = 0;
};

[[noreturn]] void refuse(const std::string& file, int line, const std::string& text) {
  throw StatementError{file, line > 0 ? "Zeile " + std::to_string(line) : "", text};
}

// The lines of the text with the SWIFT blocks' wrapping taken off: "{1:...}{2:...}{4:" before
// and "-}" after the statement's own lines.
std::vector<Line> statementLines(const std::string& text, const std::string& file) {
  std::vector<Line> lines;
  bool inBlock = false;
  int openedAt = 0;
  size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '{') {
      const size_t body = line.find("{4:");
      if (body == std::string::npos) continue;  // the header blocks on a line of their own
      inBlock = true;
      openedAt = number;
      line = line.substr(body + 3);
      if (line.empty()) continue;
    }
    if (line.starts_with("-}")) {
      inBlock = false;
      continue;
    }
    if (line == "-") continue;  // some banks part the statements so
    lines.push_back({line, number});
  }
  if (inBlock) refuse(file, openedAt, "der SWIFT-Block {4: endet nicht mit -}");
  return lines;
}

CalendarDate readYymmdd(std::string_view text, size_t from, const std::string& file, int line) {
  int yy = 0;
  CalendarDate date;
  if (!readDigits(text, from, 2, yy) || !readDigits(text, from + 2, 2, date.month) || !readDigits(text, from + 4, 2, date.day))
    refuse(file, line, "das Datum \"" + std::string(text.substr(from, 6)) + "\" ist kein Datum");
  date.year = fullYear(yy);
  if (!isCalendarDate(date)) refuse(file, line, "das Datum \"" + std::string(text.substr(from, 6)) + "\" ist kein Datum");
  return date;
}

// An amount with a decimal comma: "2500,00", "12,5", "3,".
int64_t readAmount(const std::string& text, const std::string& file, int line) {
  int64_t whole = 0;
  size_t at = 0;
  size_t digits = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 16) {
    whole = whole * 10 + (text[at++] - '0');
    ++digits;
  }
  int64_t fraction = 0;
  size_t decimals = 0;
  const bool comma = at < text.size() && text[at] == ',';
  if (comma) {
    ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && decimals < 3) {
      fraction = fraction * 10 + (text[at++] - '0');
      ++decimals;
    }
  }
  if (digits == 0 || digits > 15 || !comma || at != text.size() || decimals > 2)
    refuse(file, line, "der Betrag \"" + text + "\" ist keine Zahl");
  return whole * 100 + fraction * (decimals == 1 ? 10 : 1);
}

// :61:YYMMDD[MMDD](C|D|RC|RD)[funds code]amount(N|F|S)...
StatementEntry readTurnover(const Line& line, const std::string& file) {
  const std::string_view field = std::string_view(line.text).substr(4);
  StatementEntry entry;
  entry.where = "Zeile " + std::to_string(line.number);
  const CalendarDate valueDate = readYymmdd(field, 0, file, line.number);
  size_t at = 6;
  entry.date = valueDate;
  int month = 0;
  int day = 0;
  if (readDigits(field, at, 2, month) && readDigits(field, at + 2, 2, day)) {
    // The booking date has no year: the value date's, across the turn of the year where they part.
    CalendarDate booking{day, month, valueDate.year};
    if (valueDate.month == 12 && month == 1) ++booking.year;
    if (valueDate.month == 1 && month == 12) --booking.year;
    if (!isCalendarDate(booking)) refuse(file, line.number, "das Buchungsdatum \"" + std::string(field.substr(at, 4)) + "\" ist kein Datum");
    entry.date = booking;
    at += 4;
  }
  int sign = 0;
  if (field.substr(at).starts_with("RC")) {
    sign = -1;  // a credit reversed
    at += 2;
  } else if (field.substr(at).starts_with("RD")) {
    sign = 1;  // a debit reversed
    at += 2;
  } else if (at < field.size() && field[at] == 'C') {
    sign = 1;
    ++at;
  } else if (at < field.size() && field[at] == 'D') {
    sign = -1;
    ++at;
  } else {
    refuse(file, line.number, "im Feld :61: fehlt das Soll/Haben-Kennzeichen");
  }
  if (at < field.size() && field[at] >= 'A' && field[at] <= 'Z') ++at;  // the funds code
  const size_t amountEnd = field.find_first_of("NFS", at);
  const std::string amount(field.substr(at, amountEnd == std::string_view::npos ? std::string_view::npos : amountEnd - at));
  if (amount.empty()) refuse(file, line.number, "im Feld :61: fehlt der Betrag");
  entry.cents = sign * readAmount(amount, file, line.number);
  if (amountEnd == std::string_view::npos) refuse(file, line.number, "im Feld :61: fehlt die Buchungsart");
  return entry;
}

// :86: GVC?00...?20...: the purpose from ?20-?29 (and ?60-?63, its continuation), the name
// from ?32/?33. The bank cuts its text into subfields anywhere, even within a word, so the
// parts are joined as they stand.
void readDetails(const std::string& text, StatementEntry& entry) {
  std::string field;
  for (char c : text)
    if (c != '\n') field += c;
  const bool structured = field.size() >= 4 && field[0] >= '0' && field[0] <= '9' && field[1] >= '0' &&
                          field[1] <= '9' && field[2] >= '0' && field[2] <= '9' && field[3] == '?';
  if (!structured) {
    entry.purpose = singleBlanks(text);  // its lines as the bank wrote them, one after the other
    return;
  }
  std::string purpose;
  std::string name;
  const auto startsSubfield = [&field](size_t at) {
    return at + 2 < field.size() && field[at] == '?' && field[at + 1] >= '0' && field[at + 1] <= '9' &&
           field[at + 2] >= '0' && field[at + 2] <= '9';
  };
  size_t at = 3;
  while (at < field.size()) {
    size_t next = at + 1;
    while (next < field.size() && !startsSubfield(next)) ++next;
    if (startsSubfield(at)) {
      const int code = (field[at + 1] - '0') * 10 + (field[at + 2] - '0');
      const std::string value = field.substr(at + 3, next - at - 3);
      if ((code >= 20 && code <= 29) || (code >= 60 && code <= 63)) purpose += value;
      if (code == 32 || code == 33) name += value;
    }
    at = next;
  }
  entry.purpose = singleBlanks(sepaMemo(purpose));
  entry.payee = singleBlanks(name);
}

bool isTag(const std::string& text) { return text.size() >= 4 && text[0] == ':' && text.find(':', 1) != std::string::npos; }

std::string tagOf(const std::string& text) { return text.substr(0, text.find(':', 1) + 1); }

}  // namespace

std::vector<Statement> readMt940Statements(const std::string& bytes, const std::string& file) {
  const std::vector<Line> lines = statementLines(statementTextAsUtf8(bytes), file);
  std::vector<Statement> statements;
  std::optional<Statement> open;
  int openedAt = 0;
  StatementEntry* last = nullptr;  // the turnover a :86: belongs to
  size_t at = 0;
  while (at < lines.size()) {
    const Line& line = lines[at];
    // A field runs on over the lines that start no field.
    std::string field = line.text;
    size_t next = at + 1;
    while (next < lines.size() && !isTag(lines[next].text)) field += '\n' + lines[next++].text;
    at = next;
    if (!isTag(line.text)) {
      if (singleBlanks(line.text).empty() || statements.size() > 0) continue;
      refuse(file, line.number, "kein MT940-Kontoauszug");
    }
    const std::string tag = tagOf(line.text);
    const std::string value = field.substr(tag.size());
    if (tag == ":20:") {
      if (open) refuse(file, line.number, "der Kontoauszug ab Zeile " + std::to_string(openedAt) + " endet ohne :62F:");
      open = Statement{file, {}, std::nullopt, std::nullopt};
      openedAt = line.number;
      last = nullptr;
      continue;
    }
    if (!open) {
      if (statements.empty()) refuse(file, line.number, "kein MT940-Kontoauszug");
      continue;  // :64:, :65:, :86: after the closing balance
    }
    if (tag == ":61:") {
      open->entries.push_back(readTurnover({field.substr(0, field.find('\n')), line.number}, file));
      last = &open->entries.back();
    } else if (tag == ":86:") {
      if (last) readDetails(value, *last);
      last = nullptr;
    } else if (tag == ":62F:" || tag == ":62M:") {
      if (value.size() < 10 || (value[0] != 'C' && value[0] != 'D'))
        refuse(file, line.number, "der Schlusssaldo \"" + value + "\" ist unlesbar");
      readYymmdd(value, 1, file, line.number);
      const int64_t cents = readAmount(value.substr(10), file, line.number);
      if (tag == ":62F:") open->closingCents = value[0] == 'C' ? cents : -cents;
      statements.push_back(std::move(*open));
      open.reset();
      last = nullptr;
    } else {
      last = nullptr;
    }
  }
  if (open) refuse(file, openedAt, "der Kontoauszug endet ohne :62F:");
  if (statements.empty()) refuse(file, 0, "kein MT940-Kontoauszug");
  return statements;
}
