/*
 * Feeds bank statements in CAMT XML to readCamtStatements and compares the entries, balances and
 * refusal lines that come back. The input is either a fixture file or a string built in layers: a
 * transaction goes into an entry, the entry into a statement, the statement into a complete
 * document. Accepted input is checked field by field through expectEntries, with amounts in signed
 * cents. Refused input arrives as a StatementError, whose one-line text is compared in full. The
 * last tests use large, cut and damaged files, where either outcome will do as long as no other
 * exception escapes.
 */
#include "exchange/camtstatement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/statements.hpp"
#include "support/tempdir.hpp"

namespace {


// Returns the refusal as its line, or "read" if the bytes were accepted, so one string comparison
// covers both outcomes. Other exceptions pass through and fail the test. The name k.xml given here
// is what the expected lines begin with.
std::string errorOf(const std::string& bytes, const std::string& iban = "") {
  try {
    readCamtStatements(bytes, "k.xml", iban);
  } catch (const StatementError& error) {
    return statementErrorLine(error);
  }
  return "read";
}

// A camt.053.001.02 statement of the given elements.
std::string withStatement(const std::string& elements) {
  // The elements land unchecked between the account and the closing Stmt tag. A caller can
  // therefore close this statement and open another one within them, as the tests with several
  // statements do.
  return "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>"
         "<Stmt><Acct><Id><IBAN>DE02120300000000202051</IBAN></Id></Acct>" +
         elements + "</Stmt></BkToCstmrStmt></Document>";
}

// ... holding one entry of the given elements.
std::string withEntry(const std::string& entry) { return withStatement("<Ntry>" + entry + "</Ntry>"); }

// The direction and booking date that an entry needs besides its amount. Callers put an Amt in
// front: 4.50 with this becomes -450 cents on 2 November 2026.
const std::string booked = "<CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2026-11-02</Dt></BookgDt>";

// A transaction of a batch: its amount as camt.053.001.02 gives it, the creditor, the purpose.
std::string transaction(const std::string& amount, const std::string& creditor, const std::string& purpose,
                        const std::string& currency = "EUR") {
  // The amount carries no sign and the transaction no direction of its own; the sign comes from
  // the entry around it. 10.00 inside a DBIT entry is expected as -1000.
  return "<TxDtls><AmtDtls><TxAmt><Amt Ccy=\"" + currency + "\">" + amount + "</Amt></TxAmt></AmtDtls><RltdPties><Cdtr><Nm>" +
         creditor + "</Nm></Cdtr></RltdPties><RmtInf><Ustrd>" + purpose + "</Ustrd></RmtInf></TxDtls>";
}

TEST(CamtStatement, ReadsEveryEntryWithItsCounterpartyPurposeAndTheClosingBalance) {
  const std::vector<Statement> statements = readCamtStatements(statementFixture("camt053.xml"), "camt053.xml", "");
  ASSERT_EQ(statements.size(), 1u);
  EXPECT_EQ(statements[0].file, "camt053.xml");
  // Each row gives day, month, year, signed cents, counterparty and purpose. The texts are UTF-8
  // bytes, and a literal is split after an escape if the next letter is a hex digit: without the
  // break, the c of "ckerei" would become part of \xA4.
  expectEntries(statements[0], {
                                   {2, 11, 2026, 250000, "Muster GmbH", "Gehalt November 2026"},
                                   {3, 11, 2026, -4590, "B\xC3\xA4" "ckerei S\xC3\xBC\xC3\x9F", "Br\xC3\xB6tchen und Kaffee 2 \xE2\x82\xAC Rabatt"},
                                   {5, 11, 2026, -1250, "Stadtwerke Musterstadt", "Abschlag Strom"},
                                   {10, 11, 2026, 99, "", "Zinsen"},  // no booking date: the value date
                                   {30, 11, 2026, -80000, "Hausverwaltung Wei\xC3\x9F", "Miete Dezember"},
                               });
  // Places are counted from 1, so the entry at index 2 is Ntry 3.
  EXPECT_EQ(statements[0].entries[2].where, "Ntry 3");
  // The five entries add up to 164259 cents, so the closing figure cannot be their plain sum; it
  // has to come from the balance in the file.
  EXPECT_EQ(statements[0].closingCents, 264259);
  ASSERT_TRUE(statements[0].closingDate.has_value());
  EXPECT_EQ(statements[0].closingDate->day, 30);
  EXPECT_EQ(statements[0].closingDate->month, 11);
  EXPECT_EQ(statements[0].closingDate->year, 2026);
  for (const StatementEntry& entry : statements[0].entries) EXPECT_FALSE(entry.pending);
}

// The account report of online banking: a batch of two, a pending entry, and an interim balance
// that is no closing one.
TEST(CamtStatement, ReadsTheAccountReportOfCamt052) {
  const std::vector<Statement> statements = readCamtStatements(statementFixture("camt052.xml"), "camt052.xml", "");
  ASSERT_EQ(statements.size(), 1u);
  // The batch yields one entry per transaction, each with its place inside the Ntry as the last
  // field. The pending entry is returned as well and differs just by its flag.
  expectEntries(statements[0], {
                                   {14, 12, 2026, -4200, "Turnverein Musterstadt", "Beitrag 2027", "Ntry 1, TxDtls 1"},
                                   {14, 12, 2026, -1320, "Zeitungsverlag", "SAMMEL-LS", "Ntry 1, TxDtls 2"},
                                   {15, 12, 2026, -1999, "Buchladen J\xC3\xA4ger", "Kartenzahlung", "Ntry 2"},
                               });
  EXPECT_FALSE(statements[0].entries[0].pending);
  EXPECT_TRUE(statements[0].entries[2].pending);
  EXPECT_FALSE(statements[0].closingCents.has_value());
  EXPECT_FALSE(statements[0].closingDate.has_value());

  // A report that does have a closing balance, coded CLBD. It has no entries, and its date is
  // given as a DtTm with a time of day, of which the day is checked below.
  const std::string report = "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.02\">"
                             "<BkToCstmrAcctRpt><Rpt><Acct><Id><IBAN>DE02120300000000202051</IBAN></Id></Acct><Bal><Tp>"
                             "<CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">7.00</Amt><CdtDbtInd>DBIT"
                             "</CdtDbtInd><Dt><DtTm>2026-12-14T23:59:59</DtTm></Dt></Bal></Rpt></BkToCstmrAcctRpt></Document>";
  const std::vector<Statement> closed = readCamtStatements(report, "k.xml", "");
  ASSERT_EQ(closed.size(), 1u);
  // DBIT makes the balance negative: 7.00 becomes -700. Comparing the optional with a number also
  // fails if it is empty.
  EXPECT_EQ(closed[0].closingCents, -700);
  ASSERT_TRUE(closed[0].closingDate.has_value());
  EXPECT_EQ(closed[0].closingDate->day, 14);
}

TEST(CamtStatement, EntriesTheBankHasNotBookedArePending) {
  // A missing status counts as booked, like BOOK; PDNG, INFO and FUTR are pending. The code may
  // stand directly in Sts or in a Cd inside it, and both forms must give the same answer.
  const struct {
    std::string status;
    bool pending;
  } cases[] = {
      {"", false},
      {"<Sts>BOOK</Sts>", false},
      {"<Sts><Cd>BOOK</Cd></Sts>", false},
      {"<Sts>PDNG</Sts>", true},
      {"<Sts><Cd>PDNG</Cd></Sts>", true},
      {"<Sts>INFO</Sts>", true},
      {"<Sts><Cd>FUTR</Cd></Sts>", true},
  };
  for (const auto& c : cases) {
    // The status goes between the amount and the booking details; the empty one leaves an entry
    // without an Sts element.
    const std::vector<Statement> statements = readCamtStatements(withEntry("<Amt>4.50</Amt>" + c.status + booked), "k.xml", "");
    ASSERT_EQ(statements.size(), 1u);
    ASSERT_EQ(statements[0].entries.size(), 1u);
    EXPECT_EQ(statements[0].entries[0].pending, c.pending) << c.status;
  }
}

TEST(CamtStatement, ReadsWhatBanksWrite) {
  // Zeros beyond the second decimal place and leading zeros do not change an amount: 8.850 is 885
  // cents. The longest amount here has 15 digits before the point and makes 99999999999999999
  // cents, which fits 64 bits but not 32; the refusals below include the next larger whole amount.
  const struct {
    std::string bytes;
    ExpectedEntry entry;
  } cases[] = {
      {withEntry("<Amt Ccy=\"EUR\">8.850</Amt>" + booked), {2, 11, 2026, -885, "", ""}},
      {withEntry("<Amt>12.3000</Amt>" + booked), {2, 11, 2026, -1230, "", ""}},
      {withEntry("<Amt>0000000000000000012.30</Amt>" + booked), {2, 11, 2026, -1230, "", ""}},
      {withEntry("<Amt>999999999999999.99</Amt>" + booked), {2, 11, 2026, -99999999999999999, "", ""}},
      // the namespace declared under a prefix alone
      {"<?xml version=\"1.0\"?><ns2:Document xmlns:ns2=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><ns2:BkToCstmrStmt>"
       "<ns2:Stmt><ns2:Acct><ns2:Id><ns2:IBAN>DE02120300000000202051</ns2:IBAN></ns2:Id></ns2:Acct><ns2:Ntry><ns2:Amt>1.00"
       "</ns2:Amt><ns2:CdtDbtInd>CRDT</ns2:CdtDbtInd><ns2:BookgDt><ns2:Dt>2026-11-02</ns2:Dt></ns2:BookgDt></ns2:Ntry>"
       "</ns2:Stmt></ns2:BkToCstmrStmt></ns2:Document>",
       {2, 11, 2026, 100, "", ""}},
  };
  for (const auto& c : cases) {
    const std::vector<Statement> statements = readCamtStatements(c.bytes, "k.xml", "");
    ASSERT_EQ(statements.size(), 1u) << c.bytes;
    // expectEntries gets a list of one, the single entry each document holds.
    expectEntries(statements[0], {c.entry});
  }
}

TEST(CamtStatement, ABatchGivesEachTransaction) {
  // The transactions add up to the entry's amount, 10.00 + 20.00 = 30.00, as a batch must to be
  // accepted. They replace the entry: two results of -1000 and -2000 are expected and none of
  // -3000.
  const std::vector<Statement> statements = readCamtStatements(
      withEntry("<Amt>30.00</Amt>" + booked + "<NtryDtls><Btch><NbOfTxs>2</NbOfTxs></Btch>" +
                transaction("10.00", "Verein", "Beitrag") + transaction("20.00", "Schule", "Ausflug") + "</NtryDtls>"),
      "k.xml", "");
  ASSERT_EQ(statements.size(), 1u);
  expectEntries(statements[0], {{2, 11, 2026, -1000, "Verein", "Beitrag", "Ntry 1, TxDtls 1"},
                                {2, 11, 2026, -2000, "Schule", "Ausflug", "Ntry 1, TxDtls 2"}});
}

TEST(CamtStatement, SeveralAccountsWantTheIbanOfOne) {
  const std::string bytes = statementFixture("camt053-two-accounts.xml");
  // Without an IBAN the reader does not pick an account by itself; it refuses and lists the ones
  // found, so that the user can choose.
  EXPECT_EQ(errorOf(bytes),
            "k.xml: Kontoausz\xC3\xBCge mehrerer Konten (DE02100500000054540402, DE02120300000000202051), bitte eines "
            "mit --iban w\xC3\xA4hlen");
  EXPECT_EQ(errorOf(bytes, "DE02999999999999999999"),
            "k.xml: kein Kontoauszug des Kontos DE02999999999999999999 (die Datei h\xC3\xA4lt Ausz\xC3\xBCge von "
            "DE02100500000054540402, DE02120300000000202051)");

  // The IBAN is matched without regard to case and spaces. This account has two statements in the
  // file, and both come back, each with its own entries and balance.
  const std::vector<Statement> first = readCamtStatements(bytes, "k.xml", "de02 1203 0000 0000 2020 51");
  ASSERT_EQ(first.size(), 2u);
  expectEntries(first[0], {{20, 11, 2026, -1999, "Buchladen J\xC3\xA4ger", "Rechnung 4711"}});
  EXPECT_EQ(first[0].closingCents, -15000);
  expectEntries(first[1], {{1, 12, 2026, 3000, "Max Mustermann", "Auslage Kino"}});
  // Entries are numbered through the whole file and not per statement: this is the first entry of
  // its statement, yet the third Ntry, with the other account's entry counted too.
  EXPECT_EQ(first[1].entries[0].where, "Ntry 3");
  // A statement without a closing balance stays without one; the -15000 of the one before is not
  // carried over.
  EXPECT_FALSE(first[1].closingCents.has_value());

  const std::vector<Statement> second = readCamtStatements(bytes, "k.xml", "DE02100500000054540402");
  ASSERT_EQ(second.size(), 1u);
  expectEntries(second[0], {{25, 11, 2026, 10000, "Oma M\xC3\xBCller", "Sparen"}});
  EXPECT_EQ(second[0].closingCents, 510000);
}

// Each case pairs an input with the exact line it is refused with. The line starts with the file,
// then names the place as far as it is known, such as the Ntry, the TxDtls and the element, so a
// change of wording or numbering shows up here.
TEST(CamtStatement, RefusesWhatIsNoStatementNamingTheElement) {
  // Ends the lines for files of another kind. Input that is CAMT but faulty gets its specific
  // reason without this list.
  const std::string formats = "Talvero liest Kontoausz\xC3\xBCge als CSV der bekannten Banken, als camt.053 (und camt.052) und als MT940";
  // Holds the direction and the date but no Amt. The cases put their own amount in front, and the
  // case that uses this string alone is the one for a missing amount.
  const std::string amount = "<CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2026-11-02</Dt></BookgDt>";
  // Quoted input is cut to 40 characters and "...", as the IBAN of 60 letters and the amount of 50
  // nines show. A batch must add up to its entry: 10.00 and 25.00 under a debit of 30.00 are
  // reported as -35.00 against -30.00. The currency is checked in entries, single transactions and
  // balances, even in a PRCD balance, which is not the closing one. Where an entry has two faults,
  // the order of checks decides: SOLL is reported although the booking date is missing too.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Buchungstag;Betrag\n02.11.2026;-4,50\n", "k.xml: kein XML"},
      {"<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.02\">"
       "<BkToCstmrStmt><Stmt/></BkToCstmrStmt></Document>",
       "k.xml: kein CAMT-Kontoauszug (camt.052 oder camt.053)"},
      // A file of another kind says what it is, and what is read.
      {"", "k.xml: eine leere Datei; " + formats},
      {"\n \n", "k.xml: eine leere Datei; " + formats},
      {"<?xml version=\"1.0\"?><html><body>Kontoauszug</body></html>", "k.xml: XML ohne camt.053-Namensraum; " + formats},
      {"<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.02\"><BkToCstmrDbtCdtNtfctn/>"
       "</Document>",
       "k.xml: eine ISO-20022-Nachricht camt.054.001.02, kein Kontoauszug camt.053; " + formats},
      {"<a:Umsatz xmlns:a=\"http://bank.example/umsatz\"/>",
       "k.xml: XML im Namensraum \"http://bank.example/umsatz\" statt camt.053; " + formats},
      {"<?xml version=\"1.0\"?><Stmt xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"/>",
       "k.xml: kein CAMT-Kontoauszug (camt.052 oder camt.053)"},
      {withEntry("<Amt>4.50</Amt>" + amount).substr(0, 200), "k.xml: das XML ist unvollst\xC3\xA4ndig"},
      {"<?xml version=\"1.0\"?><Document><a></b></Document>", "k.xml, Byte 37: kein g\xC3\xBCltiges XML"},
      {"Kontoauszug " + withEntry("<Amt>4.50</Amt>" + amount), "k.xml: kein XML"},
      {withStatement("</Stmt><Stmt><Acct><Id><IBAN>" + std::string(60, 'X') + "</IBAN></Id></Acct>"),
       "k.xml: Kontoausz\xC3\xBCge mehrerer Konten (DE02120300000000202051, " + std::string(40, 'X') +
           "...), bitte eines mit --iban w\xC3\xA4hlen"},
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
      {withEntry("<Amt>4.501</Amt>" + amount), "k.xml, Ntry 1, Amt: der Betrag \"4.501\" hat mehr als zwei Nachkommastellen"},
      {withEntry("<Amt>4.5000001</Amt>" + amount),
       "k.xml, Ntry 1, Amt: der Betrag \"4.5000001\" hat mehr als zwei Nachkommastellen"},
      {withEntry("<Amt>" + std::string(50, '9') + "</Amt>" + amount),
       "k.xml, Ntry 1, Amt: der Betrag \"" + std::string(40, '9') + "...\" ist au\xC3\x9F" "erhalb des Bereichs, den eine Buchung fasst (-99.999.999,00 bis 99.999.999,00)"},
      {withEntry("<Amt>1000000000000000.00</Amt>" + amount),
       "k.xml, Ntry 1, Amt: der Betrag \"1000000000000000.00\" ist au\xC3\x9F" "erhalb des Bereichs, den eine Buchung fasst (-99.999.999,00 bis 99.999.999,00)"},
      {withEntry("<Amt Ccy=\"USD\">4.50</Amt>" + amount), "k.xml, Ntry 1, Amt: der Betrag ist in USD, Talvero bucht nur Euro"},
      {withStatement("<Bal><Tp><CdOrPrtry><Cd>PRCD</Cd></CdOrPrtry></Tp><Amt Ccy=\"CHF\">1.00</Amt></Bal>"),
       "k.xml, Stmt 1, Bal, Amt: der Betrag ist in CHF, Talvero bucht nur Euro"},
      {withStatement("<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"USD\">1.00</Amt></Bal>"),
       "k.xml, Stmt 1, Bal, Amt: der Betrag ist in USD, Talvero bucht nur Euro"},
      {withEntry("<Amt>4.50</Amt><Sts>RJCT</Sts>" + amount), "k.xml, Ntry 1, Sts: der Status \"RJCT\" ist unbekannt"},
      {withEntry("<Amt>30.00</Amt>" + amount + "<NtryDtls>" + transaction("10.00", "A", "a") +
                 transaction("25.00", "B", "b") + "</NtryDtls>"),
       "k.xml, Ntry 1: die Betr\xC3\xA4ge seiner 2 TxDtls ergeben -35.00, nicht -30.00"},
      {withEntry("<Amt>30.00</Amt>" + amount + "<NtryDtls>" + transaction("10.00", "A", "a") +
                 transaction("20.00", "B", "b", "USD") + "</NtryDtls>"),
       "k.xml, Ntry 1, TxDtls 2, Amt: der Betrag ist in USD, Talvero bucht nur Euro"},
  };
  // An input that is wrongly accepted shows up as "read" in place of the expected line.
  for (const auto& [bytes, line] : cases) EXPECT_EQ(errorOf(bytes), line) << bytes;
}

TEST(CamtStatement, TextsAreUtf8EvenWhereTheFileBreaksItsEncoding) {
  // \xFC and \xDF are not valid UTF-8 here, and the file declares no encoding. They are taken as
  // the Latin-1 letters and come out as two UTF-8 bytes each. The purpose also shows that &amp; is
  // decoded and that a line break with its indentation shrinks to one space.
  const std::vector<Statement> statements = readCamtStatements(
      withEntry("<Amt>4.50</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2026-11-02</Dt></BookgDt><NtryDtls><TxDtls>"
                "<RltdPties><Cdtr><Nm>M\xFCller</Nm></Cdtr></RltdPties><RmtInf><Ustrd>Fu\xDF &amp;\n  Ball</Ustrd>"
                "</RmtInf></TxDtls></NtryDtls>"),
      "k.xml", "");
  ASSERT_EQ(statements.size(), 1u);
  expectEntries(statements[0], {{2, 11, 2026, -450, "M\xC3\xBCller", "Fu\xC3\x9F & Ball"}});
}

// Files of many statements, entries, transactions or purpose lines read whole, each refusal a
// line (import-benchmark prints the times of such files).
TEST(CamtStatement, LargeFilesOfAnyShapeRead) {
  // 4 MiB for the repeated part of each input.
  constexpr size_t size = 4 << 20;
  // Appends whole parts until the size is reached, so the text may run over by less than one part
  // but never ends inside a tag.
  const auto repeated = [](const std::string& part) {
    std::string text;
    while (text.size() < size) text += part;
    return text;
  };
  // Closes the current statement and opens another for the same IBAN. With one account throughout,
  // no choice of account is needed, and the last statement opened is closed by withStatement.
  const std::string statementEnd = "</Stmt><Stmt><Acct><Id><IBAN>DE02120300000000202051</IBAN></Id></Acct>";
  // Each input makes a different element numerous or long: purpose lines, transactions, entries,
  // statements, and one long text. The transactions of 0.00 add up to 0.00 and not to the entry's
  // 1.00, so a refusal is a proper outcome there.
  const std::string inputs[] = {
      withEntry("<Amt>1.00</Amt>" + booked + "<NtryDtls><TxDtls><RmtInf>" + repeated("<Ustrd>Zeile</Ustrd>") +
                "</RmtInf></TxDtls></NtryDtls>"),
      withEntry("<Amt>1.00</Amt>" + booked + "<NtryDtls>" + repeated(transaction("0.00", "A", "a")) + "</NtryDtls>"),
      withStatement(repeated("<Ntry><Amt>1.00</Amt>" + booked + "</Ntry>")),
      withStatement(repeated("<Ntry><Amt>1.00</Amt>" + booked + "</Ntry>" + statementEnd)),
      withEntry("<Amt>1.00</Amt>" + booked + "<AddtlNtryInf>" + repeated("x ") + "</AddtlNtryInf>"),
  };
  for (const std::string& bytes : inputs) {
    try {
      readCamtStatements(bytes, "k.xml", "");
    } catch (const StatementError& error) {
      // The limit is in bytes and holds for the complete line, so a refusal cannot quote the
      // megabytes it was given.
      EXPECT_LT(statementErrorLine(error).size(), 200u);
    }
  }
}

TEST(CamtStatement, EveryCutOfTheFixturesReadsOrIsRefused) {
  // The test passes if each call returns or throws StatementError; another exception would escape
  // the handlers and fail it.
  for (const std::string name : {"camt053.xml", "camt053-two-accounts.xml", "camt052.xml"}) {
    const std::string bytes = statementFixture(name);
    // Takes every beginning of the file, from the empty one to all but the last byte. The IBAN is
    // given so that the file with two accounts can get past the choice of account.
    for (size_t length = 0; length < bytes.size(); ++length) {
      try {
        readCamtStatements(bytes.substr(0, length), name, "DE02120300000000202051");
      } catch (const StatementError& error) {
        EXPECT_FALSE(error.text.empty());
      }
    }
    for (size_t at = 0; at < bytes.size(); ++at) {  // every byte damaged in turn
      std::string damaged = bytes;
      // The XOR changes the byte whatever its value, because 0x5A is not zero: '<' (0x3C) turns
      // into 'f' (0x66), which breaks a tag.
      damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
      try {
        readCamtStatements(damaged, name, "");
      } catch (const StatementError&) {
      }
    }
  }
}

}  // namespace
