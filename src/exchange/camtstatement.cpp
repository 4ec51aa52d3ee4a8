#include "exchange/camtstatement.hpp"

#include <pugixml.hpp>

#include <cstdlib>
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

// A file that says UTF-8 and holds other bytes has them read as Windows-1252, so that the
// entries are UTF-8 throughout.
std::string textOf(const pugi::xml_node& node) { return statementTextAsUtf8(singleBlanks(node.child_value())); }

// Being noreturn, it lets signOf end on a call to it without a return value.
[[noreturn]] void refuse(const std::string& file, const std::string& where, const std::string& text) {
  throw StatementError{file, where, text};
}

// The books hold euro alone: an amount in another currency cannot be booked as it stands. One
// without a Ccy is taken for euro.
void requireEuro(const pugi::xml_node& amount, const std::string& file, const std::string& where) {
  const std::string currency = statementTextAsUtf8(singleBlanks(amount.attribute("Ccy").value()));
  if (!currency.empty() && currency != "EUR")
    refuse(file, where, "der Betrag ist in " + quotedText(currency) + ", Talvero bucht nur Euro");
}

// A decimal with a dot in euro: "12", "12.5", "12.50", and "8.850", whose digits past the cents
// are zeros; at most 15 digits before the dot, leading zeros aside. `written` is the text.
int64_t amountCents(const pugi::xml_node& amount, const std::string& file, const std::string& where,
                    std::string* written = nullptr) {
  if (!amount) refuse(file, where, "der Betrag fehlt");
  requireEuro(amount, file, where);
  const std::string text = textOf(amount);
  if (written) *written = text;
  int64_t whole = 0;
  size_t at = 0;
  size_t digits = 0;
  size_t significant = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    ++digits;
    if ((whole > 0 || text[at] != '0') && ++significant > 15) refuse(file, where, amountOutOfRangeText(text));
    whole = whole * 10 + (text[at++] - '0');
  }
  int64_t fraction = 0;
  size_t decimals = 0;
  bool pastCents = false;  // a digit other than 0 past the cents
  if (digits > 0 && at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      if (++decimals <= 2) fraction = fraction * 10 + (text[at] - '0');
      else if (text[at] != '0') pastCents = true;
      ++at;
    }
    if (decimals == 0) refuse(file, where, "der Betrag \"" + quotedText(text) + "\" ist keine Zahl");
  }
  if (digits == 0 || at != text.size()) refuse(file, where, "der Betrag \"" + quotedText(text) + "\" ist keine Zahl");
  if (pastCents) refuse(file, where, "der Betrag \"" + quotedText(text) + "\" hat mehr als zwei Nachkommastellen");
  if (decimals == 1) fraction *= 10;
  return whole * 100 + fraction;
}

int signOf(const pugi::xml_node& node, const std::string& file, const std::string& where) {
  const std::string mark = textOf(child(node, "CdtDbtInd"));
  if (mark == "CRDT") return 1;
  if (mark == "DBIT") return -1;
  refuse(file, where + ", CdtDbtInd", mark.empty() ? "fehlt" : "\"" + quotedText(mark) + "\" ist weder CRDT noch DBIT");
}

// <Dt>YYYY-MM-DD</Dt> (a time zone may follow) or <DtTm>YYYY-MM-DDThh:mm:ss...</DtTm>.
std::optional<CalendarDate> dateIn(const pugi::xml_node& holder, const std::string& file, const std::string& where) {
  if (!holder) return std::nullopt;
  pugi::xml_node node = child(holder, "Dt");
  if (!node) node = child(holder, "DtTm");
  if (!node) refuse(file, where, "das Datum fehlt");
  const std::string text = textOf(node);
  CalendarDate date;
  const bool shaped = text.size() >= 10 && text[4] == '-' && text[7] == '-' && readDigits(text, 0, 4, date.year) &&
                      readDigits(text, 5, 2, date.month) && readDigits(text, 8, 2, date.day) &&
                      (text.size() == 10 || std::strchr("TZ+-", text[10]) != nullptr);
  if (!shaped || date.year < 1000 || !isCalendarDate(date))
    refuse(file, where, "das Datum \"" + quotedText(text) + "\" ist kein Datum");
  return date;
}

// Appends in place: a purpose of many thousand lines must not be copied for each.
void appendJoined(std::string& text, const std::string& part) {
  if (part.empty()) return;
  if (!text.empty()) text += ' ';
  text += part;
}

// The name stands directly under the party or, in newer versions of the format, one level deeper
// in Pty.
std::string partyName(const pugi::xml_node& parties, std::string_view role) {
  const pugi::xml_node party = child(parties, role);
  pugi::xml_node name = child(party, "Nm");
  if (!name) name = path(party, {"Pty", "Nm"});
  return textOf(name);
}

void appendPurpose(std::string& purpose, const pugi::xml_node& transaction) {
  const pugi::xml_node remittance = child(transaction, "RmtInf");
  for (pugi::xml_node line = remittance.first_child(); line; line = line.next_sibling())
    if (line.type() == pugi::node_element && localName(line) == "Ustrd") appendJoined(purpose, textOf(line));
}

// BOOK is booked. PDNG is not yet, INFO is told for information and never booked, FUTR is to
// be booked on a later day: all three are pending, so that the import shows them and books
// none. A status this reader doesn't know is refused rather than booked on a guess.
bool isPending(const pugi::xml_node& entryNode, const std::string& file, const std::string& where) {
  const pugi::xml_node status = child(entryNode, "Sts");
  if (!status) return false;
  std::string code = textOf(child(status, "Cd"));  // camt.053.001.09 and later: <Sts><Cd>
  if (code.empty()) code = textOf(child(status, "Prtry"));
  if (code.empty()) code = textOf(status);
  if (code.empty() || code == "BOOK") return false;
  if (code == "PDNG" || code == "INFO" || code == "FUTR") return true;
  refuse(file, where + ", Sts", "der Status \"" + quotedText(code) + "\" ist unbekannt");
}

std::string centsText(int64_t cents) {
  const int64_t magnitude = std::llabs(cents);
  const int64_t fraction = magnitude % 100;
  return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
}

// The entry as one StatementEntry, or a batch as one for each transaction.
void readEntry(const pugi::xml_node& entryNode, int number, const std::string& file, std::vector<StatementEntry>& entries) {
  const std::string where = "Ntry " + std::to_string(number);
  StatementEntry entry;
  entry.where = where;
  const int64_t cents = amountCents(child(entryNode, "Amt"), file, where + ", Amt", &entry.amountText);
  const int sign = signOf(entryNode, file, where);
  entry.cents = sign * cents;
  std::optional<CalendarDate> date = dateIn(child(entryNode, "BookgDt"), file, where + ", BookgDt");
  if (!date) date = dateIn(child(entryNode, "ValDt"), file, where + ", ValDt");
  if (!date) refuse(file, where + ", BookgDt", "das Buchungsdatum fehlt");
  entry.date = *date;
  entry.pending = isPending(entryNode, file, where);
  const std::string entryInfo = textOf(child(entryNode, "AddtlNtryInf"));

  std::vector<pugi::xml_node> transactions;
  bool ownAmounts = true;
  for (pugi::xml_node details = entryNode.first_child(); details; details = details.next_sibling()) {
    if (details.type() != pugi::node_element || localName(details) != "NtryDtls") continue;
    for (pugi::xml_node tx = details.first_child(); tx; tx = tx.next_sibling()) {
      if (tx.type() != pugi::node_element || localName(tx) != "TxDtls") continue;
      transactions.push_back(tx);
      if (!child(tx, "Amt") && !path(tx, {"AmtDtls", "TxAmt", "Amt"})) ownAmounts = false;
    }
  }

  if (transactions.size() < 2 || !ownAmounts) {
    // One transaction, or several the bank gives no amounts of: the first name found, every
    // purpose line.
    for (const pugi::xml_node& tx : transactions) {
      if (entry.payee.empty()) entry.payee = partyName(child(tx, "RltdPties"), sign > 0 ? "Dbtr" : "Cdtr");
      appendPurpose(entry.purpose, tx);
    }
    if (entry.purpose.empty()) entry.purpose = entryInfo;
    entries.push_back(std::move(entry));
    return;
  }

  // A batch: each transaction with its own amount, counterparty and purpose; together they must
  // make the entry's amount, else one of them was misread.
  int64_t sum = 0;
  bool overflow = false;
  for (size_t k = 0; k < transactions.size(); ++k) {
    const pugi::xml_node& tx = transactions[k];
    const std::string txWhere = where + ", TxDtls " + std::to_string(k + 1);
    pugi::xml_node amount = child(tx, "Amt");
    if (!amount) amount = path(tx, {"AmtDtls", "TxAmt", "Amt"});
    const int txSign = child(tx, "CdtDbtInd") ? signOf(tx, file, txWhere) : sign;
    StatementEntry part;
    part.date = entry.date;
    part.pending = entry.pending;
    part.where = txWhere;
    part.cents = txSign * amountCents(amount, file, txWhere + ", Amt", &part.amountText);
    part.payee = partyName(child(tx, "RltdPties"), txSign > 0 ? "Dbtr" : "Cdtr");
    appendPurpose(part.purpose, tx);
    if (part.purpose.empty()) part.purpose = textOf(child(tx, "AddtlTxInf"));
    if (part.purpose.empty()) part.purpose = entryInfo;
    // Each amount is below 10^17 cents: a sum held below 2 * 10^17 cannot overflow.
    if (!overflow) sum += part.cents;
    if (std::llabs(sum) > 200'000'000'000'000'000) overflow = true;
    entries.push_back(std::move(part));
  }
  if (overflow || sum != entry.cents)
    refuse(file, where, "die Betr\xC3\xA4ge seiner " + std::to_string(transactions.size()) + " TxDtls ergeben " +
                            (overflow ? std::string("mehr, als Talvero fasst") : centsText(sum)) + ", nicht " +
                            centsText(entry.cents));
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

// What the namespace of the root element makes of the file: the statement of camt.053 or the
// account report of camt.052, each a container of statements named alike.
struct Layout {
  std::string_view container;  // BkToCstmrStmt, BkToCstmrAcctRpt
  std::string_view statement;  // Stmt, Rpt
};

// The namespace the root element is in, as it declares it (by its prefix or as the default).
std::string_view namespaceOf(const pugi::xml_node& root) {
  const std::string_view name = root.name();
  const size_t colon = name.find(':');
  const std::string attribute = colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
  return root.attribute(attribute.c_str()).value();
}

constexpr std::string_view iso20022 = "urn:iso:std:iso:20022:tech:xsd:";

bool camtNamespace(std::string_view uri) {
  return uri.starts_with(std::string(iso20022) + "camt.053.") || uri.starts_with(std::string(iso20022) + "camt.052.");
}

std::optional<Layout> layoutOf(const pugi::xml_node& root) {
  if (!root || localName(root) != "Document") return std::nullopt;
  const std::string_view uri = namespaceOf(root);
  if (uri.starts_with(std::string(iso20022) + "camt.053.")) return Layout{"BkToCstmrStmt", "Stmt"};
  if (uri.starts_with(std::string(iso20022) + "camt.052.")) return Layout{"BkToCstmrAcctRpt", "Rpt"};
  return std::nullopt;
}

// What XML outside the CAMT statements' namespaces is, for its refusal: XML without a namespace,
// another message of ISO 20022 (camt.054, pain.001, ...), or XML of some other kind.
std::string otherXmlText(const pugi::xml_node& root) {
  const std::string uri = statementTextAsUtf8(std::string(namespaceOf(root)));
  std::string what;
  if (uri.empty())
    what = "XML ohne camt.053-Namensraum";
  else if (uri.starts_with(iso20022) && uri.size() > iso20022.size())
    what = "eine ISO-20022-Nachricht " + quotedText(std::string_view(uri).substr(iso20022.size())) +
           ", kein Kontoauszug camt.053";
  else
    what = "XML im Namensraum \"" + quotedText(uri) + "\" statt camt.053";
  return what + "; " + statementFormatsRead();
}

// The accounts for a message: a file of thousands of accounts names the first few.
std::string accountList(const std::set<std::string>& accounts) {
  std::string list;
  size_t count = 0;
  for (const std::string& account : accounts) {
    if (++count > 10) return list + ", ...";
    list += (list.empty() ? "" : ", ") + quotedText(account);
  }
  return list;
}

}  // namespace

std::vector<Statement> readCamtStatements(const std::string& bytes, const std::string& file, const std::string& iban) {
  if (blankText(bytes)) throw emptyFileError(file);
  // pugixml passes over text before the first element; XML starts with its first "<".
  const size_t start = bytes.find_first_not_of(" \t\r\n", bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  if (start == std::string::npos || bytes[start] != '<') refuse(file, "", "kein XML");
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed) {
    if (parsed.status == pugi::status_no_document_element) refuse(file, "", "kein XML");
    if (parsed.offset + 1 >= static_cast<ptrdiff_t>(bytes.size())) refuse(file, "", "das XML ist unvollst\xC3\xA4ndig");
    refuse(file, "Byte " + std::to_string(parsed.offset + 1), "kein g\xC3\xBCltiges XML");
  }
  const pugi::xml_node root = document.document_element();
  const std::optional<Layout> layout = layoutOf(root);
  const pugi::xml_node container = layout ? child(root, layout->container) : pugi::xml_node();
  const std::string notCamt = "kein CAMT-Kontoauszug (camt.052 oder camt.053)";
  if (!layout && !camtNamespace(namespaceOf(root))) refuse(file, "", otherXmlText(root));
  if (!container) refuse(file, "", notCamt);
  const auto isStatement = [&layout](const pugi::xml_node& node) {
    return node.type() == pugi::node_element && localName(node) == layout->statement;
  };

  std::set<std::string> accounts;
  bool chosen = false;
  std::string wanted;
  for (char c : iban)
    if (c != ' ') wanted += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  for (pugi::xml_node node = container.first_child(); node; node = node.next_sibling()) {
    if (!isStatement(node)) continue;
    const std::string account = accountOf(node);
    accounts.insert(account);
    if (account == wanted) chosen = true;
  }
  if (accounts.empty()) refuse(file, "", notCamt);
  if (!wanted.empty() && !chosen)
    refuse(file, "", "kein Kontoauszug des Kontos " + iban + " (die Datei h\xC3\xA4lt Ausz\xC3\xBCge von " +
                         accountList(accounts) + ")");
  if (wanted.empty() && accounts.size() > 1)
    refuse(file, "", "Kontoausz\xC3\xBCge mehrerer Konten (" + accountList(accounts) + "), bitte eines mit --iban w\xC3\xA4hlen");

  std::vector<Statement> statements;
  int entryNumber = 0;
  int statementNumber = 0;
  for (pugi::xml_node node = container.first_child(); node; node = node.next_sibling()) {
    if (!isStatement(node)) continue;
    ++statementNumber;
    const bool taken = wanted.empty() || accountOf(node) == wanted;
    Statement statement;
    statement.file = file;
    for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
      if (each.type() != pugi::node_element) continue;
      if (localName(each) == "Ntry") {
        ++entryNumber;
        if (taken) readEntry(each, entryNumber, file, statement.entries);
      } else if (taken && localName(each) == "Bal") {
        // Every balance in euro; the closing one (CLBD) for the import's check. An interim
        // balance (ITBD) is where the account stood at some hour, not where this statement ends.
        const std::string where = std::string(layout->statement) + " " + std::to_string(statementNumber) + ", Bal";
        const pugi::xml_node amount = child(each, "Amt");
        if (textOf(path(each, {"Tp", "CdOrPrtry", "Cd"})) == "CLBD") {
          const int64_t cents = amountCents(amount, file, where + ", Amt");
          statement.closingCents = signOf(each, file, where) * cents;
          statement.closingDate = dateIn(child(each, "Dt"), file, where + ", Dt");
        } else {
          requireEuro(amount, file, where + ", Amt");
        }
      }
    }
    if (taken) statements.push_back(std::move(statement));
  }
  return statements;
}
