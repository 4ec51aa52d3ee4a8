/*
 * Checks readCamtStatements on camt.053 XML, from fixture files on disk and from small documents
 * that withEntry builds around a single entry. Good input goes through expectEntries, which
 * compares the parsed entries field by field. Bad input goes through errorOf, which turns the
 * thrown StatementError into the German line a user would read. The last test cuts and damages the
 * fixtures byte by byte, where a StatementError is the one exception allowed to come out.
 */
#include "exchange/camtstatement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/tempdir.hpp"

namespace {

struct Expected {
  int day, month, year;
  // Signed: money leaving the account is negative, so a DBIT entry of 4.50 is expected as -450.
  int64_t cents;
  std::string payee;
  std::string purpose;
};

void expectEntries(const Statement& statement, const std::vector<Expected>& expected) {
  // A fatal assertion returns from this helper only. That keeps the loop from indexing entries
  // that aren't there, while the calling test carries on.
  ASSERT_EQ(statement.entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const StatementEntry& entry = statement.entries[i];
    EXPECT_EQ(entry.date.day, expected[i].day) << i;
    EXPECT_EQ(entry.date.month, expected[i].month) << i;
    EXPECT_EQ(entry.date.year, expected[i].year) << i;
    EXPECT_EQ(entry.cents, expected[i].cents) << i;
    EXPECT_EQ(entry.payee, expected[i].payee) << i;
    EXPECT_EQ(entry.purpose, expected[i].purpose) << i;
  }
}

std::string fixture(const std::string& name) { return fileText(std::string(TALVERO_FIXTURES) + "/statements/" + name); }

// Input that is accepted gives "read", which matches none of the expected messages, so a missing
// refusal shows up as an ordinary text mismatch.
std::string errorOf(const std::string& bytes, const std::string& iban = "") {
  try {
    readCamtStatements(bytes, "k.xml", iban);
  } catch (const StatementError& error) {
    return statementErrorLine(error);
  }
  return "read";
}

// A camt.053.001.02 statement holding one entry of the given elements.
std::string withEntry(const std::string& entry) {
  return "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>"
         "<Stmt><Acct><Id><IBAN>DE02120300000000202051</IBAN></Id></Acct><Ntry>" +
         entry + "</Ntry></Stmt></BkToCstmrStmt></Document>";
}

TEST(CamtStatement, ReadsEveryEntryWithItsCounterpartyPurposeAndTheClosingBalance) {
  const std::vector<Statement> statements = readCamtStatements(fixture("camt053.xml"), "camt053.xml", "");
  ASSERT_EQ(statements.size(), 1u);
  EXPECT_EQ(statements[0].file, "camt053.xml");
  expectEntries(statements[0], {
                                   {2, 11, 2026, 250000, "Muster GmbH", "Gehalt November 2026"},
                                   {3, 11, 2026, -4590, "B\xC3\xA4" "ckerei S\xC3\xBC\xC3\x9F", "Br\xC3\xB6tchen und Kaffee 2 \xE2\x82\xAC Rabatt"},
                                   {5, 11, 2026, -1250, "Stadtwerke Musterstadt", "Abschlag Strom"},
                                   {10, 11, 2026, 99, "", "Zinsen"},  // no booking date: the value date
                                   {30, 11, 2026, -80000, "Hausverwaltung Wei\xC3\x9F", "Miete Dezember"},
                               });
  // Positions count from 1 as the user would, so index 2 is the third Ntry.
  EXPECT_EQ(statements[0].entries[2].where, "Ntry 3");
  // The five entries alone add up to 164259, so this passes only if the opening money is in the
  // balance too.
  EXPECT_EQ(statements[0].closingCents, 264259);
}

TEST(CamtStatement, SeveralAccountsWantTheIbanOfOne) {
  const std::string bytes = fixture("camt053-two-accounts.xml");
  EXPECT_EQ(errorOf(bytes),
            "k.xml: Kontoausz\xC3\xBCge mehrerer Konten (DE02100500000054540402, DE02120300000000202051), bitte eines "
            "mit --iban w\xC3\xA4hlen");
  EXPECT_EQ(errorOf(bytes, "DE02999999999999999999"), "k.xml: kein Kontoauszug des Kontos DE02999999999999999999");

  // The IBAN is matched regardless of case and spaces: this spelling selects
  // DE02120300000000202051.
  const std::vector<Statement> first = readCamtStatements(bytes, "k.xml", "de02 1203 0000 0000 2020 51");
  ASSERT_EQ(first.size(), 2u);
  expectEntries(first[0], {{20, 11, 2026, -1999, "Buchladen J\xC3\xA4ger", "Rechnung 4711"}});
  EXPECT_EQ(first[0].closingCents, -15000);
  expectEntries(first[1], {{1, 12, 2026, 3000, "Max Mustermann", "Auslage Kino"}});
  // The only entry of this statement is still called Ntry 3, so the number in where is not its
  // index in entries plus one.
  EXPECT_EQ(first[1].entries[0].where, "Ntry 3");
  // A statement without a closing balance leaves the optional empty, which stays distinct from a
  // balance of zero.
  EXPECT_FALSE(first[1].closingCents.has_value());

  const std::vector<Statement> second = readCamtStatements(bytes, "k.xml", "DE02100500000054540402");
  ASSERT_EQ(second.size(), 1u);
  expectEntries(second[0], {{25, 11, 2026, 10000, "Oma M\xC3\xBCller", "Sparen"}});
  EXPECT_EQ(second[0].closingCents, 510000);
}

TEST(CamtStatement, RefusesWhatIsNoStatementNamingTheElement) {
  // Holds the debit mark and the booking date but no Amt. Each case puts its own Amt in front, so
  // the amount is the only thing wrong with it.
  const std::string amount = "<CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2026-11-02</Dt></BookgDt>";
  // Two cases depend on byte positions. Cutting at 200 ends the text right after "DBIT", inside an
  // open CdtDbtInd, hence the message about incomplete XML. In the mismatched-tag case the prolog
  // takes 21 bytes, Document 10 and a 3, so byte 37 lies within the wrong closing tag.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Buchungstag;Betrag\n02.11.2026;-4,50\n", "k.xml: kein XML"},
      {"<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.02\">"
       "<BkToCstmrStmt><Stmt/></BkToCstmrStmt></Document>",
       "k.xml: kein CAMT.053-Kontoauszug"},
      {"<?xml version=\"1.0\"?><html><body>Kontoauszug</body></html>", "k.xml: kein CAMT.053-Kontoauszug"},
      {withEntry("<Amt>4.50</Amt>" + amount).substr(0, 200), "k.xml: das XML ist unvollst\xC3\xA4ndig"},
      {"<?xml version=\"1.0\"?><Document><a></b></Document>", "k.xml, Byte 37: kein g\xC3\xBCltiges XML"},
      {withEntry("<Amt>4,50</Amt>" + amount), "k.xml, Ntry 1, Amt: der Betrag \"4,50\" ist keine Zahl"},
      {withEntry("<Amt>4.505</Amt>" + amount), "k.xml, Ntry 1, Amt: der Betrag \"4.505\" hat mehr als zwei Nachkommastellen"},
      {withEntry("<Amt>-4.50</Amt>" + amount), "k.xml, Ntry 1, Amt: der Betrag \"-4.50\" ist keine Zahl"},
      {withEntry("<Amt></Amt>" + amount), "k.xml, Ntry 1, Amt: der Betrag \"\" ist keine Zahl"},
      {withEntry(amount), "k.xml, Ntry 1, Amt: der Betrag fehlt"},
      {withEntry("<Amt>4.50</Amt><CdtDbtInd>SOLL</CdtDbtInd>"),
       "k.xml, Ntry 1, CdtDbtInd: \"SOLL\" ist weder CRDT noch DBIT"},
      {withEntry("<Amt>4.50</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2026-02-30</Dt></BookgDt>"),
       "k.xml, Ntry 1, BookgDt: das Datum \"2026-02-30\" ist kein Datum"},
      {withEntry("<Amt>4.50</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><DtTm>gestern</DtTm></BookgDt>"),
       "k.xml, Ntry 1, BookgDt: das Datum \"gestern\" ist kein Datum"},
      {withEntry("<Amt>4.50</Amt><CdtDbtInd>CRDT</CdtDbtInd><ValDt><Dt>2026-11-2</Dt></ValDt>"),
       "k.xml, Ntry 1, ValDt: das Datum \"2026-11-2\" ist kein Datum"},
      {withEntry("<Amt>4.50</Amt><CdtDbtInd>CRDT</CdtDbtInd>"), "k.xml, Ntry 1, BookgDt: das Buchungsdatum fehlt"},
  };
  for (const auto& [bytes, line] : cases) EXPECT_EQ(errorOf(bytes), line) << bytes;
}

TEST(CamtStatement, TextsAreUtf8EvenWhereTheFileBreaksItsEncoding) {
  // The lone bytes FC and DF are not valid UTF-8, yet they must come out as ü and ß. The line
  // break and indent after the ampersand shrink to one space, and for a debit the payee is the
  // Cdtr.
  const std::vector<Statement> statements = readCamtStatements(
      withEntry("<Amt>4.50</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2026-11-02</Dt></BookgDt><NtryDtls><TxDtls>"
                "<RltdPties><Cdtr><Nm>M\xFCller</Nm></Cdtr></RltdPties><RmtInf><Ustrd>Fu\xDF &amp;\n  Ball</Ustrd>"
                "</RmtInf></TxDtls></NtryDtls>"),
      "k.xml", "");
  ASSERT_EQ(statements.size(), 1u);
  expectEntries(statements[0], {{2, 11, 2026, -450, "M\xC3\xBCller", "Fu\xC3\x9F & Ball"}});
}

TEST(CamtStatement, EveryCutOfTheFixturesReadsOrIsRefused) {
  for (const std::string name : {"camt053.xml", "camt053-two-accounts.xml"}) {
    const std::string bytes = fixture(name);
    for (size_t length = 0; length < bytes.size(); ++length) {
      try {
        // Naming one account keeps the two-account fixture from being refused merely for holding
        // several.
        readCamtStatements(bytes.substr(0, length), name, "DE02120300000000202051");
      } catch (const StatementError& error) {
        EXPECT_FALSE(error.text.empty());
      }
    }
    for (size_t at = 0; at < bytes.size(); ++at) {  // every byte damaged in turn
      std::string damaged = bytes;
      // XOR with a nonzero mask changes every byte it meets; "<" (3C) becomes "f" (66). Some
      // damage only alters a text and still reads, so the result isn't checked.
      damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
      try {
        readCamtStatements(damaged, name, "");
      } catch (const StatementError&) {
      }
    }
  }
}

}  // namespace
