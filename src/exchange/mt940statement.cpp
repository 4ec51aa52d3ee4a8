#include "exchange/mt940statement.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "exchange/textencoding.hpp"
#include "platform/utf8.hpp"
#include "store/datetext.hpp"

namespace {

struct Line {
  std::string_view text;
  int number = 0;
};

[[noreturn]] void refuse(const std::string& file, int line, const std::string& text) {
  throw StatementError{file, line > 0 ? "Zeile " + std::to_string(line) : "", text};
}

// The lines of the text one at a time, with the SWIFT blocks' wrapping taken off: "{1:...}{2:...}{4:"
// before and "-}" after the statement's own lines. Views into the text, so that a file of
// millions of lines costs no string for each.
struct LineReader {
  std::string_view text;
  const std::string& file;
  size_t start = 0;
  int number = 0;
  bool inBlock = false;
  int openedAt = 0;
  size_t nextLf = 0;  // where the next LF is (the text's size for none), once looked for
  bool lfKnown = false;
};

// A line ends at CR LF, LF or CR alone, as the file's system wrote it.
bool nextLine(LineReader& reader, Line& line) {
  while (reader.start < reader.text.size()) {
    // Two searches for one character each, which are fast, rather than one for either of two;
    // the LF found is kept, so that a file of CR line ends is not searched to its end each line.
    if (!reader.lfKnown || reader.nextLf < reader.start) {
      reader.nextLf = std::min(reader.text.find('\n', reader.start), reader.text.size());
      reader.lfKnown = true;
    }
    const size_t end = std::min(reader.text.substr(0, reader.nextLf).find('\r', reader.start), reader.nextLf);
    std::string_view text = reader.text.substr(reader.start, end - reader.start);
    reader.start = end + (reader.text.substr(end).starts_with("\r\n") ? 2 : 1);
    ++reader.number;
    if (!text.empty() && text.front() == '{') {
      const size_t body = text.find("{4:");
      if (body == std::string_view::npos) continue;  // the header blocks on a line of their own
      reader.inBlock = true;
      reader.openedAt = reader.number;
      text = text.substr(body + 3);
      if (text.empty()) continue;
    }
    if (text.starts_with("-}")) {
      reader.inBlock = false;
      continue;
    }
    if (text == "-") continue;  // some banks part the statements so
    line = {text, reader.number};
    return true;
  }
  if (reader.inBlock) refuse(reader.file, reader.openedAt, "der SWIFT-Block {4: endet nicht mit -}");
  return false;
}

// YYMMDD. Banks date closing entries on the 30th of February or the 31st of a shorter month,
// so the day is only held to 1..31 here; withinMonth makes it a day of the calendar.
CalendarDate readYymmdd(std::string_view text, size_t from, const std::string& file, int line) {
  int yy = 0;
  CalendarDate date;
  if (!readDigits(text, from, 2, yy) || !readDigits(text, from + 2, 2, date.month) ||
      !readDigits(text, from + 4, 2, date.day) || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31)
    refuse(file, line, "das Datum \"" + quotedText(leadingCharacters(text.substr(from), 6)) + "\" ist kein Datum");
  date.year = fullYear(yy);
  return date;
}

// A day past the end of its month (a closing entry's 30 February) is the month's last day.
CalendarDate withinMonth(CalendarDate date) {
  date.day = std::min(date.day, daysInMonth(date.year, date.month));
  return date;
}

// An amount with a decimal comma: "2500,00", "12,5", "3,"; at most 15 digits before the comma,
// leading zeros aside.
int64_t readAmount(std::string_view text, const std::string& file, int line) {
  int64_t whole = 0;
  size_t at = 0;
  size_t digits = 0;
  size_t significant = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    ++digits;
    if ((whole > 0 || text[at] != '0') && ++significant > 15) refuse(file, line, amountOutOfRangeText(text));
    whole = whole * 10 + (text[at++] - '0');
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
  if (digits == 0 || !comma || at != text.size() || decimals > 2)
    refuse(file, line, "der Betrag \"" + quotedText(text) + "\" ist keine Zahl");
  return whole * 100 + fraction * (decimals == 1 ? 10 : 1);
}

// :61:YYMMDD[MMDD](C|D|RC|RD)[funds code]amount[blanks](N|F|S)...
StatementEntry readTurnover(std::string_view field, int number, const std::string& file) {
  field = field.substr(4);
  StatementEntry entry;
  entry.where = "Zeile " + std::to_string(number);
  const CalendarDate valueDate = readYymmdd(field, 0, file, number);
  size_t at = 6;
  entry.date = withinMonth(valueDate);
  int month = 0;
  int day = 0;
  if (readDigits(field, at, 2, month) && readDigits(field, at + 2, 2, day)) {
    // The booking date has no year: the value date's, across the turn of the year where they part.
    CalendarDate booking{day, month, valueDate.year};
    if (valueDate.month == 12 && month == 1) ++booking.year;
    if (valueDate.month == 1 && month == 12) --booking.year;
    if (month < 1 || month > 12 || day < 1 || day > 31)
      refuse(file, number, "das Buchungsdatum \"" + std::string(field.substr(at, 4)) + "\" ist kein Datum");
    entry.date = withinMonth(booking);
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
    refuse(file, number, "im Feld :61: fehlt das Soll/Haben-Kennzeichen");
  }
  if (at < field.size() && field[at] >= 'A' && field[at] <= 'Z') ++at;  // the funds code
  const size_t amountEnd = field.find_first_of("NFS", at);
  std::string_view amount = field.substr(at, amountEnd == std::string_view::npos ? std::string_view::npos : amountEnd - at);
  // Some banks (Commerzbank, Deutsche Bank) set a blank before the transaction type.
  while (!amount.empty() && amount.back() == ' ') amount.remove_suffix(1);
  if (amount.empty()) refuse(file, number, "im Feld :61: fehlt der Betrag");
  entry.cents = sign * readAmount(amount, file, number);
  entry.amountText = amount;
  if (amountEnd == std::string_view::npos) refuse(file, number, "im Feld :61: fehlt die Buchungsart");
  return entry;
}

// The bank fills a subfield to its 27 characters before it goes on in the next, and cuts within
// a word only then: a shorter subfield ended where its words did, so a blank parts it from the
// next one; a full one runs on as it stands.
void appendSubfield(std::string& text, bool& lastFull, std::string_view value) {
  if (!text.empty() && !lastFull) text += ' ';
  text += value;
  lastFull = characterCount(value) >= 27;
}

// :86: GVC?00...?20...: the purpose from ?20-?29 (and ?60-?63, its continuation), the name
// from ?32/?33. The field's line breaks fall anywhere and are no part of its text.
void readDetails(std::string_view text, StatementEntry& entry) {
  std::string field;
  field.reserve(text.size());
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
  bool purposeFull = false;
  bool nameFull = false;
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
      const std::string_view value = std::string_view(field).substr(at + 3, next - at - 3);
      if ((code >= 20 && code <= 29) || (code >= 60 && code <= 63)) appendSubfield(purpose, purposeFull, value);
      if (code == 32 || code == 33) appendSubfield(name, nameFull, value);
    }
    at = next;
  }
  entry.purpose = singleBlanks(sepaMemo(purpose));
  entry.payee = singleBlanks(name);
}

// :60F:/:62F: (and their M forms) C|D YYMMDD currency amount; `what` names it in messages.
struct Balance {
  int64_t cents = 0;
  CalendarDate date;
};

Balance readBalance(std::string_view value, const std::string& what, const std::string& file, int line) {
  if (value.size() < 10 || (value[0] != 'C' && value[0] != 'D'))
    refuse(file, line, "der " + what + " \"" + quotedText(value) + "\" ist unlesbar");
  Balance balance;
  balance.date = withinMonth(readYymmdd(value, 1, file, line));
  const std::string_view currency = leadingCharacters(value.substr(7), 3);
  if (currency != "EUR") refuse(file, line, "der " + what + " ist in " + quotedText(currency) + ", Talvero bucht nur Euro");
  const int64_t cents = readAmount(value.substr(10), file, line);
  balance.cents = value[0] == 'C' ? cents : -cents;
  return balance;
}

// An account as :25: or the command line names it, made comparable: blanks gone, letters upper
// case, and an IBAN of a German account ("DE", two check digits, the 8-digit BLZ, the 10-digit
// account number) as well as "BLZ/Kontonummer" made "BLZ/Kontonummer" with the account number's
// leading zeros gone.
std::string accountKey(std::string_view text) {
  std::string key;
  for (char c : text)
    if (c != ' ' && c != '\t') key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  const auto digits = [&key](size_t from, size_t to) {
    return to <= key.size() && std::all_of(key.begin() + static_cast<ptrdiff_t>(from), key.begin() + static_cast<ptrdiff_t>(to),
                                           [](char c) { return c >= '0' && c <= '9'; });
  };
  std::string bank;
  std::string number;
  if (key.size() == 22 && key.starts_with("DE") && digits(2, 22)) {
    bank = key.substr(4, 8);
    number = key.substr(12);
  } else if (key.size() > 9 && key[8] == '/' && digits(0, 8) && digits(9, key.size())) {
    bank = key.substr(0, 8);
    number = key.substr(9);
  } else {
    return key;
  }
  const size_t significant = number.find_first_not_of('0');
  return bank + "/" + (significant == std::string::npos ? "0" : number.substr(significant));
}

// The accounts for a message: a file of thousands of accounts names the first few.
std::string accountList(const std::vector<std::string>& accounts, bool more) {
  std::string list;
  for (const std::string& account : accounts) list += (list.empty() ? "" : ", ") + quotedText(account);
  return more ? list + ", ..." : list;
}

bool isTag(std::string_view text) { return text.size() >= 4 && text[0] == ':' && text.find(':', 1) != std::string_view::npos; }

std::string_view tagOf(std::string_view text) { return text.substr(0, text.find(':', 1) + 1); }

struct OpenStatement {
  Statement statement;
  int openedAt = 0;
  std::string account;  // :25: without its blanks, empty while none came
};

}  // namespace

std::vector<Statement> readMt940Statements(const std::string& bytes, const std::string& file, const std::string& account) {
  if (blankText(bytes)) throw emptyFileError(file);
  // A byte order mark says UTF-8; the first line starts after it.
  const bool marked = bytes.starts_with("\xEF\xBB\xBF");
  const std::string text = statementTextAsUtf8(marked ? bytes.substr(3) : bytes);
  LineReader reader{text, file};
  const std::string wanted = account.find_first_not_of(" \t") == std::string::npos ? "" : accountKey(account);
  std::vector<Statement> statements;
  std::optional<OpenStatement> open;
  size_t closed = 0;                  // statements read to their :62F:, of whatever account
  std::string firstAccount;           // the account of the first of them, for a file of one account
  std::string firstKey;
  std::set<std::string> accountKeys;  // the accounts seen, for a message, the first few
  std::vector<std::string> accounts;
  bool moreAccounts = false;
  bool last = false;                  // the latest :61: still awaits its :86:
  Line line;
  bool have = nextLine(reader, line);
  while (have) {
    // A field runs on over the lines that start no field.
    std::string field(line.text);
    Line next;
    bool haveNext = false;
    while ((haveNext = nextLine(reader, next)) && !isTag(next.text)) {
      field += '\n';
      field += next.text;
    }
    const Line current = line;
    line = next;
    have = haveNext;
    if (!isTag(current.text)) {
      if (singleBlanks(current.text).empty() || closed > 0) continue;
      refuse(file, current.number, "kein MT940-Kontoauszug");
    }
    const std::string_view tag = tagOf(current.text);
    const std::string_view value = std::string_view(field).substr(tag.size());
    if (tag == ":20:") {
      if (open) refuse(file, current.number, "der Kontoauszug ab Zeile " + std::to_string(open->openedAt) + " endet ohne :62F:");
      open = OpenStatement{Statement{file, {}, std::nullopt, std::nullopt}, current.number, ""};
      last = false;
      continue;
    }
    if (!open) {
      if (closed == 0) refuse(file, current.number, "kein MT940-Kontoauszug");
      if (tag == ":61:")
        refuse(file, current.number, "der Umsatz steht nach dem Schlusssaldo :62F: ohne ein neues :20: davor");
      continue;  // :64:, :65:, :86: after the closing balance
    }
    if (tag == ":25:") {
      open->account.clear();
      for (char c : value)
        if (c != ' ' && c != '\t' && c != '\n') open->account += c;
      last = false;
    } else if (tag == ":61:") {
      open->statement.entries.push_back(readTurnover(std::string_view(field).substr(0, field.find('\n')), current.number, file));
      last = true;
    } else if (tag == ":86:") {
      if (last) readDetails(value, open->statement.entries.back());
      last = false;
    } else if (tag == ":60F:" || tag == ":60M:") {
      readBalance(value, "Anfangssaldo", file, current.number);
      last = false;
    } else if (tag == ":62F:" || tag == ":62M:") {
      const Balance balance = readBalance(value, "Schlusssaldo", file, current.number);
      if (tag == ":62F:") {
        open->statement.closingCents = balance.cents;
        open->statement.closingDate = balance.date;
      }
      if (open->account.empty()) refuse(file, open->openedAt, "der Kontoauszug nennt kein Konto (:25: fehlt)");
      const std::string key = accountKey(open->account);
      if (accountKeys.size() < 10) {
        if (accountKeys.insert(key).second) accounts.push_back(open->account);
      } else if (!accountKeys.count(key)) {
        moreAccounts = true;
      }
      if (closed++ == 0) {
        firstAccount = open->account;
        firstKey = key;
      }
      if (wanted.empty() && key != firstKey)
        refuse(file, 0, "Kontoausz\xC3\xBCge mehrerer Konten (" + quotedText(firstAccount) + ", " +
                            quotedText(open->account) + "), bitte eines mit --iban w\xC3\xA4hlen");
      if (wanted.empty() || key == wanted) statements.push_back(std::move(open->statement));
      open.reset();
      last = false;
    } else {
      last = false;
    }
  }
  if (open) refuse(file, open->openedAt, "der Kontoauszug endet ohne :62F:");
  if (closed == 0) refuse(file, 0, "kein MT940-Kontoauszug");
  if (statements.empty())
    refuse(file, 0, "kein Kontoauszug des Kontos " + account + " (die Datei h\xC3\xA4lt Ausz\xC3\xBCge von " +
                        accountList(accounts, moreAccounts) + ")");
  return statements;
}
