/*
 * Checks readMt940Statements by handing it MT940 text and comparing what comes back: entries,
 * closing balances, source lines, or the one-line German message of a StatementError. The text is
 * either the stored sample file or is put together by small builders, whose fixed line layout the
 * expected line numbers depend on. Tables of cases cover dates, signs, purposes, refusals and the
 * choice of an account. The last two tests check robustness instead: large and damaged input may
 * be read or refused, but nothing other than a StatementError may come out.
 */
#include "exchange/mt940statement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/statements.hpp"
#include "support/tempdir.hpp"

namespace {

std::string fixture() { return statementFixture("mt940.sta"); }

// Returns the word "read" when nothing is thrown, so a case that expects a refusal fails with a
// visible difference instead of passing unnoticed. Only StatementError is turned into text;
// another exception leaves the function and fails the test.
std::string errorOf(const std::string& bytes, const std::string& account = "") {
  try {
    readMt940Statements(bytes, "k.sta", account);
  } catch (const StatementError& error) {
    return statementErrorLine(error);
  }
  return "read";
}

TEST(Mt940Statement, ReadsBothStatementsOfTheFileWithTheirClosingBalances) {
  const std::vector<Statement> statements = readMt940Statements(fixture(), "mt940.sta", "");
  // Stops the test here if the count is wrong, because the indexing below would otherwise run past
  // the vector.
  ASSERT_EQ(statements.size(), 2u);
  // Literals such as "B\xC3\xA4" "ckerei" are split because a hex escape takes in every hex digit
  // that follows: unsplit, the c of "ckerei" would become part of the escape.
  expectEntries(statements[0], {
                                   {1, 12, 2026, 250000, "Muster GmbH", "Gehalt Dezember 2026"},
                                   {2, 12, 2026, -4590, "B\xC3\xA4" "ckerei S\xC3\xBC\xC3\x9F",
                                    "Br\xC3\xB6tchen und Kaffee f\xC3\xBCr 2 \xE2\x82\xAC Rabatt"},
                                   {5, 12, 2026, -1250, "Stadtwerke Musterstadt", "R\xC3\xBC" "ckbuchung Abschlag"},  // RC
                               });
  EXPECT_EQ(statements[0].closingCents, 344160);
  ASSERT_TRUE(statements[0].closingDate.has_value());
  EXPECT_EQ(statements[0].closingDate->day, 5);
  EXPECT_EQ(statements[0].closingDate->month, 12);
  EXPECT_EQ(statements[0].closingDate->year, 2026);
  // The line is counted from 1 over the whole file, and it is the line where the entry's own field
  // starts.
  EXPECT_EQ(statements[0].entries[1].where, "Zeile 8");
  expectEntries(statements[1], {
                                   {10, 12, 2026, -80000, "", "Miete Dezember Hausverwaltung Wei\xC3\x9F"},
                                   {31, 12, 2026, 99, "", "Zinsen 2026"},  // booked in the old year
                               });
  // The second statement carries on from the first: 344160 - 80000 + 99 = 264259. Change an amount
  // in the fixture and both closing balances have to follow.
  EXPECT_EQ(statements[1].closingCents, 264259);
  ASSERT_TRUE(statements[1].closingDate.has_value());
  EXPECT_EQ(statements[1].closingDate->year, 2027);
  EXPECT_EQ(statements[0].file, "mt940.sta");
}

std::string statementWith(const std::string& lines) {
  return ":20:STARTUMS\n:25:12030000/0000202051\n:28C:1/1\n:60F:C261130EUR0,00\n" + lines + ":62F:C261231EUR0,00\n";
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at every position and
// the loop would not end.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// The fixture (lines ending in CR LF) in the forms other systems write it: it reads the same.
TEST(Mt940Statement, TheFileReadsAlikeInEachForm) {
  const std::string written = fixture();
  // Flattens the statements into one list of strings, an entry per line and then a balance per
  // statement, so that a single comparison covers order, line, date, amount, payee and purpose.
  // Since the line is included, each form must also count its lines alike.
  const auto entries = [](const std::vector<Statement>& statements) {
    std::vector<std::string> all;
    for (const Statement& statement : statements) {
      for (const StatementEntry& e : statement.entries)
        all.push_back(e.where + " " + std::to_string(e.date.day) + "." + std::to_string(e.date.month) + "." +
                      std::to_string(e.date.year) + " " + std::to_string(e.cents) + " " + e.payee + " | " + e.purpose);
      all.push_back("Saldo " + std::to_string(statement.closingCents.value_or(-1)));
    }
    return all;
  };
  const std::vector<std::string> expected = entries(readMt940Statements(written, "mt940.sta", ""));
  // Three entries and a balance, then two entries and a balance. Without this check, two empty
  // lists would compare equal.
  ASSERT_EQ(expected.size(), 7u);
  const std::pair<const char*, std::string> forms[] = {
      {"with a byte order mark", "\xEF\xBB\xBF" + written},
      {"lines ending in LF", replaced(written, "\r\n", "\n")},
      {"lines ending in CR", replaced(written, "\r\n", "\r")},
  };
  for (const auto& [form, bytes] : forms) EXPECT_EQ(entries(readMt940Statements(bytes, "mt940.sta", "")), expected) << form;
}

TEST(Mt940Statement, MarksDatesAndPurposes) {
  // One :61: field, with or without its :86: text, and the single entry it must give. The field
  // starts with a six-digit value date, and four digits of month and day may follow as the booking
  // date, which wins. Its year is the one nearest the value date: 261231 with 0102 gives 2 January
  // 2027, 270101 with 1231 gives 31 December 2026.
  struct Case {
    std::string lines;
    ExpectedEntry entry;
  };
  // RD takes back a debit, so its amount is positive: "7,5" gives 750 cents. For the joining of
  // subfields, count the SVWZ+ mark too: "SVWZ+Rechnung Nummer 123456" has 27 characters, so "78"
  // is joined without a blank, while "SVWZ+APPLE PAY" has 14 and gets one. The first umlaut case
  // has 24 characters in 27 bytes, so counting bytes would wrongly join "Dezember" to the word
  // before.
  const std::vector<Case> cases = {
      {":61:2612301230D12,NMSCNONREF\n", {30, 12, 2026, -1200, "", ""}},
      {":61:261230RD7,5NMSCNONREF\n:86:Erstattung\n", {30, 12, 2026, 750, "", "Erstattung"}},
      {":61:261230RDR7,5NMSCNONREF\n", {30, 12, 2026, 750, "", ""}},
      {":61:2612310102C1,00NMSCNONREF\n", {2, 1, 2027, 100, "", ""}},
      {":61:2701011231C1,00NMSCNONREF\n", {31, 12, 2026, 100, "", ""}},
      {":61:2612301230C1,00NMSCNONREF\n:86:166?20EREF+X?21SVWZ+Miete?22 Jan\nuar?32Max ?33Mustermann\n",
       {30, 12, 2026, 100, "Max Mustermann", "Miete Januar"}},
      {":61:2612301230C1,00NMSCNONREF\n:86:166?20EREF+X1?21MREF+Y\n", {30, 12, 2026, 100, "", "EREF+X1 MREF+Y"}},
      {":61:2612021202D500,00 NDDTNONREF\n", {2, 12, 2026, -50000, "", ""}},  // a blank before the type
      {":61:2612021202D000000000000000500,00NDDTNONREF\n", {2, 12, 2026, -50000, "", ""}},
      {":61:2612021202D999999999999999,99NDDTNONREF\n", {2, 12, 2026, -99999999999999999, "", ""}},
      // 30 February: the booking date where there is one, else the month's last day
      {":61:2602300227D1,00NMSCNONREF\n", {27, 2, 2026, -100, "", ""}},
      {":61:260230D1,00NMSCNONREF\n", {28, 2, 2026, -100, "", ""}},
      {":61:280231C1,00NMSCNONREF\n", {29, 2, 2028, 100, "", ""}},
      // A subfield short of its 27 characters ended where a word did; a full one may cut one.
      {":61:2612301230D1,00NMSCNONREF\n:86:106?20SVWZ+APPLE PAY?21DATUM 01.12.2026\n",
       {30, 12, 2026, -100, "", "APPLE PAY DATUM 01.12.2026"}},
      {":61:2612301230D1,00NMSCNONREF\n:86:106?20SVWZ+Rechnung Nummer 123456?2178 vom Dezember\n",
       {30, 12, 2026, -100, "", "Rechnung Nummer 12345678 vom Dezember"}},
      {":61:2612301230D1,00NMSCNONREF\n:86:106?20SVWZ+Geb\xC3\xBChr f\xC3\xBCr \xC3\x9C" "bergabe?21Dezember\n",
       {30, 12, 2026, -100, "", "Geb\xC3\xBChr f\xC3\xBCr \xC3\x9C" "bergabe Dezember"}},  // characters, not bytes
      {":61:2612301230D1,00NMSCNONREF\n:86:106?20SVWZ+Geb\xFChr f\xFCr \xDC" "berweisung?21en\n",  // Windows-1252
       {30, 12, 2026, -100, "", "Geb\xC3\xBChr f\xC3\xBCr \xC3\x9C" "berweisungen"}},
      {":61:2612301230D1,00NMSCNONREF\n:86:106?32Stadtwerke Musterstadt Ener?33gie\n",
       {30, 12, 2026, -100, "Stadtwerke Musterstadt Energie", ""}},
      {":61:2612301230D1,00NMSCNONREF\n:86:106?32Max?33Mustermann\n", {30, 12, 2026, -100, "Max Mustermann", ""}},
      {":61:2612301230C1,00NMSCNONREF\n:86:Zeile eins\nZeile zwei\n", {30, 12, 2026, 100, "", "Zeile eins Zeile zwei"}},
  };
  for (const Case& each : cases) {
    const std::vector<Statement> statements = readMt940Statements(statementWith(each.lines), "k.sta", "");
    ASSERT_EQ(statements.size(), 1u) << each.lines;
    expectEntries(statements[0], {each.entry});
  }
}

// Statements of 12030000/0000202051 (first by BLZ and account number, then by IBAN) and of
// DE02100500000054540402 between them.
std::string statementOf(const std::string& account, int day) {
  // The date field needs two digits for the day, hence the zero before 1 to 9.
  const std::string date = "2612" + std::string(day < 10 ? "0" : "") + std::to_string(day);
  // The day is also the reference and the amount in euros, so day 3 gives an entry of 300 cents.
  // Tests can therefore tell from the cents which statements were picked.
  return ":20:" + std::to_string(day) + "\n:25:" + account + "\n:60F:C261130EUR0,00\n:61:" + date + "C" +
         std::to_string(day) + ",00NMSCNONREF\n:62F:C" + date + "EUR" + std::to_string(day) + ",00\n";
}

TEST(Mt940Statement, RefusesWhatIsNoStatementNamingTheLine) {
  const std::string formats = "Talvero liest Kontoausz\xC3\xBCge als CSV der bekannten Banken, als camt.053 (und camt.052) und als MT940";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Buchungstag;Betrag\n02.11.2026;-4,50\n", "k.sta, Zeile 1: kein MT940-Kontoauszug"},
      {"", "k.sta: eine leere Datei; " + formats},
      {"\r\n\r\n", "k.sta: eine leere Datei; " + formats},
      {"-\n", "k.sta: kein MT940-Kontoauszug"},
      {statementWith(":61:2612301230CR\n"), "k.sta, Zeile 5: im Feld :61: fehlt der Betrag"},
      {statementWith(":61:2612301230CR12,50\n"), "k.sta, Zeile 5: im Feld :61: fehlt die Buchungsart"},
      {statementWith(":61:2612301230CR12.50NMSC\n"), "k.sta, Zeile 5: der Betrag \"12.50\" ist keine Zahl"},
      {statementWith(":61:2612301230CR1,234NMSC\n"), "k.sta, Zeile 5: der Betrag \"1,234\" ist keine Zahl"},
      {statementWith(":61:2613301230CR1,00NMSC\n"), "k.sta, Zeile 5: das Datum \"261330\" ist kein Datum"},
      {statementWith(":61:2612301232CR1,00NMSC\n"), "k.sta, Zeile 5: das Buchungsdatum \"1232\" ist kein Datum"},
      {statementWith(":61:2612301230X1,00NMSC\n"), "k.sta, Zeile 5: im Feld :61: fehlt das Soll/Haben-Kennzeichen"},
      {":20:STARTUMS\n:60F:C261130EUR0,00\n:61:2612301230CR1,00NMSC\n",
       "k.sta, Zeile 1: der Kontoauszug endet ohne :62F:"},
      {":20:A\n:20:B\n:62F:C261231EUR0,00\n", "k.sta, Zeile 2: der Kontoauszug ab Zeile 1 endet ohne :62F:"},
      {":20:A\r:25:1/2\r:62F:C261231EUR0,00\r:20:B\r:61:2612301230C1,00NMSC\r", "k.sta, Zeile 4: der Kontoauszug endet ohne :62F:"},
      {":20:A\n:62F:C261231EUR0,0x\n", "k.sta, Zeile 2: der Betrag \"0,0x\" ist keine Zahl"},
      {":20:A\n:62F:X\n", "k.sta, Zeile 2: der Schlusssaldo \"X\" ist unlesbar"},
      {"{1:F01X}{2:O940}{4:\n:20:A\n:62F:C261231EUR0,00\n", "k.sta, Zeile 1: der SWIFT-Block {4: endet nicht mit -}"},
      {statementWith("") + ":61:2612301230C1,00NMSCNONREF\n",
       "k.sta, Zeile 6: der Umsatz steht nach dem Schlusssaldo :62F: ohne ein neues :20: davor"},
      {":20:A\n:25:1/2\n:60F:C261130USD0,00\n:62F:C261231EUR0,00\n",
       "k.sta, Zeile 3: der Anfangssaldo ist in USD, Talvero bucht nur Euro"},
      {":20:A\n:25:1/2\n:60M:C261130CHF0,00\n:62F:C261231EUR0,00\n",
       "k.sta, Zeile 3: der Anfangssaldo ist in CHF, Talvero bucht nur Euro"},
      {":20:A\n:25:1/2\n:62M:C261231USD0,00\n", "k.sta, Zeile 3: der Schlusssaldo ist in USD, Talvero bucht nur Euro"},
      {":20:A\n:25:1/2\n:62F:C261231GBP0,00\n", "k.sta, Zeile 3: der Schlusssaldo ist in GBP, Talvero bucht nur Euro"},
      {":20:A\n:62F:C261231EUR0,00\n", "k.sta, Zeile 1: der Kontoauszug nennt kein Konto (:25: fehlt)"},
      {statementWith(":61:261230C" + std::string(60, '1') + "NMSC\n"),
       "k.sta, Zeile 5: der Betrag \"" + std::string(40, '1') + "...\" ist au\xC3\x9F" "erhalb des Bereichs, den eine Buchung fasst (-99.999.999,00 bis 99.999.999,00)"},
      {statementWith(":61:261230D1000000000000000,00NMSC\n"),
       "k.sta, Zeile 5: der Betrag \"1000000000000000,00\" ist au\xC3\x9F" "erhalb des Bereichs, den eine Buchung fasst (-99.999.999,00 bis 99.999.999,00)"},
      // A message quotes whole characters on one line, an account cut as any text.
      {statementWith(":61:26123\xC3\xBC" "230C1,00NMSC\n"), "k.sta, Zeile 5: das Datum \"26123\xC3\xBC\" ist kein Datum"},
      {":20:A\n:25:1/2\n:62F:C261231EU\xC3\x9C" "0,00\n", "k.sta, Zeile 3: der Schlusssaldo ist in EU\xC3\x9C, Talvero bucht nur Euro"},
      {":20:A\n:25:1/2\n:60F:C261130EUR10,00\nx\n:62F:C261231EUR0,00\n", "k.sta, Zeile 3: der Betrag \"10,00 x\" ist keine Zahl"},
      {statementOf("1/2", 1) + statementOf(std::string(60, 'X'), 2),
       "k.sta: Kontoausz\xC3\xBCge mehrerer Konten (1/2, " + std::string(40, 'X') + "...), bitte eines mit --iban w\xC3\xA4hlen"},
  };
  for (const auto& [bytes, line] : cases) EXPECT_EQ(errorOf(bytes), line) << bytes;
}

TEST(Mt940Statement, TheClosingBalanceSaysItsDay) {
  // Two-digit years turn at 80: 79 is read as 2079 and 80 as 1980. D makes the balance negative,
  // and the decimals may be short or absent, as in "12,5" and "0,".
  const struct {
    std::string balance;
    int64_t cents;
    CalendarDate day;
  } cases[] = {
      {"C261231EUR12,5", 1250, {31, 12, 2026}},
      {"D790101EUR0,01", -1, {1, 1, 2079}},
      {"C800101EUR0,", 0, {1, 1, 1980}},
      {"C260230EUR1,00", 100, {28, 2, 2026}},  // a closing day of 30 February
  };
  for (const auto& c : cases) {
    // The :25: line is needed even here, since a statement that names no account is refused.
    const std::vector<Statement> statements = readMt940Statements(":20:A\n:25:1/2\n:62F:" + c.balance + "\n", "k.sta", "");
    ASSERT_EQ(statements.size(), 1u);
    EXPECT_EQ(statements[0].closingCents, c.cents) << c.balance;
    ASSERT_TRUE(statements[0].closingDate.has_value());
    EXPECT_EQ(statements[0].closingDate->day, c.day.day) << c.balance;
    EXPECT_EQ(statements[0].closingDate->month, c.day.month) << c.balance;
    EXPECT_EQ(statements[0].closingDate->year, c.day.year) << c.balance;
  }
}

TEST(Mt940Statement, SeveralAccountsWantOneChosen) {
  // The first and third statements belong to one account: DE02 1203 0000 0000 2020 51 is country
  // and check digits, then the bank code 12030000, then the account number 0000202051.
  const std::string bytes = statementOf("12030000/0000202051", 1) + statementOf("DE02100500000054540402", 2) +
                            statementOf("DE02 1203 0000 0000 2020 51", 3);
  // Three statements but two accounts: each is listed once, in the form and order in which it
  // first appears.
  EXPECT_EQ(errorOf(bytes), "k.sta: Kontoausz\xC3\xBCge mehrerer Konten (12030000/0000202051, DE02100500000054540402), "
                            "bitte eines mit --iban w\xC3\xA4hlen");
  EXPECT_EQ(errorOf(bytes, "DE02999999999999999999"),
            "k.sta: kein Kontoauszug des Kontos DE02999999999999999999 (die Datei h\xC3\xA4lt Ausz\xC3\xBCge von "
            "12030000/0000202051, DE02100500000054540402)");
  // The account asked for may differ from the file in case, blanks, leading zeros and form. Each
  // spelling must find statements written either way, so 100 and 300 stand for days 1 and 3.
  const struct {
    std::string account;
    std::vector<int64_t> cents;  // of the statements given, one entry each
  } cases[] = {
      {"de02 1203 0000 0000 2020 51", {100, 300}},
      {"12030000/202051", {100, 300}},
      {"DE02100500000054540402", {200}},
      {"10050000 / 0054540402", {200}},
  };
  for (const auto& c : cases) {
    const std::vector<Statement> statements = readMt940Statements(bytes, "k.sta", c.account);
    // Equal sizes keep the index into the expected cents within range in the loop below.
    ASSERT_EQ(statements.size(), c.cents.size()) << c.account;
    for (size_t at = 0; at < statements.size(); ++at) {
      ASSERT_EQ(statements[at].entries.size(), 1u);
      EXPECT_EQ(statements[at].entries[0].cents, c.cents[at]) << c.account;
    }
  }
  // One account named in both forms is one account.
  EXPECT_EQ(readMt940Statements(statementOf("12030000/0000202051", 1) + statementOf("DE02120300000000202051", 3), "k.sta", "")
                .size(),
            2u);
}

// Files of millions of lines, statements or subfields read whole (import-benchmark prints the
// times of such files).
TEST(Mt940Statement, LargeFilesOfAnyShapeRead) {
  // 4 MiB, enough for work that grows with the square of the input to show as a very slow test.
  constexpr size_t size = 4 << 20;
  // The text may exceed the size by part of one repetition, as the piece is added whole. The piece
  // must not be empty, or the text would stop growing.
  const auto repeated = [](const std::string& head, const std::string& part, const std::string& tail) {
    std::string text = head;
    while (text.size() < size) text += part;
    return text + tail;
  };
  const std::string opening = ":20:A\n:25:1/2\n:61:2612301230C1,00NMSCNONREF\n:86:";
  const std::string closing = "\n:62F:C261231EUR0,00\n";
  // Each input repeats a different piece: statements, continuation lines, filled and empty
  // subfields, blank lines, entries, and bare colons or braces that form no statement.
  const std::string inputs[] = {
      repeated("", statementOf("1/2", 7), ""),
      repeated(opening, "Zeile\n", closing),
      repeated(opening + "166", "?20SVWZ+x", closing),
      repeated(opening + "166", "?", closing),
      repeated("", "\n", statementOf("1/2", 7)),
      repeated(":20:A\n:25:1/2\n", ":61:2612301230C1,00NMSCNONREF\n:86:x\n", closing),
      repeated(":", ":", ""),
      repeated("{1:", "{", ""),
  };
  for (const std::string& bytes : inputs) {
    try {
      readMt940Statements(bytes, "k.sta", "");
    } catch (const StatementError& error) {
      // Reading and refusing both pass. The limit makes sure that a message does not carry
      // megabytes of the input with it.
      EXPECT_LT(statementErrorLine(error).size(), 200u);
    }
  }
}

TEST(Mt940Statement, EveryCutOfTheFixtureReadsOrIsRefused) {
  const std::string bytes = fixture();
  // Cuts at every length short of the full one, including the empty file and cuts inside a line
  // break or a multi-byte character.
  for (size_t length = 0; length < bytes.size(); ++length) {
    try {
      readMt940Statements(bytes.substr(0, length), "mt940.sta", "");
    } catch (const StatementError& error) {
      EXPECT_FALSE(error.text.empty());
    }
  }
  for (size_t at = 0; at < bytes.size(); ++at) {  // every byte damaged in turn
    std::string damaged = bytes;
    // The mask is not zero, so every byte really changes. Just one byte is damaged at a time,
    // since each round starts from a fresh copy.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    try {
      // An account is given here, so the matching of accounts also runs over damaged text.
      readMt940Statements(damaged, "mt940.sta", "12030000/202051");
    } catch (const StatementError&) {
    }
  }
}

}  // namespace
