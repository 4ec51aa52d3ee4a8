/*
 * Turns the bytes of a CAMT.053 XML file into statements with signed amounts in cents, dates,
 * payees and purposes. readCamtStatements parses the file, checks its root, and walks the Stmt
 * elements twice: first to settle which account is meant, then to read the entries. Elements are
 * found by local name, and a missing one travels on as a null node that yields empty text, so each
 * reader decides whether absence matters. Whatever cannot be accepted ends in refuse, which
 * throws, so the caller gets the whole file's result or none.
 */
#include "exchange/camtstatement.hpp"

#include <pugixml.hpp>

#include <cstring>
#include <set>
#include <string_view>

#include "exchange/textencoding.hpp"

namespace {

// Cuts a namespace prefix: "ns2:Ntry" gives "Ntry". The view points into the document's own memory
// and must not outlive it.
std::string_view localName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first child element named `name` whatever its namespace prefix.
pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
  // Passing a null node through lets path and the readers chain lookups without a check at each
  // step.
  if (!node) return {};
  for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling())
    if (each.type() == pugi::node_element && localName(each) == name) return each;
  return {};
}

// Follows the first match at each level and does not go back to try a later sibling; one missing
// step makes the result null.
pugi::xml_node path(pugi::xml_node node, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) node = child(node, name);
  return node;
}

// Blanks and line breaks of the XML's layout become single blanks.
std::string tidyText(std::string_view text) {
  std::string result;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // A blank is only remembered here and written before the next visible character, so leading
      // and trailing ones vanish: "  A \n B " becomes "A B".
      blank = !result.empty();
    } else {
      if (blank) result += ' ';
      blank = false;
      result += c;
    }
  }
  return result;
}

// A file that says UTF-8 and holds other bytes has them read as Windows-1252, so that the
// entries are UTF-8 throughout.
std::string textOf(const pugi::xml_node& node) { return statementTextAsUtf8(tidyText(node.child_value())); }

// Being noreturn, it lets signOf end on a call to it without a return value.
[[noreturn]] void refuse(const std::string& file, const std::string& where, const std::string& text) {
  throw StatementError{file, where, text};
}

// A decimal with a dot, at most two decimals: "12", "12.5", "12.50".
int64_t amountCents(const pugi::xml_node& amount, const std::string& file, const std::string& where) {
  if (!amount) refuse(file, where, "der Betrag fehlt");
  const std::string text = textOf(amount);
  int64_t whole = 0;
  size_t at = 0;
  size_t digits = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    // Fifteen digits at most, leading zeros included, keep whole * 100 + fraction far inside
    // int64_t.
    if (++digits > 15) refuse(file, where, "der Betrag \"" + text + "\" ist zu gro\xC3\x9F");
    whole = whole * 10 + (text[at++] - '0');
  }
  int64_t fraction = 0;
  size_t decimals = 0;
  // A dot counts only after a digit, so ".5" is refused, as is "12." for want of decimals. A sign
  // is no digit either: the direction comes from CdtDbtInd.
  if (digits > 0 && at < text.size() && text[at] == '.') {
    ++at;
    // Up to three decimals are read, one more than allowed, so that "12.505" can be refused with a
    // message of its own.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && decimals < 3) {
      fraction = fraction * 10 + (text[at++] - '0');
      ++decimals;
    }
    if (decimals == 0) refuse(file, where, "der Betrag \"" + text + "\" ist keine Zahl");
  }
  if (digits == 0 || at != text.size()) refuse(file, where, "der Betrag \"" + text + "\" ist keine Zahl");
  if (decimals > 2) refuse(file, where, "der Betrag \"" + text + "\" hat mehr als zwei Nachkommastellen");
  // A single decimal means tenths: "12.5" has fraction 5, which becomes 50, and the result is
  // 1250.
  if (decimals == 1) fraction *= 10;
  return whole * 100 + fraction;
}

// Credit is 1 and debit is -1; a missing element arrives as empty text and is reported as missing
// rather than as a wrong value.
int signOf(const pugi::xml_node& node, const std::string& file, const std::string& where) {
  const std::string mark = textOf(child(node, "CdtDbtInd"));
  if (mark == "CRDT") return 1;
  if (mark == "DBIT") return -1;
  refuse(file, where + ", CdtDbtInd", mark.empty() ? "fehlt" : "\"" + mark + "\" ist weder CRDT noch DBIT");
}

// Reads exactly count digits and fails if the text ends sooner. After a failure value holds a
// partial number.
bool readDigits(const std::string& text, size_t from, size_t count, int& value) {
  value = 0;
  for (size_t at = from; at < from + count; ++at) {
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    value = value * 10 + (text[at] - '0');
  }
  return true;
}

// <Dt>YYYY-MM-DD</Dt> (a time zone may follow) or <DtTm>YYYY-MM-DDThh:mm:ss...</DtTm>.
std::optional<CalendarDate> dateIn(const pugi::xml_node& holder, const std::string& file, const std::string& where) {
  // An absent holder is no error, so the caller can try another element; a holder with a missing
  // or malformed date is refused.
  if (!holder) return std::nullopt;
  pugi::xml_node node = child(holder, "Dt");
  if (!node) node = child(holder, "DtTm");
  if (!node) refuse(file, where, "das Datum fehlt");
  const std::string text = textOf(node);
  CalendarDate date;
  const bool shaped = text.size() >= 10 && text[4] == '-' && text[7] == '-' && readDigits(text, 0, 4, date.year) &&
                      readDigits(text, 5, 2, date.month) && readDigits(text, 8, 2, date.day) &&
                      (text.size() == 10 || std::strchr("TZ+-", text[10]) != nullptr);
  // The day is checked against its month, so 2024-02-30 is refused. A time or zone after the tenth
  // character is not applied: the date stands as written.
  if (!shaped || date.year < 1000 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > daysInMonth(date.year, date.month))
    refuse(file, where, "das Datum \"" + text + "\" ist kein Datum");
  return date;
}

// Puts a blank only between two non-empty texts, so empty purpose lines leave no trace.
std::string joined(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " " + b;
}

// The name stands directly under the party or, in newer versions of the format, one level deeper
// in Pty.
std::string partyName(const pugi::xml_node& parties, std::string_view role) {
  const pugi::xml_node party = child(parties, role);
  pugi::xml_node name = child(party, "Nm");
  if (!name) name = path(party, {"Pty", "Nm"});
  return textOf(name);
}

StatementEntry readEntry(const pugi::xml_node& entryNode, int number, const std::string& file) {
  const std::string where = "Ntry " + std::to_string(number);
  StatementEntry entry;
  entry.where = where;
  const int64_t cents = amountCents(child(entryNode, "Amt"), file, where + ", Amt");
  const int sign = signOf(entryNode, file, where);
  entry.cents = sign * cents;
  // The value date steps in only when BookgDt is absent; a faulty booking date is refused, not
  // replaced.
  std::optional<CalendarDate> date = dateIn(child(entryNode, "BookgDt"), file, where + ", BookgDt");
  if (!date) date = dateIn(child(entryNode, "ValDt"), file, where + ", ValDt");
  if (!date) refuse(file, where + ", BookgDt", "das Buchungsdatum fehlt");
  entry.date = *date;

  // A batch holds several transactions: the first name found, every purpose line.
  const pugi::xml_node details = child(entryNode, "NtryDtls");
  for (pugi::xml_node tx = details.first_child(); tx; tx = tx.next_sibling()) {
    if (tx.type() != pugi::node_element || localName(tx) != "TxDtls") continue;
    // The payee is the other side: the debtor who paid for a credit, the creditor who was paid for
    // a debit.
    if (entry.payee.empty()) entry.payee = partyName(child(tx, "RltdPties"), sign > 0 ? "Dbtr" : "Cdtr");
    const pugi::xml_node remittance = child(tx, "RmtInf");
    for (pugi::xml_node line = remittance.first_child(); line; line = line.next_sibling())
      if (line.type() == pugi::node_element && localName(line) == "Ustrd") entry.purpose = joined(entry.purpose, textOf(line));
  }
  // The bank's own entry text serves only when no transaction gave a purpose.
  if (entry.purpose.empty()) entry.purpose = textOf(child(entryNode, "AddtlNtryInf"));
  return entry;
}

// Blanks are dropped and letters raised, so "de12 3456" and "DE123456" are one account.
// readCamtStatements treats the wanted IBAN the same way, and both must stay alike for the
// comparison to work. An account without either identifier gives an empty key.
std::string accountOf(const pugi::xml_node& statement) {
  const pugi::xml_node id = path(statement, {"Acct", "Id"});
  std::string text = textOf(child(id, "IBAN"));
  if (text.empty()) text = textOf(path(id, {"Othr", "Id"}));
  std::string key;
  for (char c : text)
    if (c != ' ') key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return key;
}

bool isCamt053(const pugi::xml_node& root) {
  if (!root || localName(root) != "Document") return false;
  const std::string_view name = root.name();
  const size_t colon = name.find(':');
  // The namespace is declared under the root's own prefix: "Document" needs xmlns, "ns:Document"
  // needs xmlns:ns. The version after "camt.053." is left open.
  const std::string attribute = colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
  const std::string_view uri = root.attribute(attribute.c_str()).value();
  return uri.starts_with("urn:iso:std:iso:20022:tech:xsd:camt.053.");
}

}  // namespace

std::vector<Statement> readCamtStatements(const std::string& bytes, const std::string& file, const std::string& iban) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed) {
    if (parsed.status == pugi::status_no_document_element) refuse(file, "", "kein XML");
    // An error at the very end of the bytes means the file was cut off; one further forward is
    // reported by its position, counted from 1.
    if (parsed.offset + 1 >= static_cast<ptrdiff_t>(bytes.size())) refuse(file, "", "das XML ist unvollst\xC3\xA4ndig");
    refuse(file, "Byte " + std::to_string(parsed.offset + 1), "kein g\xC3\xBCltiges XML");
  }
  const pugi::xml_node root = document.document_element();
  const pugi::xml_node container = child(root, "BkToCstmrStmt");
  if (!isCamt053(root) || !container) refuse(file, "", "kein CAMT.053-Kontoauszug");

  // The first pass only settles the account, so a wrong or ambiguous choice is refused before any
  // entry is read.
  std::vector<pugi::xml_node> chosen;
  std::set<std::string> accounts;
  std::string wanted;
  for (char c : iban)
    if (c != ' ') wanted += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  for (pugi::xml_node node = container.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element || localName(node) != "Stmt") continue;
    const std::string account = accountOf(node);
    // Collected even when not wanted, and even with an empty key, so an empty set means there was
    // no Stmt at all.
    accounts.insert(account);
    if (wanted.empty() || account == wanted) chosen.push_back(node);
  }
  if (accounts.empty()) refuse(file, "", "kein CAMT.053-Kontoauszug");
  if (!wanted.empty() && chosen.empty()) refuse(file, "", "kein Kontoauszug des Kontos " + iban);
  // Several statements of one account are fine; only different accounts need a choice.
  if (wanted.empty() && accounts.size() > 1) {
    std::string list;
    for (const std::string& account : accounts) list += (list.empty() ? "" : ", ") + account;
    refuse(file, "", "Kontoausz\xC3\xBCge mehrerer Konten (" + list + "), bitte eines mit --iban w\xC3\xA4hlen");
  }

  std::vector<Statement> statements;
  int entryNumber = 0;
  int statementNumber = 0;
  for (pugi::xml_node node = container.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element || localName(node) != "Stmt") continue;
    ++statementNumber;
    const bool taken = wanted.empty() || accountOf(node) == wanted;
    Statement statement;
    statement.file = file;
    for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
      if (each.type() != pugi::node_element) continue;
      if (localName(each) == "Ntry") {
        // Entries of skipped accounts count too, so "Ntry 7" is the seventh in the file whichever
        // account was chosen. statementNumber works the same way.
        ++entryNumber;
        if (taken) statement.entries.push_back(readEntry(each, entryNumber, file));
      } else if (taken && localName(each) == "Bal" && textOf(path(each, {"Tp", "CdOrPrtry", "Cd"})) == "CLBD") {
        // Only the balance with code CLBD, the closing booked one, is taken. Should a statement
        // hold several, the last one stays.
        const std::string where = "Stmt " + std::to_string(statementNumber) + ", Bal";
        const int64_t cents = amountCents(child(each, "Amt"), file, where + ", Amt");
        statement.closingCents = signOf(each, file, where) * cents;
      }
    }
    // A statement without entries is kept as well, as it may still carry a closing balance.
    if (taken) statements.push_back(std::move(statement));
  }
  return statements;
}
