/*
 * Checks that bank CSV exports become the same Statement entries whatever their layout. A
 * CsvProfile says how to read a file; it comes from findCsvProfile by name, from detectCsvProfile
 * by the header, from readCsvRules for a layout of the user's own, or is filled in by hand, and
 * readCsvStatement then applies it. Both readers report trouble as a StatementError, whose text is
 * compared down to line and column. The last test feeds every truncation of the samples and of a
 * rules file to them.
 */
#include "exchange/csvstatement.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/textencoding.hpp"
#include "support/tempdir.hpp"

namespace {

struct Expected {
  int day, month, year;
  int64_t cents;
  // The expected position is also printed with each failed comparison, so a mismatch points to the
  // row of the export.
  std::string payee, purpose, where;
};

std::string fixture(const std::string& name) { return fileText(std::string(TALVERO_FIXTURES) + "/statements/" + name); }

void expectEntries(const Statement& statement, const std::vector<Expected>& expected) {
  // Ends only this helper on a mismatch, before the loop could index past the entries that were
  // read.
  ASSERT_EQ(statement.entries.size(), expected.size()) << statement.file;
  for (size_t at = 0; at < expected.size(); ++at) {
    const StatementEntry& entry = statement.entries[at];
    const Expected& want = expected[at];
    EXPECT_EQ(entry.date.day, want.day) << want.where;
    EXPECT_EQ(entry.date.month, want.month) << want.where;
    EXPECT_EQ(entry.date.year, want.year) << want.where;
    EXPECT_EQ(entry.cents, want.cents) << want.where;
    EXPECT_EQ(entry.payee, want.payee) << want.where;
    EXPECT_EQ(entry.purpose, want.purpose) << want.where;
    EXPECT_EQ(entry.where, want.where);
  }
  // The CSV reader reports no closing balance, even where the export states one: ingSample has a
  // "Saldo;100,00" line above its header and still expects none.
  EXPECT_FALSE(statement.closingCents.has_value());
}

// Thirteen lines of the account and the period before the header, ISO-8859-1.
const std::string ingSample =
    "Umsatzanzeige;Datei erstellt am: 22.12.2026 10:00\n;Letztes Update: aktuell\n\n"
    "IBAN;DE02 1203 0000 0000 2020 51\nKontoname;Girokonto\nBank;ING\nKunde;Erika Musterfrau\n"
    "Zeitraum;01.12.2026 - 22.12.2026\nSaldo;100,00;EUR\n\nSortierung;Datum absteigend\n\n"
    "In der CSV-Datei finden Sie alle bereits gebuchten Ums\xE4tze.\n"
    "Buchung;Valuta;Auftraggeber/Empf\xE4nger;Buchungstext;Verwendungszweck;Saldo;W\xE4hrung;Betrag;W\xE4hrung\n"
    "09.12.2026;09.12.2026;B\xE4" "ckerei Korn;Lastschrift;Fr\xFChst\xFC" "ck;100,00;EUR;-3,20;EUR\n";

TEST(CsvStatement, BuiltInLayoutsReadTheirExports) {
  const CsvProfile* sparkasse = findCsvProfile("sparkasse");
  const CsvProfile* volksbank = findCsvProfile("volksbank");
  const CsvProfile* dkb = findCsvProfile("dkb");
  const CsvProfile* ing = findCsvProfile("ing");
  // The profiles are dereferenced below, so a missing one has to end the test here.
  ASSERT_TRUE(sparkasse && volksbank && dkb && ing);
  EXPECT_EQ(findCsvProfile("postbank"), nullptr);

  // Windows-1252: umlauts, ß and the euro sign (0x80) come out as UTF-8.
  expectEntries(readCsvStatement(fixture("sparkasse.csv"), "sparkasse.csv", *sparkasse),
                {{2, 12, 2026, -1240, "M\xC3\xBCller B\xC3\xA4" "ckerei", "Br\xC3\xB6tchen und Kaffee", "Zeile 2"},
                 {5, 12, 2026, -8500, "Stadtwerke Gro\xC3\x9Fstadt", "Abschlag Strom Dezember 85,00 \xE2\x82\xAC", "Zeile 3"},
                 {15, 12, 2026, 234567, "Arbeitgeber GmbH", "Gehalt Dezember", "Zeile 4"},
                 {20, 12, 2026, 5000, "Wei\xC3\x9F, J\xC3\xBCrgen", "Geschenk \"Nikolaus\"; danke", "Zeile 5"}});
  // The savings banks offer the same layout in UTF-8 too.
  const Statement utf8 = readCsvStatement(statementTextAsUtf8(fixture("sparkasse.csv")), "s.csv", *sparkasse);
  // The same profile has to read the UTF-8 variant as well. Taken for Windows-1252, the three
  // bytes E2 82 AC of the euro sign would come out as three separate characters.
  ASSERT_EQ(utf8.entries.size(), 4u);
  EXPECT_EQ(utf8.entries[1].purpose, "Abschlag Strom Dezember 85,00 \xE2\x82\xAC");
  // A purpose over two lines, an empty row, a missing booking date (the value date instead).
  expectEntries(readCsvStatement(fixture("volksbank.csv"), "volksbank.csv", *volksbank),
                {{1, 12, 2026, -75000, "Hausverwaltung Sch\xC3\xB6ne Wohnung", "Miete Dezember", "Zeile 2"},
                 {3, 12, 2026, -890, "Caf\xC3\xA9 S\xC3\xBC\xC3\x9F", "Kuchen f\xC3\xBCr Oma", "Zeile 3"},
                 {11, 12, 2026, 25000, "Familienkasse", "Kindergeld 12/2026", "Zeile 6"}});
  // A byte order mark and four lines before the header.
  expectEntries(readCsvStatement(fixture("dkb.csv"), "dkb.csv", *dkb),
                {{18, 12, 2026, -2350, "Buchhandlung Seitenweise", "Romane", "Zeile 6"},
                 {19, 12, 2026, -120000, "Sportverein \xC3\x96lbach e.V.", "Mitgliedsbeitrag 2027", "Zeile 7"},
                 {21, 12, 2026, 1500, "Erika Musterfrau", "R\xC3\xBC" "ckzahlung Pizza", "Zeile 8"}});
  expectEntries(readCsvStatement(ingSample, "ing.csv", *ing),
                {{9, 12, 2026, -320, "B\xC3\xA4" "ckerei Korn", "Fr\xC3\xBChst\xC3\xBC" "ck", "Zeile 15"}});
}

TEST(CsvStatement, TheHeaderTellsTheLayout) {
  EXPECT_EQ(detectCsvProfile(fixture("sparkasse.csv"))->name, "sparkasse");
  EXPECT_EQ(detectCsvProfile(fixture("volksbank.csv"))->name, "volksbank");
  EXPECT_EQ(detectCsvProfile(fixture("dkb.csv"))->name, "dkb");
  EXPECT_EQ(detectCsvProfile(ingSample)->name, "ing");
  // A header that fits no built-in layout gives null rather than a nearest guess, and so does an
  // empty file.
  EXPECT_EQ(detectCsvProfile(fixture("custom.csv")), nullptr);
  EXPECT_EQ(detectCsvProfile(""), nullptr);
}

TEST(CsvStatement, ARulesFileDescribesAnyOtherLayout) {
  const CsvProfile rules = readCsvRules(fixture("custom.rules"), "custom.rules");
  EXPECT_EQ(rules.separator, ',');
  EXPECT_FALSE(rules.decimalComma);
  EXPECT_EQ(rules.dateFormat, "YYYY-MM-DD");
  // Debit as negative whatever its sign; the value date where the booking date is empty.
  expectEntries(readCsvStatement(fixture("custom.csv"), "custom.csv", rules),
                {{1, 12, 2026, -349, "Corner Shop", "Milk, bread", "Zeile 2"},
                 {7, 12, 2026, -110000, "Landlord Ltd", "Rent December", "Zeile 3"},
                 {12, 12, 2026, 4000, "Jane Doe", "Refund \"concert\"", "Zeile 4"},
                 {22, 12, 2026, -250, "Bank", "Fee", "Zeile 5"}});

  // Covers what a rules file may contain: CRLF line ends, a comment line, the word tab for the
  // separator and a column name in quotes.
  const CsvProfile other = readCsvRules(
      "# tab-separated\r\nseparator = tab\r\nencoding = iso-8859-1\r\nskipLines = 1\r\n"
      "bookingDate = \"Tag\"\r\namount = Betrag\r\ndateFormat = DD.MM.YY\r\ndecimal = comma\r\n",
      "tab.rules");
  EXPECT_EQ(other.separator, '\t');
  // The two encodings differ only in the bytes 80 to 9F, so one decoder serves both names.
  EXPECT_EQ(other.encoding, CsvEncoding::Windows1252);
  EXPECT_EQ(other.skipLines, 1);
  // The quotes around the value are not part of the column name.
  EXPECT_EQ(other.bookingDate, "Tag");
  expectEntries(readCsvStatement("Konto 1\nTag\tBetrag\n1.2.79\t1\n31.12.80\t-0,05\n", "t.csv", other),
                {{1, 2, 2079, 100, "", "", "Zeile 3"}, {31, 12, 1980, -5, "", "", "Zeile 4"}});
}

TEST(CsvStatement, AmountsAsTheBanksWriteThem) {
  // Only the two column names are set, so the loop below also relies on the profile's defaults:
  // semicolon, day.month.year and decimal comma.
  CsvProfile profile;
  profile.bookingDate = "Tag";
  profile.amount = "Betrag";
  // Points group thousands, the minus may stand before or after the number, and a single decimal
  // counts tens of cents: "-12,4" is -1240.
  const std::vector<std::pair<std::string, int64_t>> comma = {
      {"1.234,56", 123456}, {"-12,4", -1240}, {"12,40-", -1240}, {"+5", 500},
      {"1.234.567,00", 123456700}, {" 0,01 ", 1}, {"-0,99", -99}, {"1234", 123400}};
  for (const auto& [text, cents] : comma) {
    const Statement statement = readCsvStatement("Tag;Betrag\n01.01.2026;\"" + text + "\"\n", "k.csv", profile);
    ASSERT_EQ(statement.entries.size(), 1u) << text;
    EXPECT_EQ(statement.entries[0].cents, cents) << text;
  }
  // Swaps the roles of comma and point: "1,234.5" is now 1234.50, thus 123450 cents.
  profile.decimalComma = false;
  const Statement point = readCsvStatement("Tag;Betrag\n01.01.2026;\"1,234.5\"\n01.01.2026;-7.25\n", "k.csv", profile);
  ASSERT_EQ(point.entries.size(), 2u);
  EXPECT_EQ(point.entries[0].cents, 123450);
  EXPECT_EQ(point.entries[1].cents, -725);
}

TEST(CsvStatement, BadInputNamesTheLineAndTheColumn) {
  const CsvProfile volksbank = *findCsvProfile("volksbank");
  const std::string header = "Buchungstag;Valuta;Name Zahlungsbeteiligter;Verwendungszweck;Betrag\n";
  const std::string good = "01.12.2026;01.12.2026;Anna;Miete;-1,00\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Buchungstag;Valuta;Name Zahlungsbeteiligter;Verwendungszweck\n" + good,
       "konto.csv, Zeile 1, Spalte Betrag: die Spalte fehlt in der Kopfzeile"},
      {header + good + "02.12.2026;;Anna;Miete;1,2x\n",
       "konto.csv, Zeile 3, Spalte Betrag: der Betrag \"1,2x\" ist keine Zahl"},
      {header + "02.12.2026;;Anna;Miete;1,234\n",
       "konto.csv, Zeile 2, Spalte Betrag: der Betrag \"1,234\" ist keine Zahl"},
      {header + "02.12.2026;;Anna;Miete;12.34,00\n",
       "konto.csv, Zeile 2, Spalte Betrag: der Betrag \"12.34,00\" ist keine Zahl"},
      {header + "02.12.2026;;Anna;Miete;\n", "konto.csv, Zeile 2, Spalte Betrag: der Betrag fehlt"},
      {header + good + good + "31.02.2026;;Anna;Miete;1,00\n",
       "konto.csv, Zeile 4, Spalte Buchungstag: das Datum \"31.02.2026\" ist kein Datum"},
      {header + "01.12.26;;Anna;Miete;1,00\n",
       "konto.csv, Zeile 2, Spalte Buchungstag: das Datum \"01.12.26\" ist kein Datum"},
      {header + ";;Anna;Miete;1,00\n", "konto.csv, Zeile 2, Spalte Valuta: das Datum \"\" ist kein Datum"},
      {header + good + "01.12.2026;01.12.2026;\"Anna;Miete;1,00\n",
       "konto.csv, Zeile 3: ein Feld in Anf\xC3\xBChrungszeichen endet nicht"},
      {header + "01.12.2026;01.12.2026;Anna\n", "konto.csv, Zeile 2, Spalte Betrag: die Spalte fehlt in der Zeile"},
      {"", "konto.csv, Zeile 1: die Kopfzeile fehlt"},
  };
  for (const auto& [bytes, line] : cases) {
    try {
      readCsvStatement(bytes, "konto.csv", volksbank);
      // Input that is accepted throws nothing, so without this line the case would pass unnoticed.
      ADD_FAILURE() << "read: " << bytes;
    } catch (const StatementError& error) {
      EXPECT_EQ(statementErrorLine(error), line);
    }
  }

  // Comments and blank lines count towards the line number. The last two messages have none,
  // because a missing key concerns the file as a whole: debit without credit doesn't make an
  // amount.
  const std::vector<std::pair<std::string, std::string>> rules = {
      {"separator = ;\nwaehrung = EUR\n", "eigene.rules, Zeile 2: unbekannter Schl\xC3\xBCssel \"waehrung\""},
      {"# Kopf\n\nBuchungstag\n", "eigene.rules, Zeile 3: \"Schl\xC3\xBCssel = Wert\" erwartet"},
      {"= Betrag\n", "eigene.rules, Zeile 1: der Schl\xC3\xBCssel fehlt"},
      {"separator = |\n", "eigene.rules, Zeile 1: der Wert \"|\" passt nicht zu separator"},
      {"bookingDate = Tag\nencoding = latin9\n", "eigene.rules, Zeile 2: der Wert \"latin9\" passt nicht zu encoding"},
      {"bookingDate = Tag\ndebit = Soll\n", "eigene.rules: amount oder debit und credit fehlen"},
      {"amount = Betrag\n", "eigene.rules: bookingDate oder valueDate fehlt"},
  };
  for (const auto& [bytes, line] : rules) {
    try {
      readCsvRules(bytes, "eigene.rules");
      ADD_FAILURE() << "read: " << bytes;
    } catch (const StatementError& error) {
      EXPECT_EQ(statementErrorLine(error), line);
    }
  }
}

TEST(CsvStatement, EveryTruncationReadsOrRefuses) {
  const std::vector<std::pair<std::string, CsvProfile>> files = {
      {fixture("sparkasse.csv"), *findCsvProfile("sparkasse")},
      {fixture("volksbank.csv"), *findCsvProfile("volksbank")},
      {fixture("dkb.csv"), *findCsvProfile("dkb")},
      {ingSample, *findCsvProfile("ing")},
      {fixture("custom.csv"), readCsvRules(fixture("custom.rules"), "custom.rules")},
  };
  for (const auto& [bytes, profile] : files) {
    // Runs from the empty text up to and including the whole file.
    for (size_t length = 0; length <= bytes.size(); ++length) {
      const std::string cut = bytes.substr(0, length);
      try {
        readCsvStatement(cut, "cut.csv", profile);
      } catch (const StatementError&) {
      }
      // Outside the try on purpose: detection has to answer null for a cut header, and an
      // exception of any kind fails the test.
      detectCsvProfile(cut);
    }
  }
  const std::string rules = fixture("custom.rules");
  for (size_t length = 0; length <= rules.size(); ++length) {
    try {
      readCsvRules(rules.substr(0, length), "cut.rules");
    } catch (const StatementError&) {
    }
  }
}

}  // namespace
