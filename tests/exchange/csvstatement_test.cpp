/*
 * Reads bank statements in CSV and holds the entries, or the exact refusal, against what is
 * expected. A layout is a CsvProfile, found by name, told from the file's header row or read from
 * a rules file; readCsvStatement applies it to the bytes and gives a Statement or throws
 * StatementError. Besides the banks' sample exports, the cases cover encodings, amounts, dates and
 * signs. Damaged and cut files then check that the reader always ends in one of those two ways.
 */
#include "exchange/csvstatement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "exchange/csvheader.hpp"
#include "exchange/csvrules.hpp"
#include "exchange/textencoding.hpp"
#include "support/statements.hpp"
#include "support/tempdir.hpp"

namespace {

// CSV statements carry no closing balance.
void expectCsvEntries(const Statement& statement, const std::vector<ExpectedEntry>& expected) {
  expectEntries(statement, expected);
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

// Here each layout is asked for by name, so a failure points at the reading and not at the
// detection. An unknown name gives a null pointer, which is why the four are asserted before they
// are dereferenced.
TEST(CsvStatement, BuiltInLayoutsReadTheirExports) {
  const CsvProfile* sparkasse = findCsvProfile("sparkasse");
  const CsvProfile* volksbank = findCsvProfile("volksbank");
  const CsvProfile* dkb = findCsvProfile("dkb");
  const CsvProfile* ing = findCsvProfile("ing");
  ASSERT_TRUE(sparkasse && volksbank && dkb && ing);
  EXPECT_EQ(findCsvProfile("hausbank"), nullptr);

  // Windows-1252: umlauts, ß and the euro sign (0x80) come out as UTF-8.
  expectCsvEntries(readCsvStatement(statementFixture("sparkasse.csv"), "sparkasse.csv", *sparkasse),
                {{2, 12, 2026, -1240, "M\xC3\xBCller B\xC3\xA4" "ckerei", "Br\xC3\xB6tchen und Kaffee", "Zeile 2"},
                 {5, 12, 2026, -8500, "Stadtwerke Gro\xC3\x9Fstadt", "Abschlag Strom Dezember 85,00 \xE2\x82\xAC", "Zeile 3"},
                 {15, 12, 2026, 234567, "Arbeitgeber GmbH", "Gehalt Dezember", "Zeile 4"},
                 {20, 12, 2026, 5000, "Wei\xC3\x9F, J\xC3\xBCrgen", "Geschenk \"Nikolaus\"; danke", "Zeile 5"}});
  // The savings banks offer the same layout in UTF-8 too.
  const Statement utf8 = readCsvStatement(statementTextAsUtf8(statementFixture("sparkasse.csv")), "s.csv", *sparkasse);
  // The same fixture converted to UTF-8 must give the same four entries. The euro sign shows the
  // difference best: one byte in Windows-1252, three in UTF-8, and one and the same purpose text
  // in the end.
  ASSERT_EQ(utf8.entries.size(), 4u);
  EXPECT_EQ(utf8.entries[1].purpose, "Abschlag Strom Dezember 85,00 \xE2\x82\xAC");
  // A purpose over two lines, an empty row, a missing booking date (the value date instead).
  expectCsvEntries(readCsvStatement(statementFixture("volksbank.csv"), "volksbank.csv", *volksbank),
                {{1, 12, 2026, -75000, "Hausverwaltung Sch\xC3\xB6ne Wohnung", "Miete Dezember", "Zeile 2"},
                 {3, 12, 2026, -890, "Caf\xC3\xA9 S\xC3\xBC\xC3\x9F", "Kuchen f\xC3\xBCr Oma", "Zeile 3"},
                 {11, 12, 2026, 25000, "Familienkasse", "Kindergeld 12/2026", "Zeile 6"}});
  // A byte order mark and four lines before the header; a credit's counterparty is its payer.
  expectCsvEntries(readCsvStatement(statementFixture("dkb.csv"), "dkb.csv", *dkb),
                {{18, 12, 2026, -2350, "Buchhandlung Seitenweise", "Romane", "Zeile 6"},
                 {19, 12, 2026, -120000, "Sportverein \xC3\x96lbach e.V.", "Mitgliedsbeitrag 2027", "Zeile 7"},
                 {21, 12, 2026, 1500, "Max Mustermann", "R\xC3\xBC" "ckzahlung Pizza", "Zeile 8"}});
  expectCsvEntries(readCsvStatement(ingSample, "ing.csv", *ing),
                {{9, 12, 2026, -320, "B\xC3\xA4" "ckerei Korn", "Fr\xC3\xBChst\xC3\xBC" "ck", "Zeile 15"}});
}

// No profile is named, so the header row alone decides. A layout that is not built in and an empty
// file both give a null pointer, not a nearest match.
TEST(CsvStatement, TheHeaderTellsTheLayout) {
  EXPECT_EQ(detectCsvProfile(statementFixture("sparkasse.csv"))->name, "sparkasse");
  EXPECT_EQ(detectCsvProfile(statementFixture("volksbank.csv"))->name, "volksbank");
  EXPECT_EQ(detectCsvProfile(statementFixture("dkb.csv"))->name, "dkb");
  EXPECT_EQ(detectCsvProfile(ingSample)->name, "ing");
  EXPECT_EQ(detectCsvProfile(statementFixture("custom.csv")), nullptr);
  EXPECT_EQ(detectCsvProfile(""), nullptr);
}

// Each bank's export as it downloads, its preamble, encoding, separator, pending and balance
// rows included, read without a profile named.
struct BankExport {
  // A fixture below support's statements, also passed on as the file name; it need not match the
  // profile, as sparkasse-camt.csv is told as sparkasse and dkb-komma.csv as dkb.
  std::string file;
  std::string profile;
  // In the order of the file, newest first for most banks, since the reader does not sort; "Zeile"
  // counts the lines of the file, preamble included.
  std::vector<ExpectedEntry> entries;
  std::vector<size_t> pending;  // the entries the bank marks as not booked yet
};

TEST(CsvStatement, EachBanksExportReadsAsItComes) {
  const std::string baeckerei = "B\xC3\xA4" "ckerei Korn";
  const std::string fruehstueck = "Fr\xC3\xBChst\xC3\xBC" "ck";
  const std::string stadtwerke = "Stadtwerke Gro\xC3\x9Fstadt";
  const std::string hausverwaltung = "Hausverwaltung Sch\xC3\xB6ne Wohnung";
  const std::vector<BankExport> exports = {
      {"sparkasse-camt.csv", "sparkasse",
       {{23, 12, 2026, -6000, stadtwerke, "Abschlag Gas Januar", "Zeile 2"},
        {22, 12, 2026, 5000, "Wei\xC3\x9F, J\xC3\xBCrgen", "Geschenk f\xC3\xBCr J\xC3\xBCrgen", "Zeile 3"},
        {1, 12, 2026, -75000, hausverwaltung, "Miete Dezember Wohnung 3", "Zeile 4"}},
       {0}},
      {"umsatzanzeige.csv", "umsatzanzeige",
       {{15, 12, 2026, -8500, stadtwerke, "Abschlag Strom Dezember", "Zeile 12"},
        {10, 12, 2026, 234567, "Arbeitgeber GmbH", "Gehalt Dezember", "Zeile 14"}},
       {}},
      {"dkb-alt.csv", "dkb-alt",
       {{20, 12, 2022, -320, baeckerei, fruehstueck, "Zeile 8"},
        {18, 12, 2022, 1500, "Max Mustermann", "R\xC3\xBC" "ckzahlung Pizza", "Zeile 9"}},
       {}},
      {"dkb-komma.csv", "dkb",
       {{23, 12, 2026, -200, "Stadtbibliothek \xC3\x96lbach", "Mahngeb\xC3\xBChr", "Zeile 6"},
        {21, 12, 2026, 1500, "Max Mustermann", "R\xC3\xBC" "ckzahlung Pizza", "Zeile 7"},
        {19, 12, 2026, -120000, "Sportverein \xC3\x96lbach e.V.", "Mitgliedsbeitrag 2027", "Zeile 8"}},
       {0}},
      {"ing.csv", "ing",
       {{15, 12, 2026, 234567, "Arbeitgeber GmbH", "Gehalt Dezember", "Zeile 16"},
        {9, 12, 2026, -320, baeckerei, fruehstueck, "Zeile 17"}},
       {}},
      {"commerzbank.csv", "commerzbank",
       {{22, 12, 2026, -8500, "", stadtwerke + " Abschlag Strom Dezember End-to-End-Ref.: ABSCHLAG-12", "Zeile 2"},
        {15, 12, 2026, 234567, "", "Arbeitgeber GmbH Gehalt Dezember", "Zeile 3"}},
       {}},
      {"deutschebank.csv", "deutschebank",
       {{15, 12, 2026, 234567, "Arbeitgeber GmbH", "Gehalt Dezember", "Zeile 6"},
        {2, 12, 2026, -8500, stadtwerke, "Abschlag Strom Dezember", "Zeile 7"}},
       {}},
      {"postbank.csv", "postbank",
       {{15, 12, 2026, 234567, "Arbeitgeber GmbH", "Referenz NOTPROVIDED Verwendungszweck Gehalt Dezember", "Zeile 10"},
        {2, 12, 2026, -75000, hausverwaltung, "Referenz MIETE-12 Verwendungszweck Miete Dezember", "Zeile 11"}},
       {}},
      // The bank leaves a pending row's dates open.
      {"comdirect.csv", "comdirect",
       {{1, 1, 2000, -2350, "", "Buchhandlung Seitenweise", "Zeile 6"},
        {15, 12, 2026, 234567, "Arbeitgeber GmbH", "Gehalt Dezember", "Zeile 7"},
        {2, 12, 2026, -8500, stadtwerke, "Abschlag Strom Dezember", "Zeile 8"}},
       {0}},
      {"consorsbank.csv", "consorsbank",
       {{15, 12, 2026, 234567, "Arbeitgeber GmbH", "Gehalt Dezember", "Zeile 2"},
        {2, 12, 2026, -320, baeckerei, fruehstueck, "Zeile 3"}},
       {}},
      {"n26.csv", "n26",
       {{15, 12, 2026, 234567, "Arbeitgeber GmbH", "Gehalt Dezember", "Zeile 2"},
        {2, 12, 2026, -320, baeckerei, "-", "Zeile 3"}},
       {}},
      {"n26-alt.csv", "n26-alt",
       {{1, 6, 2017, -320, baeckerei, "", "Zeile 2"}, {15, 6, 2017, 234567, "Arbeitgeber GmbH", "Gehalt Juni", "Zeile 3"}},
       {}},
  };
  // Each as it downloads, and with its lines ending in CR alone, as an old Mac writes them.
  for (const BankExport& bank : exports) {
    for (const bool crAlone : {false, true}) {
      SCOPED_TRACE(bank.file + (crAlone ? ", CR" : ""));
      std::string bytes = statementFixture(bank.file);
      // Every CR goes first, so that CR LF shrinks to LF, and only then does LF become CR. The
      // other way round, CR LF would become two CRs and the erasing would take all line ends away.
      // The number of lines stays as it was, so the same "Zeile" texts hold for both rounds.
      if (crAlone) {
        bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
        std::replace(bytes.begin(), bytes.end(), '\n', '\r');
      }
      const CsvProfile* profile = detectCsvProfile(bytes);
      // Asserted because the profile is dereferenced next; a layout that is not told ends the test
      // for the banks after it too.
      ASSERT_NE(profile, nullptr);
      EXPECT_EQ(profile->name, bank.profile);
      const Statement statement = readCsvStatement(bytes, bank.file, *profile);
      expectCsvEntries(statement, bank.entries);
      for (size_t at = 0; at < statement.entries.size(); ++at) {
        // The flag is compared for each entry, so a booked row wrongly read as pending fails just
        // as a pending one that is missed.
        const bool pending = std::find(bank.pending.begin(), bank.pending.end(), at) != bank.pending.end();
        EXPECT_EQ(statement.entries[at].pending, pending) << statement.entries[at].where;
      }
    }
  }
}

TEST(CsvStatement, TheHeaderIsFoundWhereverThePreambleEnds) {
  // One more line before the header than the bank wrote last year.
  const Statement ing = readCsvStatement("Konto\n" + ingSample, "ing.csv", *findCsvProfile("ing"));
  ASSERT_EQ(ing.entries.size(), 1u);
  EXPECT_EQ(ing.entries[0].where, "Zeile 16");

  // A rules file's lines to skip are where the header is looked for first, not only; without a
  // separator the header's own tells it; header texts count trimmed, their quotes taken off.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"skipLines = 5\n", "Konto 1\nTag;Betrag\n01.12.2026;1,00\n"},
      {"skipLines = 1\n", "Konto 1\nTag,Betrag\n01.12.2026,\"1,00\"\n"},
      {"", "Tag\tBetrag\n01.12.2026\t1,00\n"},
      {"", "Umsatz;x\nTag ; \"Betrag\" \n01.12.2026;1,00\n"},
  };
  for (const auto& [rules, bytes] : files) {
    const CsvProfile profile = readCsvRules(rules + "bookingDate = Tag\namount = Betrag\n", "r.rules");
    const Statement statement = readCsvStatement(bytes, "k.csv", profile);
    ASSERT_EQ(statement.entries.size(), 1u) << bytes;
    EXPECT_EQ(statement.entries[0].cents, 100) << bytes;
  }
}

TEST(CsvStatement, AStatedEncodingIsKept) {
  const std::string header = "Tag;Name;Betrag\n";
  const std::string cafe = "01.12.2026;Caf\xC3\xA9;1\n";  // as UTF-8; as Windows-1252 "Café" with "Ã©"
  const std::string latin = "01.12.2026;Caf\xE9;1\n";
  const std::string columns = "bookingDate = Tag\npayee = Name\namount = Betrag\n";
  // The same bytes C3 A9 are one letter or two depending on the rule: with windows-1252 stated
  // they become "Ã©", each byte a character of its own. A byte order mark outweighs the stated
  // encoding, as the second case shows. With none stated, or with auto, both ways of writing the
  // name give "Café".
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"encoding = windows-1252\n", header + cafe, "Caf\xC3\x83\xC2\xA9"},
      {"encoding = windows-1252\n", "\xEF\xBB\xBF" + header + cafe, "Caf\xC3\xA9"},
      {"encoding = utf-8\n", header + cafe, "Caf\xC3\xA9"},
      {"", header + cafe, "Caf\xC3\xA9"},
      {"", header + latin, "Caf\xC3\xA9"},
      {"encoding = auto\n", header + latin, "Caf\xC3\xA9"},
  };
  for (const auto& [rules, bytes, payee] : cases) {
    const Statement statement = readCsvStatement(bytes, "k.csv", readCsvRules(rules + columns, "r.rules"));
    ASSERT_EQ(statement.entries.size(), 1u) << rules;
    EXPECT_EQ(statement.entries[0].payee, payee) << rules;
  }
  // Without a stated encoding each line is read as it is written; the layout its header row
  // tells reads it, whatever stands in the lines below the first 40.
  const Statement mixed = readCsvStatement(header + cafe + latin, "k.csv", readCsvRules(columns, "r.rules"));
  ASSERT_EQ(mixed.entries.size(), 2u);
  EXPECT_EQ(mixed.entries[0].payee, "Caf\xC3\xA9");
  EXPECT_EQ(mixed.entries[1].payee, "Caf\xC3\xA9");
  std::string deutsche = statementFixture("deutschebank.csv");
  // Forty plain rows push the row with the lone byte E9 beyond the lines that the detection looks
  // at. The fixture's own 2 entries, these 40 and the last one make the 43 expected below.
  for (int k = 0; k < 40; ++k) deutsche += "1.12.2026;1.12.2026;;Laden;Kauf;;;;;;;;;;;-1,00;;EUR\n";
  deutsche += "1.12.2026;1.12.2026;;Caf\xE9;Kauf;;;;;;;;;;;-1,00;;EUR\n";
  const CsvProfile* found = detectCsvProfile(deutsche);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "deutschebank");
  const Statement tail = readCsvStatement(deutsche, "k.csv", *found);
  ASSERT_EQ(tail.entries.size(), 43u);
  EXPECT_EQ(tail.entries.back().payee, "Caf\xC3\xA9");
  // The line that is no UTF-8, whatever ends the lines.
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    std::string bytes = header + cafe + latin;
    // The step is the length of the new line end. With CR LF the LF just written would otherwise
    // be found again and replaced without end.
    for (size_t at = 0; (at = bytes.find('\n', at)) != std::string::npos; at += end.size()) bytes.replace(at, 1, end);
    try {
      readCsvStatement(bytes, "k.csv", readCsvRules("encoding = utf-8\n" + columns, "r.rules"));
      ADD_FAILURE() << "read as UTF-8";
    } catch (const StatementError& error) {
      EXPECT_EQ(statementErrorLine(error), "k.csv, Zeile 3: die Zeile ist kein UTF-8");
    }
  }
}

TEST(CsvStatement, ARulesFileSaysSignsPendingRowsAndColumnsByNumber) {
  // Without a header, columns are numbers counted from 1, and skipLines passes over the account
  // line. Of the two bookingDate lines the later one counts: column 2 holds the names, and the
  // dates come from column 1. With no words given for the sign, S makes 12,00 into -1200 cents and
  // H leaves 5,00 positive.
  const CsvProfile numbered = readCsvRules(
      "header = none\nskipLines = 1\nbookingDate = 2\npayee = 2\namount = 3\nsign = 4\nbookingDate = 1\n", "n.rules");
  EXPECT_FALSE(numbered.header);
  EXPECT_EQ(numbered.amount.number, 3);
  expectCsvEntries(readCsvStatement("Konto 4711\n01.12.2026;Anna;12,00;S\n02.12.2026;Ben;5,00;H\n", "n.csv", numbered),
                   {{1, 12, 2026, -1200, "Anna", "", "Zeile 2"}, {2, 12, 2026, 500, "Ben", "", "Zeile 3"}});

  // The quotes let a rule name a column whose header is a single blank. Sign and status words
  // match in any case, as "haben" and "OFFEN" show, and each pending line adds one more word. The
  // sign also picks the counterparty: a debit takes it from An, a credit from Von.
  const CsvProfile sides = readCsvRules(
      "bookingDate = Tag\namount = Betrag\nsign = \" \"\ndebitSign = Soll\ncreditSign = Haben\npayee = An\n"
      "payer = Von\nstatus = Stand\npending = offen\npending = vorgemerkt\n",
      "s.rules");
  const Statement statement = readCsvStatement(
      "Tag;Von;An;Betrag;\" \";Stand\n01.12.2026;Ich;Laden;3,00;Soll;gebucht\n02.12.2026;Oma;Ich;20,00;haben;OFFEN\n"
      "03.12.2026;Ich;Kino;9,00;Soll;Vorgemerkt\n",
      "s.csv", sides);
  expectCsvEntries(statement, {{1, 12, 2026, -300, "Laden", ""}, {2, 12, 2026, 2000, "Oma", ""}, {3, 12, 2026, -900, "Kino", ""}});
  ASSERT_EQ(statement.entries.size(), 3u);
  EXPECT_FALSE(statement.entries[0].pending);
  EXPECT_TRUE(statement.entries[1].pending);
  EXPECT_TRUE(statement.entries[2].pending);
}

// A small generator of its own, for the same bytes on every run.
uint32_t nextRandom(uint32_t& state) {
  // Unsigned arithmetic wraps modulo 2 to the power of 32, so the sequence is the same on every
  // platform. The low eight bits are dropped because they repeat after short periods: with an odd
  // factor and an odd addend the lowest bit merely alternates, and the callers take the result
  // modulo 2.
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

TEST(CsvStatement, GarbageReadsOrRefusesInTime) {
  std::vector<std::string> files;
  for (const char* name : {"sparkasse-camt.csv", "umsatzanzeige.csv", "dkb-komma.csv", "ing.csv", "comdirect.csv",
                           "deutschebank.csv", "n26.csv"}) {
    files.push_back(statementFixture(name));
  }
  // Three long inputs, each of one kind: quotes, of which a reader must keep track to the end; a
  // row of far more fields than any statement has, with thousands of empty rows after it; and a
  // lead byte of UTF-8 that is never followed by its second byte.
  files.push_back(std::string(50000, '"'));
  files.push_back(std::string(20000, ';') + "\n" + std::string(5000, '\n'));
  files.push_back("Tag;Betrag\n" + std::string(50000, '\xC3'));
  // Bytes that mean something to the reader: separators, quotes, line ends, parts of UTF-8 letters
  // and of the byte order mark, digits and signs. The literal is split after BF because a
  // hexadecimal escape would go on to swallow the digits behind it.
  const std::string noise = ";,\t\"\n\r \xC3\xBC\xFF\xEF\xBB\xBF" "0123456789.-+SHoffen";
  uint32_t state = 2026;
  for (int round = 0; round < 60; ++round) {
    // The 7 is the number of fixtures pushed first, so the long inputs and the files already
    // changed are not drawn. It has to follow the list above when a fixture is added or taken out.
    std::string bytes = files[nextRandom(state) % 7];
    for (int change = 0; change < 8; ++change) {
      // One more than the size, so that a byte can also be put at the very end; there is nothing
      // to overwrite at that place, hence the second condition below.
      const size_t at = nextRandom(state) % (bytes.size() + 1);
      const char c = noise[nextRandom(state) % noise.size()];
      if (nextRandom(state) % 2 == 0 && at < bytes.size()) {
        bytes[at] = c;
      } else {
        bytes.insert(at, 1, c);
      }
    }
    files.push_back(bytes);
  }
  for (const std::string& bytes : files) {
    detectCsvProfile(bytes);
    // Every built-in layout reads every file, not just the one its header tells, so a profile also
    // meets files made for another bank.
    for (const CsvProfile& profile : builtInCsvProfiles()) {
      try {
        for (const StatementEntry& entry : readCsvStatement(bytes, "g.csv", profile).entries) {
          EXPECT_FALSE(entry.where.empty());
        }
      } catch (const StatementError& error) {
        EXPECT_EQ(error.file, "g.csv");
        // A refusal must say where in the file it arose. That can be asked here because none of
        // the inputs is empty; an empty file is refused with the file's name alone.
        EXPECT_FALSE(error.where.empty()) << error.text;
      }
    }
  }
}

TEST(CsvStatement, ARulesFileDescribesAnyOtherLayout) {
  // The rules and the statement both come from fixtures, so this is the whole path of a layout
  // that is not built in: parse the rules, check what they set, read with them.
  const CsvProfile rules = readCsvRules(statementFixture("custom.rules"), "custom.rules");
  EXPECT_EQ(rules.separator, ',');
  EXPECT_FALSE(rules.decimalComma);
  EXPECT_EQ(rules.dateFormat, "YYYY-MM-DD");
  // Debit as negative whatever its sign; the value date where the booking date is empty.
  expectCsvEntries(readCsvStatement(statementFixture("custom.csv"), "custom.csv", rules),
                {{1, 12, 2026, -349, "Corner Shop", "Milk, bread", "Zeile 2"},
                 {7, 12, 2026, -110000, "Landlord Ltd", "Rent December", "Zeile 3"},
                 {12, 12, 2026, 4000, "Jane Doe", "Refund \"concert\"", "Zeile 4"},
                 {22, 12, 2026, -250, "Bank", "Fee", "Zeile 5"}});

  const CsvProfile other = readCsvRules(
      "# tab-separated\r\nseparator = tab\r\nencoding = iso-8859-1\r\nskipLines = 1\r\n"
      "bookingDate = \"Tag\"\r\namount = Betrag\r\ndateFormat = DD.MM.YY\r\ndecimal = comma\r\n",
      "tab.rules");
  EXPECT_EQ(other.separator, '\t');
  // ISO-8859-1 is read as Windows-1252, which has the same printable characters and fills most of
  // the range 80 to 9F with more of them.
  EXPECT_EQ(other.encoding, CsvEncoding::Windows1252);
  EXPECT_EQ(other.skipLines, 1);
  EXPECT_EQ(other.bookingDate.names, std::vector<std::string>{"Tag"});
  expectCsvEntries(readCsvStatement("Konto 1\nTag\tBetrag\n1.2.79\t1\n31.12.80\t-0,05\n", "t.csv", other),
                {{1, 2, 2079, 100, "", "", "Zeile 3"}, {31, 12, 1980, -5, "", "", "Zeile 4"}});
}

TEST(CsvStatement, AmountsAsTheBanksWriteThem) {
  // Only the two columns are set, so the semicolon and the decimal comma used here are the
  // defaults of a CsvProfile.
  CsvProfile profile;
  profile.bookingDate.names = {"Tag"};
  profile.amount.names = {"Betrag"};
  // One decimal counts as tenths, so "-12,4" is -1240 cents, and a minus may follow the number.
  // Leading zeros do not count towards the length. The last value is the largest with fifteen
  // digits before the comma, 99999999999999999 cents, well within 64 bits.
  const std::vector<std::pair<std::string, int64_t>> comma = {
      {"1.234,56", 123456}, {"-12,4", -1240}, {"12,40-", -1240}, {"+5", 500},
      {"1.234.567,00", 123456700}, {" 0,01 ", 1}, {"-0,99", -99}, {"1234", 123400},
      {"-23,50 \xE2\x82\xAC", -2350}, {"2.345,67 EUR", 234567}, {"0000000000000001,00", 100},
      {"-999.999.999.999.999,99", -99999999999999999}};
  for (const auto& [text, cents] : comma) {
    const Statement statement = readCsvStatement("Tag;Betrag\n01.01.2026;\"" + text + "\"\n", "k.csv", profile);
    ASSERT_EQ(statement.entries.size(), 1u) << text;
    EXPECT_EQ(statement.entries[0].cents, cents) << text;
  }
  // Now the marks change places: in "1,234.5" the comma groups the thousands and the point starts
  // the decimals, which gives 123450 cents.
  profile.decimalComma = false;
  const Statement point = readCsvStatement("Tag;Betrag\n01.01.2026;\"1,234.5\"\n01.01.2026;-7.25\n", "k.csv", profile);
  ASSERT_EQ(point.entries.size(), 2u);
  EXPECT_EQ(point.entries[0].cents, 123450);
  EXPECT_EQ(point.entries[1].cents, -725);
}

TEST(CsvStatement, BadInputNamesTheLineAndTheColumn) {
  const std::string formats = "Talvero liest Kontoausz\xC3\xBCge als CSV der bekannten Banken, als camt.053 (und camt.052) und als MT940";
  const CsvProfile volksbank = *findCsvProfile("volksbank");
  const std::string header = "Buchungstag;Valutadatum;Name Zahlungsbeteiligter;Verwendungszweck;Betrag\n";
  const std::string good = "01.12.2026;01.12.2026;Anna;Miete;-1,00\n";
  // Messages are compared whole, as the user sees them. "1,234" fails for its three decimals and
  // "12.34,00" for a group of two digits. An empty booking date hands over to the value date, so
  // the message names Valutadatum. 1000 semicolons make 1001 fields, one too many. The row
  // "Kontostand;1,00" is passed over, whereas a row with a date that ends before the amount is
  // refused.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Buchungstag;Valutadatum;Name Zahlungsbeteiligter;Verwendungszweck\n" + good,
       "konto.csv, Zeile 1, Spalte Betrag: die Spalte fehlt in der Kopfzeile"},
      {header + good + "02.12.2026;;Anna;Miete;1,2x\n",
       "konto.csv, Zeile 3, Spalte Betrag: der Betrag \"1,2x\" ist keine Zahl"},
      {header + "02.12.2026;;Anna;Miete;1,234\n",
       "konto.csv, Zeile 2, Spalte Betrag: der Betrag \"1,234\" ist keine Zahl"},
      {header + "02.12.2026;;Anna;Miete;12.34,00\n",
       "konto.csv, Zeile 2, Spalte Betrag: der Betrag \"12.34,00\" ist keine Zahl"},
      {header + "02.12.2026;;Anna;Miete;\n", "konto.csv, Zeile 2, Spalte Betrag: der Betrag fehlt"},
      {header + "02.12.2026;;Anna;Miete;-1.000.000.000.000.000,00\n",
       "konto.csv, Zeile 2, Spalte Betrag: der Betrag \"-1.000.000.000.000.000,00\" ist au\xC3\x9F" "erhalb des Bereichs, den eine Buchung fasst (-99.999.999,00 bis 99.999.999,00)"},
      // A message quotes a field on one line, cut as any text.
      {header + "02.12.2026;;Anna;Miete;\"1,2\n3\"\n",
       "konto.csv, Zeile 2, Spalte Betrag: der Betrag \"1,2 3\" ist keine Zahl"},
      {header + std::string(60, '1') + ";;Anna;Miete;1,00\n",
       "konto.csv, Zeile 2, Spalte Buchungstag: das Datum \"" + std::string(40, '1') + "...\" ist kein Datum"},
      {header + good + good + "31.02.2026;;Anna;Miete;1,00\n",
       "konto.csv, Zeile 4, Spalte Buchungstag: das Datum \"31.02.2026\" ist kein Datum"},
      {header + "01.12.26;;Anna;Miete;1,00\n",
       "konto.csv, Zeile 2, Spalte Buchungstag: das Datum \"01.12.26\" ist kein Datum"},
      {header + ";;Anna;Miete;1,00\n", "konto.csv, Zeile 2, Spalte Valutadatum: das Datum \"\" ist kein Datum"},
      {header + good + "01.12.2026;01.12.2026;\"Anna;Miete;1,00\n",
       "konto.csv, Zeile 3: ein Feld in Anf\xC3\xBChrungszeichen endet nicht"},
      {header + "01.12.2026;01.12.2026;Anna\n", "konto.csv, Zeile 2, Spalte Betrag: die Spalte fehlt in der Zeile"},
      {header + good + good + std::string(1000, ';') + "\n",
       "konto.csv, Zeile 4: die Zeile hat mehr als 1000 Felder; so viele Spalten hat kein Kontoauszug"},
      {"", "konto.csv: eine leere Datei; " + formats},
      {"\xEF\xBB\xBF \r\n\n", "konto.csv: eine leere Datei; " + formats},
      {"Kontoauszug\n01.12.2026;1,00\n", "konto.csv, Zeile 1: die Kopfzeile fehlt"},
      {"Konto 1\nUmsatz\n" + header + good + "Kontostand;1,00\n" + "02.12.2026;;Anna;Miete;x\n",
       "konto.csv, Zeile 6, Spalte Betrag: der Betrag \"x\" ist keine Zahl"},
      {"Buchungstag;Valutadatum;Name Zahlungsbeteiligter;Verwendungszweck;Betrag;Waehrung\n"
       "01.12.2026;01.12.2026;Anna;Miete;-1,00;EUR\n02.12.2026;;Shop;Kauf;-9,99;USD\n",
       "konto.csv, Zeile 3, Spalte Waehrung: der Betrag ist in USD; Talvero bucht nur Euro"},
  };
  for (const auto& [bytes, line] : cases) {
    try {
      readCsvStatement(bytes, "konto.csv", volksbank);
      // Reached only if nothing was thrown: a bad file that reads is a failure as well.
      ADD_FAILURE() << "read: " << bytes;
    } catch (const StatementError& error) {
      EXPECT_EQ(statementErrorLine(error), line);
    }
  }
  // Debit and credit beyond the reach together.
  try {
    // Each amount alone is within reach; credit less debit, -999.999.999.999.999,00 -
    // 999.999.999.999.999,00, is not. The message quotes both, credit first, and is cut after 40
    // characters like any other text.
    readCsvStatement("Tag;Soll;Haben\n01.12.2026;999.999.999.999.999,00;-999.999.999.999.999,00\n", "konto.csv",
                     readCsvRules("bookingDate = Tag\ndebit = Soll\ncredit = Haben\n", "eigene.rules"));
    ADD_FAILURE() << "read";
  } catch (const StatementError& error) {
    EXPECT_EQ(statementErrorLine(error),
              "konto.csv, Zeile 2: der Betrag \"-999.999.999.999.999,00 / 999.999.999.99...\" ist au\xC3\x9F" "erhalb des Bereichs, den eine Buchung fasst (-99.999.999,00 bis 99.999.999,00)");
  }
  // A column a rules file names is cut in a message as a text of the file is.
  const std::string longName(60, 'B');
  try {
    // The column is still matched by its full sixty letters; only the message shortens the name to
    // forty.
    readCsvStatement("Tag;" + longName + "\n01.12.2026;x\n", "konto.csv",
                     readCsvRules("bookingDate = Tag\namount = " + longName + "\n", "eigene.rules"));
    ADD_FAILURE() << "read";
  } catch (const StatementError& error) {
    EXPECT_EQ(statementErrorLine(error),
              "konto.csv, Zeile 2, Spalte " + std::string(40, 'B') + "...: der Betrag \"x\" ist keine Zahl");
  }

  const std::vector<std::pair<std::string, std::string>> rules = {
      {"separator = ;\nwaehrung = EUR\n", "eigene.rules, Zeile 2: unbekannter Schl\xC3\xBCssel \"waehrung\""},
      {"# Kopf\n\nBuchungstag\n", "eigene.rules, Zeile 3: \"Schl\xC3\xBCssel = Wert\" erwartet"},
      {"= Betrag\n", "eigene.rules, Zeile 1: der Schl\xC3\xBCssel fehlt"},
      {"separator = |\n", "eigene.rules, Zeile 1: der Wert \"|\" passt nicht zu separator"},
      {"separator = " + std::string(60, '|') + "\n",
       "eigene.rules, Zeile 1: der Wert \"" + std::string(40, '|') + "...\" passt nicht zu separator"},
      {"bookingDate = Tag\nencoding = latin9\n", "eigene.rules, Zeile 2: der Wert \"latin9\" passt nicht zu encoding"},
      {"bookingDate = Tag\ndebit = Soll\n", "eigene.rules: amount oder debit und credit fehlen"},
      {"amount = Betrag\n", "eigene.rules: bookingDate oder valueDate fehlt"},
      {"header = oben\n", "eigene.rules, Zeile 1: der Wert \"oben\" passt nicht zu header"},
      {"bookingDate = Tag\nheader = none\namount = 3\n", "eigene.rules, Zeile 1: ohne Kopfzeile ist \"Tag\" keine Spaltennummer"},
      {"bookingDate = 1\nbookingDate = Tag\nheader = none\namount = 3\n",
       "eigene.rules, Zeile 2: ohne Kopfzeile ist \"Tag\" keine Spaltennummer"},
      {"bookingDate = Tag\ndebit = S\ncredit = H\nsign = SH\n", "eigene.rules: sign braucht amount"},
      {"bookingDate = Tag\namount = Betrag\nstatus = Info\n", "eigene.rules: status und pending gehen nur zusammen"},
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

// A cut can fall within a quoted field, between the bytes of a letter or between CR and LF. What
// is read is not compared, since a shorter file may be a valid statement; only a StatementError is
// caught, so any other exception fails the test.
TEST(CsvStatement, EveryTruncationReadsOrRefuses) {
  const std::vector<std::pair<std::string, CsvProfile>> files = {
      {statementFixture("sparkasse.csv"), *findCsvProfile("sparkasse")},
      {statementFixture("volksbank.csv"), *findCsvProfile("volksbank")},
      {statementFixture("dkb.csv"), *findCsvProfile("dkb")},
      {ingSample, *findCsvProfile("ing")},
      {statementFixture("custom.csv"), readCsvRules(statementFixture("custom.rules"), "custom.rules")},
      {statementFixture("umsatzanzeige.csv"), *findCsvProfile("umsatzanzeige")},
      {statementFixture("dkb-komma.csv"), *findCsvProfile("dkb")},
      {statementFixture("comdirect.csv"), *findCsvProfile("comdirect")},
  };
  for (const auto& [bytes, profile] : files) {
    // Both ends are included: length 0 is the empty file and the last round is the whole one.
    for (size_t length = 0; length <= bytes.size(); ++length) {
      const std::string cut = bytes.substr(0, length);
      try {
        readCsvStatement(cut, "cut.csv", profile);
      } catch (const StatementError&) {
      }
      // Outside the try block on purpose of the rule it checks: detection answers with a profile
      // or a null pointer and must not throw, however little of the file is left.
      detectCsvProfile(cut);
    }
  }
  const std::string rules = statementFixture("custom.rules");
  // Rules files are cut in the same way, which leaves keys without a value, half-written words and
  // rules that lack a column they need.
  for (size_t length = 0; length <= rules.size(); ++length) {
    try {
      readCsvRules(rules.substr(0, length), "cut.rules");
    } catch (const StatementError&) {
    }
  }
}

}  // namespace
