/*
 * Checks readMt940Statements, which turns the tagged lines of an MT940 file into one Statement per
 * :20: block. The fixture covers a whole file; statementWith wraps single :61: and :86: lines in a
 * minimal statement to test one rule at a time. Refusals go through errorOf, which yields the
 * message as the user would see it. The last test cuts and damages the fixture at every byte.
 */
#include "exchange/mt940statement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/tempdir.hpp"

namespace {

struct Expected {
  int day, month, year;
  int64_t cents;
  std::string payee;
  std::string purpose;
};

void expectEntries(const Statement& statement, const std::vector<Expected>& expected) {
  // A wrong count leaves the helper here, before the loop could read entries that don't exist.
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

std::string fixture() { return fileText(std::string(TALVERO_FIXTURES) + "/statements/mt940.sta"); }

std::string errorOf(const std::string& bytes) {
  try {
    readMt940Statements(bytes, "k.sta");
  } catch (const StatementError& error) {
    return statementErrorLine(error);
  }
  // No expected message equals this word, so bad input that is accepted fails the comparison.
  return "read";
}

TEST(Mt940Statement, ReadsBothStatementsOfTheFileWithTheirClosingBalances) {
  const std::vector<Statement> statements = readMt940Statements(fixture(), "mt940.sta");
  ASSERT_EQ(statements.size(), 2u);
  expectEntries(statements[0], {
                                   {1, 12, 2026, 250000, "Muster GmbH", "Gehalt Dezember 2026"},
                                   {2, 12, 2026, -4590, "B\xC3\xA4" "ckerei S\xC3\xBC\xC3\x9F",
                                    "Br\xC3\xB6tchen und Kaffee f\xC3\xBCr 2 \xE2\x82\xAC Rabatt"},
                                   {5, 12, 2026, -1250, "Stadtwerke Musterstadt", "R\xC3\xBC" "ckbuchung Abschlag"},  // RC
                               });
  // The balances chain. The first statement's entries add up to 244160, leaving 100000 as its
  // opening balance; 344160 - 80000 + 99 then gives the second one's 264259.
  EXPECT_EQ(statements[0].closingCents, 344160);
  EXPECT_EQ(statements[0].entries[1].where, "Zeile 8");
  expectEntries(statements[1], {
                                   {10, 12, 2026, -80000, "", "Miete Dezember Hausverwaltung Wei\xC3\x9F"},
                                   {31, 12, 2026, 99, "", "Zinsen 2026"},  // booked in the old year
                               });
  EXPECT_EQ(statements[1].closingCents, 264259);
  EXPECT_EQ(statements[0].file, "mt940.sta");
}

std::string statementWith(const std::string& lines) {
  return ":20:STARTUMS\n:25:12030000/0000202051\n:28C:1/1\n:60F:C261130EUR0,00\n" + lines + ":62F:C261231EUR0,00\n";
}

TEST(Mt940Statement, MarksDatesAndPurposes) {
  struct Case {
    std::string lines;
    Expected entry;
  };
  // RD reverses a debit and so counts as income, also with a further letter before the amount. The
  // booking date has no year of its own and takes the one nearest the value date: 261231 with 0102
  // is 2 January 2027, and 270101 with 1231 is 31 December 2026. In a :86: with ?20 subfields only
  // the text after SVWZ+ is the purpose, or all of it where that mark is absent. A line break
  // vanishes there, but becomes a space in free text.
  const std::vector<Case> cases = {
      {":61:2612301230D12,NMSCNONREF\n", {30, 12, 2026, -1200, "", ""}},
      {":61:261230RD7,5NMSCNONREF\n:86:Erstattung\n", {30, 12, 2026, 750, "", "Erstattung"}},
      {":61:261230RDR7,5NMSCNONREF\n", {30, 12, 2026, 750, "", ""}},
      {":61:2612310102C1,00NMSCNONREF\n", {2, 1, 2027, 100, "", ""}},
      {":61:2701011231C1,00NMSCNONREF\n", {31, 12, 2026, 100, "", ""}},
      {":61:2612301230C1,00NMSCNONREF\n:86:166?20EREF+X?21SVWZ+Miete?22 Jan\nuar?32Max ?33Mustermann\n",
       {30, 12, 2026, 100, "Max Mustermann", "Miete Januar"}},
      {":61:2612301230C1,00NMSCNONREF\n:86:166?20EREF+X1?21MREF+Y\n", {30, 12, 2026, 100, "", "EREF+X1MREF+Y"}},
      {":61:2612301230C1,00NMSCNONREF\n:86:Zeile eins\nZeile zwei\n", {30, 12, 2026, 100, "", "Zeile eins Zeile zwei"}},
  };
  for (const Case& each : cases) {
    const std::vector<Statement> statements = readMt940Statements(statementWith(each.lines), "k.sta");
    ASSERT_EQ(statements.size(), 1u) << each.lines;
    expectEntries(statements[0], {each.entry});
  }
}

TEST(Mt940Statement, RefusesWhatIsNoStatementNamingTheLine) {
  // A statement that never reaches :62F: is reported at its own first line if the file ends, but
  // at the next :20: if another one starts. The amount takes only a comma, with at most two
  // decimals.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Buchungstag;Betrag\n02.11.2026;-4,50\n", "k.sta, Zeile 1: kein MT940-Kontoauszug"},
      {"", "k.sta: kein MT940-Kontoauszug"},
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
      {":20:A\n:62F:C261231EUR0,0x\n", "k.sta, Zeile 2: der Betrag \"0,0x\" ist keine Zahl"},
      {":20:A\n:62F:X\n", "k.sta, Zeile 2: der Schlusssaldo \"X\" ist unlesbar"},
      {"{1:F01X}{2:O940}{4:\n:20:A\n:62F:C261231EUR0,00\n", "k.sta, Zeile 1: der SWIFT-Block {4: endet nicht mit -}"},
  };
  for (const auto& [bytes, line] : cases) EXPECT_EQ(errorOf(bytes), line) << bytes;
}

TEST(Mt940Statement, EveryCutOfTheFixtureReadsOrIsRefused) {
  const std::string bytes = fixture();
  for (size_t length = 0; length < bytes.size(); ++length) {
    try {
      readMt940Statements(bytes.substr(0, length), "mt940.sta");
    } catch (const StatementError& error) {
      // A refusal has to say something, wherever the cut falls.
      EXPECT_FALSE(error.text.empty());
    }
  }
  for (size_t at = 0; at < bytes.size(); ++at) {  // every byte damaged in turn
    std::string damaged = bytes;
    // The mask changes every byte, for instance ":" (3A) into "`" (60), which breaks a tag.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    try {
      readMt940Statements(damaged, "mt940.sta");
    } catch (const StatementError&) {
    }
  }
}

}  // namespace
