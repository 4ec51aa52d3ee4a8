// talvero-import as a program: the statement files of the tests booked into an account, the
// account file holding exactly the expected records afterwards, a second and an overlapping
// import adding nothing twice; and each refusal (a wrong command line, the books' lock, damaged
// books, an account that does not exist, a file that is no statement) leaving the books byte
// for byte as they were.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "accounts/bookingfile.hpp"
#include "store/changeset.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/faultinjection.hpp"
#include "support/programrun.hpp"
#include "support/tempdir.hpp"

namespace {

// These paths come from macros that the build defines. The fixture path already ends in a slash,
// so tests append a bare file name to it.
const std::string Import = std::string(TALVERO_BIN_DIR) + "/talvero-import";
const std::string Check = std::string(TALVERO_BIN_DIR) + "/talvero-check";
const std::string Fixtures = std::string(TALVERO_FIXTURES) + "/statements/";

using Tree = std::map<std::string, std::vector<uint8_t>>;

// Two accounts; GIRO holds one booking of its own.
struct ImportBooks {
  // The account list becomes files in the books' data directory. Bare names such as "konto1.dat"
  // in the helpers mean the same files as dir.path + "daten/konto1.dat", so a test may write one
  // way and read the other.
  LaunchedInstallation books{{{"GIRO", "100.00", 100}, {"SPAR", "0.00", 0}}};
  // dir.path ends in a slash, and this cuts it off to give the directory argument for the
  // programs. The member must stay declared below books, since members are initialised in the
  // order of their declaration and this one reads books.
  std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  ImportBooks() { writeBookingFile("konto1.dat", "GIRO", "100.00", 100, {bookingOf("01.01.26", "ALT", -10)}, true); }
  // The file lands inside the books' own directory and is therefore part of every treeSnapshot of
  // root. Take the snapshot after this call, or the new file alone makes the comparison fail. The
  // returned path is the one handed to the program, so messages can be compared with it letter for
  // letter.
  std::string saved(const std::string& name, const std::string& text) const {
    writeFileBytes(books.dir.path + name, std::vector<uint8_t>(text.begin(), text.end()));
    return books.dir.path + name;
  }
  // Takes its arguments by value because it appends the books' directory as the last one. Pass
  // withDirectory = false where a trailing directory would change the meaning of the command line.
  Ran run(std::vector<std::string> arguments, bool withDirectory = true) const {
    if (withDirectory) arguments.push_back(root);
    return runProgram(Import, arguments);
  }
};

}  // namespace

// Each row breaks one rule of the command line. Exit code 2 stands for a wrong call, in contrast
// to code 1 in the tests below, where the call is well formed but the work is refused. In the last
// row the books' directory is the only argument besides the account, and it does not count as a
// statement file.
TEST(ImportProgram, AWrongCommandLineIsRefusedWithTheUsageLine) {
  ImportBooks books;
  const std::string file = books.saved("a.sta", ":20:X\n");
  const Tree before = treeSnapshot(books.root);
  const struct {
    std::vector<std::string> arguments;
    const char* why;
  } cases[] = {
      {{file}, "--account fehlt."},
      {{"--account", "x", file}, "--account nennt eine Kontonummer wie 1."},
      {{"--account", "0", file}, "--account 0 gibt es nicht: die Konten z\xC3\xA4hlen ab 1."},
      {{"--account", "1", "--format", "ofx", file}, "--format ist csv, camt oder mt940."},
      {{"--account", "1", "--from", "31.02.2026", file}, "--from nennt einen Tag wie 01.03.2026."},
      {{"--account", "1", "--from", "03.2026", file}, "--from nennt einen Tag wie 01.03.2026."},
      {{"--account", "1", "--profile", "sparkasse", "--rules", file, file}, "--profile oder --rules, nicht beide."},
      {{"--account", "1", "--format", "camt", "--rules", file, file}, "--profile und --rules gelten nur f\xC3\xBCr CSV."},
      {{"--account", "1", "--bogus", file}, "Unbekannte Angabe: --bogus"},
      {{"--account", "1"}, "Keine Datei genannt."},
  };
  for (const auto& c : cases) {
    const Ran ran = books.run(c.arguments);
    EXPECT_EQ(ran.code, 2) << c.why;
    // Only the first line of the error output is compared as a whole. The usage text follows it
    // and is merely searched for, so it can grow without touching the rows above.
    EXPECT_EQ(ran.err.substr(0, ran.err.find('\n')), c.why);
    EXPECT_NE(ran.err.find("Aufruf: talvero-import --account N"), std::string::npos) << ran.err;
    EXPECT_EQ(treeSnapshot(books.root), before) << c.why;
  }
  // "--account" has to be the very last word here. With the directory appended, the option would
  // take that path as its value and a different message would come.
  const Ran missing = books.run({file, "--account"}, false);
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.err.rfind("--account braucht einen Wert.\nAufruf: talvero-import", 0), 0u) << missing.err;
  const Ran help = runProgram(Import, {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Aufruf: talvero-import --account N", 0), 0u) << help.out;
}

// Both command lines are well formed, so the refusal can only come from looking at the books or at
// the file. The message is searched for rather than compared, because the second row gives just
// the name of the missing file.
TEST(ImportProgram, RefusalsChangeNothing) {
  ImportBooks books;
  const std::string file = books.saved("a.sta", ":20:X\n");
  const Tree before = treeSnapshot(books.root);
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--account", "3", file}, "Ein Konto 3 gibt es nicht (Konten: 1 bis 2).\n"},
      {{"--account", "1", books.books.dir.path + "fehlt.csv"}, "fehlt.csv"},
  };
  for (const auto& c : cases) {
    const Ran ran = books.run(c.arguments);
    EXPECT_EQ(ran.code, 1) << ran.err;
    EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(treeSnapshot(books.root), before) << c.message;
  }
}

TEST(ImportProgram, NothingIsBookedWhileTalveroRunsOrIntoDamagedBooks) {
  ImportBooks books;
  const std::string file = books.saved("a.sta", ":20:X\n");
  const Tree before = treeSnapshot(books.root);
  // The test process itself holds the lock while the import runs as a process of its own, which is
  // how a running tv looks to it. The assertion stops the test if the lock is not obtained, as the
  // run would then prove nothing.
  ASSERT_TRUE(lockBooks(books.books.dir.path + "daten", BooksAccess::Changing));
  Ran ran = books.run({"--account", "1", file});
  // The lock must go before the second half, or the run on the damaged file would be refused for
  // the lock and never reach the data check.
  unlockBooks();
  EXPECT_EQ(ran.code, 1);
  EXPECT_EQ(ran.err, "Ein anderes Programm arbeitet gerade mit diesen B\xC3\xBC" "chern (tv, ein Import, eine "
                     "Pr\xC3\xBC" "fung oder ein Export); bitte warten, bis es fertig ist, oder tv beenden.\n");
  EXPECT_EQ(treeSnapshot(books.root), before);

  // A booking file is a row of 81-byte records. Header and one booking make 162 bytes, so one byte
  // more gives 163, which is no whole number of records.
  std::vector<uint8_t> bytes = fileBytes("konto1.dat");
  bytes.push_back(0);
  writeFileBytes("konto1.dat", bytes);
  // The damage is the test's own doing, so the state to be kept is the damaged one and a new
  // snapshot is needed. The import must neither book into the file nor repair it.
  const Tree damaged = treeSnapshot(books.root);
  ran = books.run({"--account", "1", file});
  EXPECT_EQ(ran.code, 1);
  EXPECT_EQ(ran.err.rfind("Die Daten sind nicht in Ordnung, es wird nichts gebucht:\ndaten/konto1.dat", 0), 0u)
      << ran.err;
  EXPECT_EQ(treeSnapshot(books.root), damaged);
}

namespace {

// The account's bookings as "number date|payee|memo|amount|posted", trailing blanks gone; the
// header's count and balance value checked against them on the way.
std::vector<std::string> records(const std::string& path) {
  BookingFile file = openBookingFile(path);
  const BookingRecord header = readRecord(file, 0);
  // Record 0 is the header and its number is the count of bookings behind it. With five bookings
  // the file must be 6 * 81 = 486 bytes long, so a leftover or missing record shows up here.
  EXPECT_EQ(static_cast<long long>(fileBytes(path).size()), (header.number + 1LL) * 81) << "header count";
  std::vector<std::string> rows;
  // The header's memo holds the opening balance as text, while its amount holds the current
  // balance. The loop starts from the first and adds the posted bookings; the result must meet the
  // second.
  double balance = std::stod(header.memo);
  // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps round to 0, so the
  // result is the empty string and needs no case of its own.
  const auto trimmed = [](const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); };
  for (int k = 1; k <= header.number; ++k) {
    const BookingRecord b = readRecord(file, k);
    // The numbers must run from 1 without a gap in file order, also after an import has put a
    // booking between older ones.
    EXPECT_EQ(b.number, k);
    EXPECT_EQ(b.frequency, Once);
    // Whether a booking is posted depends on its date and the day the test runs. The expected flag
    // is therefore computed and not written down, and it stays out of the rows that the tests
    // compare.
    EXPECT_EQ(b.posted, postedFor(b.date, false)) << b.date;
    if (b.posted == 1) balance += b.amount;
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", b.amount);
    rows.push_back(b.date + "|" + trimmed(b.payee) + "|" + trimmed(b.memo) + "|" + amount);
  }
  // Both sides are sums of doubles that may have been added in another order, hence a tolerance
  // far below one cent instead of equality.
  EXPECT_NEAR(header.amount, balance, 1e-6) << "header balance value";
  closeFile(file);
  discardChanges();
  return rows;
}

}  // namespace

// Each fixture into an empty account of 1000.00 (the statements' opening balance): exactly
// these records, in date order; the data check clean; the same file again adds nothing.
TEST(ImportProgram, TheStatementsOfTheBanksAreBookedOnce) {
  ImportBooks books;
  const std::string account = books.books.dir.path + "daten/konto2.dat";
  // The last entry of the MT940 file lies after today until the year's end: not yet posted.
  const bool interestPosted = postedFor("31.12.26", false) == 1;
  // lines holds what the program prints after the file's name, one entry for each statement in the
  // file: two for the MT940 file, one for the others. Balances start from 1000.00, so camt053.xml
  // gives 1000 + 2500 - 45.90 - 12.50 + 0.99 - 800 = 2642.59. The CSV rows expect only a final
  // balance, with no closing balance to compare it with.
  const struct {
    const char* fixture;
    std::vector<std::string> lines;
    std::vector<std::string> records;
  } cases[] = {
      {"camt053.xml",
       {": 5 Eintr\xC3\xA4ge gelesen, 5 gebucht, 0 schon da; Saldo am 30.11.2026: 2.642,59; stimmt mit dem Schlusssaldo 2.642,59 "
        "des Auszugs \xC3\xBC" "berein"},
       {"02.11.26|MUSTER GMBH|GEHALT NOVEMBER 2026|2500.00",
        "03.11.26|B\x8E" "CKEREI S\x9A\xE1|BR\x99TCHEN UND KAFFEE 2 EUR R|-45.90",
        "05.11.26|STADTWERKE MUSTERSTADT|ABSCHLAG STROM|-12.50", "10.11.26|ZINSEN|ZINSEN|0.99",
        "30.11.26|HAUSVERWALTUNG WEI\xE1|MIETE DEZEMBER|-800.00"}},
      {"mt940.sta",
       {" (Auszug 1): 3 Eintr\xC3\xA4ge gelesen, 3 gebucht, 0 schon da; Saldo am 05.12.2026: 3.441,60; stimmt mit dem "
        "Schlusssaldo 3.441,60 des Auszugs \xC3\xBC" "berein",
        std::string(" (Auszug 2): 2 Eintr\xC3\xA4ge gelesen, 2 gebucht, 0 schon da; Saldo am 02.01.2027: ") +
            (interestPosted ? "2.642,59; stimmt mit dem Schlusssaldo 2.642,59 des Auszugs \xC3\xBC" "berein"
                            : "2.641,60; weicht vom Schlusssaldo 2.642,59 des Auszugs um 0,99 ab")},
       {"01.12.26|MUSTER GMBH|GEHALT DEZEMBER 2026|2500.00",
        "02.12.26|B\x8E" "CKEREI S\x9A\xE1|BR\x99TCHEN UND KAFFEE F\x9AR 2 E|-45.90",
        "05.12.26|STADTWERKE MUSTERSTADT|R\x9A" "CKBUCHUNG ABSCHLAG|-12.50",
        "10.12.26|MIETE DEZEMBER|MIETE DEZEMBER HAUSVERWALTU|-800.00", "31.12.26|ZINSEN 2026|ZINSEN 2026|0.99"}},
      {"sparkasse.csv",
       {": 4 Eintr\xC3\xA4ge gelesen, 4 gebucht, 0 schon da; Endsaldo: 3.298,27"},
       {"02.12.26|M\x9aLLER B\x8E" "CKEREI|BR\x99TCHEN UND KAFFEE|-12.40",
        "05.12.26|STADTWERKE GRO\xE1STADT|ABSCHLAG STROM DEZEMBER 85,|-85.00",
        "15.12.26|ARBEITGEBER GMBH|GEHALT DEZEMBER|2345.67", "20.12.26|WEI\xE1, J\x9ARGEN|GESCHENK \"NIKOLAUS\"; DANKE|50.00"}},
      {"volksbank.csv",
       {": 3 Eintr\xC3\xA4ge gelesen, 3 gebucht, 0 schon da; Endsaldo: 491,10"},
       {"01.12.26|HAUSVERWALTUNG SCH\x99NE WOHNU|MIETE DEZEMBER|-750.00", "03.12.26|CAF\x90 S\x9A\xE1|KUCHEN F\x9AR OMA|-8.90",
        "11.12.26|FAMILIENKASSE|KINDERGELD 12/2026|250.00"}},
      {"dkb.csv",
       {": 3 Eintr\xC3\xA4ge gelesen, 3 gebucht, 0 schon da; Endsaldo: -208,50"},
       {"18.12.26|BUCHHANDLUNG SEITENWEISE|ROMANE|-23.50", "19.12.26|SPORTVEREIN \x99LBACH E.V.|MITGLIEDSBEITRAG 2027|-1200.00",
        "21.12.26|MAX MUSTERMANN|R\x9A" "CKZAHLUNG PIZZA|15.00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    // Each fixture starts again from an account without bookings. Otherwise entries of the fixture
    // before would change the balances, or count as already there.
    writeBookingFile("konto2.dat", "SPAR", "1000.00", 1000, {}, true);
    const std::string file = Fixtures + c.fixture;
    Ran ran = books.run({"--account", "2", file});
    EXPECT_EQ(ran.code, 0) << ran.err;
    std::string expected;
    for (const std::string& line : c.lines) expected += file + line + "\n";
    EXPECT_EQ(ran.out, expected);
    EXPECT_EQ(records(account), c.records);
    const Ran check = runProgram(Check, {books.root});
    EXPECT_EQ(check.code, 0) << check.out << check.err;

    // Kept as raw bytes, because the second import must leave the file identical, header included,
    // and not merely equal in the fields that records() shows.
    const std::vector<uint8_t> imported = fileBytes(account);
    ran = books.run({"--account", "2", file});
    EXPECT_EQ(ran.code, 0) << ran.err;
    // The count of known entries is that of one statement. For the MT940 file 5 / 2 is 2 in
    // integer division, which matches the line of its second statement with two entries; for
    // camt053.xml it is 5 / 1 = 5. The leading blank keeps a number such as "10 gebucht" from
    // matching.
    EXPECT_NE(ran.out.find(" 0 gebucht, " + std::to_string(c.records.size() / c.lines.size())), std::string::npos)
        << ran.out;
    // Each statement's closing balance is compared on its own day: again it agrees.
    if (expected.find("weicht") == std::string::npos) {
      // Checked only if the first run found no difference. Before 31.12.26 the MT940 file's last
      // entry is not posted, and its second statement then differs by 0,99 on both runs.
      EXPECT_EQ(ran.out.find("weicht"), std::string::npos) << ran.out;
    }
    EXPECT_EQ(fileBytes(account), imported);
  }
}

// An overlapping statement adds only its new days, whatever its format; the dry run before it
// says which entries those are and changes nothing.
TEST(ImportProgram, AnOverlappingStatementAddsOnlyItsNewDays) {
  ImportBooks books;
  const std::string account = books.books.dir.path + "daten/konto2.dat";
  writeBookingFile("konto2.dat", "SPAR", "1000.00", 1000, {}, true);
  // Puts five entries into the account as the known part of the overlap. Everything after builds
  // on them, so a failure ends the test here.
  ASSERT_EQ(books.run({"--account", "2", Fixtures + "mt940.sta"}).code, 0);
  const std::vector<std::string> before = records(account);
  // The same bank account as a CSV export of another layout. Its first entry repeats the salary of
  // 01.12.26 from the MT940 file, with the text in other letter case, and its second, of 12.12.26,
  // is new.
  const std::string overlapping = books.saved("dezember.csv",
      "\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";\"Verwendungszweck\";\"Glaeubiger ID\";"
      "\"Mandatsreferenz\";\"Kundenreferenz (End-to-End)\";\"Sammlerreferenz\";\"Lastschrift Ursprungsbetrag\";"
      "\"Auslagenersatz Ruecklastschrift\";\"Beguenstigter/Zahlungspflichtiger\";\"Kontonummer/IBAN\";\"BIC (SWIFT-Code)\";"
      "\"Betrag\";\"Waehrung\";\"Info\"\n"
      "\"DE02120300000000202051\";\"01.12.26\";\"01.12.26\";\"GUTSCHRIFT\";\"Gehalt Dezember 2026\";\"\";\"\";\"\";\"\";\"\";"
      "\"\";\"Muster GmbH\";\"DE02100500000054540402\";\"BELADEBEXXX\";\"2.500,00\";\"EUR\";\"Umsatz gebucht\"\n"
      "\"DE02120300000000202051\";\"12.12.26\";\"12.12.26\";\"KARTENZAHLUNG\";\"Wochenmarkt\";\"\";\"\";\"\";\"\";\"\";"
      "\"\";\"Obst Stra\xC3\x9F" "e\";\"DE02100500000054540402\";\"BELADEBEXXX\";\"-7,20\";\"EUR\";\"Umsatz gebucht\"\n");
  // Taken after the first import and after the CSV is saved, so that the dry run alone could cause
  // a difference.
  const Tree unchanged = treeSnapshot(books.root);
  Ran ran = books.run({"--account", "2", "--dry-run", overlapping});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(treeSnapshot(books.root), unchanged);
  EXPECT_EQ(ran.out,
            overlapping + ", Zeile 2: 01.12.26 | MUSTER GMBH | GEHALT DEZEMBER 2026 | 2.500,00 | schon da\n" +
                overlapping + ", Zeile 3: 12.12.26 | OBST STRA\xC3\x9F" "E | WOCHENMARKT | -7,20 | neu\n" + overlapping +
                ": 2 Eintr\xC3\xA4ge gelesen, 1 neu, 1 schon da; Endsaldo danach: " +
                (postedFor("31.12.26", false) ? "2.635,39" : "2.634,40") + "\nProbelauf: es wurde nichts gebucht.\n");

  ran = books.run({"--account", "2", overlapping});
  EXPECT_EQ(ran.code, 0) << ran.err;
  std::vector<std::string> expected = before;
  // Records are kept in date order: the four bookings up to 10.12.26 stay in front and the one of
  // 31.12.26 moves behind. The record holds one byte for the sharp s, where the program's output
  // has two in UTF-8. The literal is split before "E" because a hex escape would take that letter
  // as a further digit.
  expected.insert(expected.begin() + 4, "12.12.26|OBST STRA\xE1" "E|WOCHENMARKT|-7.20");
  EXPECT_EQ(records(account), expected);
  EXPECT_EQ(runProgram(Check, {books.root}).code, 0);
}

// A file that is no statement, cut short, with an amount that is no number or a date that is
// no date: its message names the file, exit code 1, the books as they were.
TEST(ImportProgram, BadStatementsChangeNothing) {
  ImportBooks books;
  const std::string formats =
      "Talvero liest Kontoausz\xC3\xBCge als CSV der bekannten Banken, als camt.053 (und camt.052) und als MT940";
  const std::vector<uint8_t> camt = fileBytes(Fixtures + "camt053.xml");
  // A small but complete statement from which the broken ones are made. Its entry, the ":61:"
  // field, is the fifth line, which is why the expected messages name "Zeile 5"; a line added
  // above it would shift them.
  const std::string mt940 =
      ":20:STARTUMS\n:25:12030000/0000202051\n:28C:00001/001\n:60F:C261130EUR1000,00\n"
      ":61:2612011201CR2500,00NTRFNONREF\n:86:Gehalt\n:62F:C261201EUR3500,00\n-\n";
  // Works on a copy, so each row breaks only one thing, and changes the first place where the text
  // occurs. If the text is not there, find gives npos and replace throws, so a mistyped row cannot
  // pass as an unbroken statement.
  const auto replaced = [&mt940](const std::string& from, const std::string& to) {
    std::string text = mt940;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // extra holds options for the rows that name a format, so an empty file is tried both with a
  // given format and with a detected one. message is all that follows the file's name on the error
  // output, compared in full; an amount is expected there as the file spells it.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> extra;
    std::string message;
  } cases[] = {
      {"brief.txt", "Liebe Oma,\nvielen Dank!\n", {},
       ": die Spalten passen zu keinem bekannten Profil; bitte mit --profile oder --rules angeben\n"},
      {"halb.xml", std::string(camt.begin(), camt.begin() + static_cast<long>(camt.size() / 2)), {},
       ": das XML ist unvollst\xC3\xA4ndig\n"},
      {"betrag.sta", replaced("CR2500,00", "CR25x0,00"), {}, ", Zeile 5: der Betrag \"25x0,00\" ist keine Zahl\n"},
      {"datum.sta", replaced(":61:261201", ":61:261301"), {}, ", Zeile 5: das Datum \"261301\" ist kein Datum\n"},
      // An amount as the file writes it, where it is beyond what a booking holds.
      {"gross.sta", replaced("CR2500,00", "DR999999999999999,04"), {},
       ", Zeile 5: der Betrag \"999999999999999,04\" ist au\xC3\x9F" "erhalb des Bereichs, den eine Buchung fasst "
       "(-99.999.999,00 bis 99.999.999,00)\n"},
      {"gross.csv", "Buchungstag;Valutadatum;Name Zahlungsbeteiligter;Verwendungszweck;Betrag\n01.12.2026;;A;B;-123.456.789,00\n",
       {}, ", Zeile 2: der Betrag \"-123.456.789,00\" ist au\xC3\x9F" "erhalb des Bereichs, den eine Buchung fasst "
       "(-99.999.999,00 bis 99.999.999,00)\n"},
      {"leer.sta", "", {"--format", "mt940"}, ": eine leere Datei; " + formats + "\n"},
      {"leer.csv", "", {}, ": eine leere Datei; " + formats + "\n"},
      {"leer.xml", "\n", {"--format", "camt"}, ": eine leere Datei; " + formats + "\n"},
      {"ohne.xml", "<?xml version=\"1.0\"?>\n<Kontoauszug><Buchung/></Kontoauszug>\n", {},
       ": XML ohne camt.053-Namensraum; " + formats + "\n"},
      {"camt054.xml", "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.08\"/>\n", {},
       ": eine ISO-20022-Nachricht camt.054.001.08, kein Kontoauszug camt.053; " + formats + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = books.saved(c.name, c.bytes);
    // Taken anew in each round, since the files saved for earlier rows stay in the directory and
    // the one just saved is part of the tree as well.
    const Tree before = treeSnapshot(books.root);
    std::vector<std::string> arguments{"--account", "1"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    arguments.push_back(file);
    const Ran ran = books.run(arguments);
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.err, file + c.message);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(treeSnapshot(books.root), before);
  }
}

// A layout of its own by a rules file, a built-in one by name, and entries before --from left out.
TEST(ImportProgram, RulesFileProfileAndLowerBound) {
  ImportBooks books;
  const std::string account = books.books.dir.path + "daten/konto2.dat";
  const std::string custom = Fixtures + "custom.csv";
  // SPAR opens at 0.00 here. The entry before the bound still counts among the four read, but is
  // neither booked nor part of the balance: -1100.00 + 40.00 - 2.50 = -1062.50.
  Ran ran = books.run({"--account", "2", "--rules", Fixtures + "custom.rules", "--from", "05.12.2026", custom});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, custom + ": 4 Eintr\xC3\xA4ge gelesen, 1 vor dem 05.12.2026 ausgelassen, 3 gebucht, 0 schon da; "
                              "Endsaldo: -1.062,50\n");
  EXPECT_EQ(records(account), (std::vector<std::string>{"07.12.26|LANDLORD LTD|RENT DECEMBER|-1100.00",
                                                        "12.12.26|JANE DOE|REFUND \"CONCERT\"|40.00",
                                                        "22.12.26|BANK|FEE|-2.50"}));
  ran = books.run({"--account", "2", "--profile", "sparkasse", Fixtures + "sparkasse.csv"});
  EXPECT_EQ(ran.code, 0) << ran.err;
  // The three records from above plus the four of sparkasse.csv; naming the profile leads to the
  // same number of entries as detecting it.
  EXPECT_EQ(records(account).size(), 7u);
  ran = books.run({"--account", "2", "--profile", "gibtsnicht", custom});
  // An unknown profile counts as a wrong command line, hence code 2, though the file itself could
  // be read.
  EXPECT_EQ(ran.code, 2);
  EXPECT_NE(ran.err.find("Ein Profil gibtsnicht gibt es nicht (Profile: sparkasse, "), std::string::npos) << ran.err;
}

// A CAMT file of two accounts is booked only for the account --iban chooses.
TEST(ImportProgram, TheIbanChoosesAmongTheAccountsOfACamtFile) {
  ImportBooks books;
  const std::string file = Fixtures + "camt053-two-accounts.xml";
  const Tree before = treeSnapshot(books.root);
  // Without --iban the program does not pick an account by itself: it refuses the whole file and
  // books from neither.
  Ran ran = books.run({"--account", "2", file});
  EXPECT_EQ(ran.code, 1);
  EXPECT_EQ(ran.err.rfind(file, 0), 0u) << ran.err;
  EXPECT_EQ(treeSnapshot(books.root), before);
  ran = books.run({"--account", "2", "--iban", "DE02100500000054540402", file});
  EXPECT_EQ(ran.code, 0) << ran.err;
  const std::vector<std::string> booked = records(books.books.dir.path + "daten/konto2.dat");
  // Stops before booked[0] is read, which would be undefined on an empty list.
  ASSERT_FALSE(booked.empty());
  EXPECT_EQ(booked[0], "25.11.26|OMA M\x9aLLER|SPAREN|100.00");
}

// A statement or rules file must be a regular file of at most 64 MiB: a FIFO, a device, a
// directory behind a link or a file too large is refused at once, before the books are locked
// (so even while Talvero runs the answer is about the file), and nothing changes.
TEST(ImportProgram, OnlyARegularFileOfAtMost64MiBIsRead) {
  ImportBooks books;
  const ScratchDir files;  // beside the books, so that their snapshot reads none of these
  const std::string dir = files.path;
  const std::string statement = Fixtures + "sparkasse.csv";
  // Nothing ever opens this FIFO for writing, so a plain open for reading would wait for ever. The
  // second link checks that the kind of file is judged at the link's target.
  ASSERT_EQ(::mkfifo((dir + "pipe").c_str(), 0600), 0);
  ASSERT_EQ(::symlink((dir + "pipe").c_str(), (dir + "zur-pipe").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir + "null").c_str()), 0);
  ASSERT_EQ(::symlink(dir.c_str(), (dir + "ordner").c_str()), 0);
  writeFileBytes(dir + "gross.csv", {});
  // One byte over the limit, 67108865 bytes. truncate lengthens the file without writing its
  // contents, so the test stays quick, but it does not create a file, hence the empty one before
  // it.
  ASSERT_EQ(::truncate((dir + "gross.csv").c_str(), 64L * 1024 * 1024 + 1), 0);
  const Tree before = treeSnapshot(books.root);
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{dir + "pipe"}, dir + "pipe: ist keine gew\xC3\xB6hnliche Datei, sondern eine Pipe (FIFO)\n"},
      {{dir + "zur-pipe"}, dir + "zur-pipe: ist keine gew\xC3\xB6hnliche Datei, sondern eine Pipe (FIFO)\n"},
      {{statement, dir + "null"}, dir + "null: ist keine gew\xC3\xB6hnliche Datei, sondern ein Ger\xC3\xA4t oder Socket\n"},
      {{"--rules", dir + "pipe", statement}, dir + "pipe: ist keine gew\xC3\xB6hnliche Datei, sondern eine Pipe (FIFO)\n"},
      {{dir + "gross.csv"}, dir + "gross.csv: ist gr\xC3\xB6\xC3\x9F" "er als 64 MiB; so gro\xC3\x9F ist kein Kontoauszug\n"},
      {{dir + "ordner/gross.csv", books.root}, dir + "ordner/gross.csv: ist gr\xC3\xB6\xC3\x9F" "er als 64 MiB; so gro\xC3\x9F ist kein Kontoauszug\n"},
  };
  ASSERT_TRUE(lockBooks(dir + "daten", BooksAccess::Changing));
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"--account", "1"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // The time limit turns a hang into a failure: a program that opened the FIFO would wait for a
    // writer, and one that read /dev/zero would never reach an end.
    const Ran ran = runProgramWithin(60, Import, arguments);
    EXPECT_EQ(ran.code, 1) << c.message;
    EXPECT_EQ(ran.err, c.message);
    EXPECT_EQ(treeSnapshot(books.root), before);
  }
  unlockBooks();
}

// One file named three times in one call books its entries once, and a window of 0 days takes
// a booking typed a day earlier for another payment.
TEST(ImportProgram, AFileNamedThreeTimesAndTheWindow) {
  ImportBooks books;
  const std::string account = books.books.dir.path + "daten/konto2.dat";
  // The same payment as the entry of 02.12.26 in sparkasse.csv, with amount and payee equal but
  // dated one day earlier, as if typed by hand.
  writeBookingFile("konto2.dat", "SPAR", "1000.00", 1000, {bookingOf("01.12.26", "M\x9aLLER", -12.4)}, true);
  const std::string file = Fixtures + "sparkasse.csv";
  Ran ran = books.run({"--account", "2", "--window", "0", file, file, file});
  EXPECT_EQ(ran.code, 0) << ran.err;
  // With a window of 0 the typed booking does not match, so all four entries are added: 1 + 4 = 5.
  // The second and third naming add nothing, or there would be 13.
  EXPECT_EQ(records(account).size(), 5u);
  EXPECT_EQ(ran.out.find("schon da:"), std::string::npos) << ran.out;
  writeBookingFile("konto2.dat", "SPAR", "1000.00", 1000, {bookingOf("01.12.26", "M\x9aLLER", -12.4)}, true);
  ran = books.run({"--account", "2", file, file, file});
  EXPECT_EQ(ran.code, 0) << ran.err;
  // With the default window the typed booking stands for the bank's entry, so only three are
  // added: 1 + 3 = 4. The output then names the booking that was matched, so that the user can
  // judge the match.
  EXPECT_EQ(records(account).size(), 4u);
  EXPECT_NE(ran.out.find("BR\xC3\x96TCHEN UND KAFFEE | -12,40 | schon da: 01.12.26 M\xC3\x9CLLER -12,40\n"), std::string::npos)
      << ran.out;
  // A window must be a number that is neither negative nor as large as 100; an empty value is
  // refused too and not taken for the default.
  for (const char* wrong : {"x", "100", "-1", ""}) {
    ran = books.run({"--account", "2", "--window", wrong, file});
    EXPECT_EQ(ran.code, 2) << wrong;
  }
}

// The account report of online banking (camt.052), found without --format: a batch booked as
// its transactions, the entry the bank has only noted left out and counted; an entry in
// dollars refuses the file; an MT940 file of two accounts needs --iban.
TEST(ImportProgram, AccountReportsForeignMoneyAndTwoAccounts) {
  ImportBooks books;
  const std::string account = books.books.dir.path + "daten/konto2.dat";
  writeBookingFile("konto2.dat", "SPAR", "1000.00", 1000, {}, true);
  const std::string report = Fixtures + "camt052.xml";
  Ran ran = books.run({"--account", "2", report});
  EXPECT_EQ(ran.code, 0) << ran.err;
  // Three entries read are two booked and one only noted. The noted one stays out of the balance
  // as well: 1000.00 - 42.00 - 13.20 = 944.80.
  EXPECT_EQ(ran.out, report + ": 3 Eintr\xC3\xA4ge gelesen, 2 gebucht, 0 schon da, 1 vorgemerkt; Endsaldo: 944,80\n");
  EXPECT_EQ(records(account), (std::vector<std::string>{"14.12.26|TURNVEREIN MUSTERSTADT|BEITRAG 2027|-42.00",
                                                        "14.12.26|ZEITUNGSVERLAG|SAMMEL-LS|-13.20"}));

  const std::vector<uint8_t> bytes = fileBytes(Fixtures + "camt053.xml");
  std::string dollars(bytes.begin(), bytes.end());
  // Searching from the first entry on leaves the currency of the balances before it alone, so it
  // is an entry that is in dollars. The 9 is the length of the replaced attribute.
  const size_t first = dollars.find("<Ntry>");
  dollars.replace(dollars.find("Ccy=\"EUR\"", first), 9, "Ccy=\"USD\"");
  const std::string usd = books.saved("usd.xml", dollars);
  const std::string mt940 = books.saved(
      "zwei.sta",
      ":20:A\n:25:12030000/0000202051\n:28C:1/1\n:60F:C261130EUR0,00\n:61:2612011201C5,00NTRFNONREF\n:86:Zins\n"
      ":62F:C261201EUR5,00\n-\n:20:B\n:25:10050000/0054540402\n:28C:1/1\n:60F:C261130EUR0,00\n"
      ":61:2612021202D7,00NTRFNONREF\n:86:Kaffee\n:62F:D261202EUR7,00\n-\n");
  const Tree before = treeSnapshot(books.root);
  // The order matters: ran keeps the result of the last round, and the check after the loop looks
  // in it for the account number that only the MT940 file contains.
  for (const std::string& file : {usd, mt940}) {
    ran = books.run({"--account", "2", file});
    EXPECT_EQ(ran.code, 1) << ran.out;
    // After the file's name a message goes on with a comma when it names a place in the file, or
    // with a colon when it is about the file as a whole; either will do here.
    EXPECT_EQ(ran.err.rfind(file + ", ", 0) == 0 || ran.err.rfind(file + ": ", 0) == 0, true) << ran.err;
    EXPECT_EQ(treeSnapshot(books.root), before);
  }
  EXPECT_NE(ran.err.find("10050000/0054540402"), std::string::npos) << ran.err;
  // The IBAN may be typed in groups with blanks. An MT940 file names its account by bank code and
  // account number, and these are the digits behind the IBAN's first four characters: 10050000 and
  // 0054540402.
  ran = books.run({"--account", "2", "--iban", "DE02 1005 0000 0054 5404 02", mt940});
  EXPECT_EQ(ran.code, 0) << ran.err;
  // The balance is taken on the statement's closing day, so the two bookings of 14.12.26 do not
  // count: 1000.00 - 7.00 = 993.00. The statement itself started from 0,00 and closes at -7,00,
  // hence the difference of 1.000,00.
  EXPECT_EQ(ran.out, mt940 + ": 1 Eintrag gelesen, 1 gebucht, 0 schon da; Saldo am 02.12.2026: 993,00; weicht vom "
                             "Schlusssaldo -7,00 des Auszugs um 1.000,00 ab\n");
}

// Texts of a statement and the names of its files reach the terminal only as printable text:
// an escape sequence in a purpose, in an amount the reader refuses, in a CAMT character
// reference or in a file's name never retitles or clears the terminal.
TEST(ImportProgram, NoTextFromOutsideReachesTheTerminalRaw) {
  ImportBooks books;
  // The first sequence sets the window title and ends with the bell character; the second clears
  // the screen.
  const std::string osc = "\x1B]0;PWNED\x07";
  const std::string clear = "\x1B[2J";
  const std::string mt940 = ":20:X\n:25:12030000/0000202051\n:28C:1/1\n:60F:C261130EUR0,00\n"
                            ":61:2612011201C5,00NTRFNONREF\n:86:Zins" + osc + clear + "\n:62F:C261201EUR5,00\n-\n";
  std::string badAmount = mt940;
  badAmount.replace(badAmount.find("C5,00"), 5, "C5" + osc + ",00");
  const std::vector<uint8_t> camt = fileBytes(Fixtures + "camt053.xml");
  std::string camtText(camt.begin(), camt.end());
  const std::string references = "&#27;[2J&#27;]0;X&#7;";
  // The references go in front of each closing tag. The step then passes both the inserted text
  // and the tag's 8 characters; without it the next search would find the same tag again and the
  // loop would not end.
  for (size_t at = 0; (at = camtText.find("</Ustrd>", at)) != std::string::npos; at += references.size() + 8)
    camtText.insert(at, references);
  std::string badCurrency = camtText;
  badCurrency.replace(badCurrency.find("Ccy=\"EUR\""), 9, "Ccy=\"E&#27;[2JR\"");
  const struct {
    std::string name;
    std::string bytes;
  } cases[] = {
      {"zins.sta", mt940},
      {"betrag.sta", badAmount},
      {"camt.xml", camtText},
      {"waehrung.xml", badCurrency},
      {"name" + clear + osc + ".sta", mt940},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = books.saved(c.name, c.bytes);
    // The dry run comes first because it leaves the books alone, so the real import after it meets
    // the same state, and both ways of printing are checked.
    for (const bool dryRun : {true, false}) {
      std::vector<std::string> arguments{"--account", "1"};
      if (dryRun) arguments.push_back("--dry-run");
      arguments.push_back(file);
      const Ran ran = books.run(arguments);
      // Without any output the loop below would have no byte to look at and would pass for
      // nothing.
      EXPECT_FALSE(ran.out.empty() && ran.err.empty());
      for (const std::string* text : {&ran.out, &ran.err})
        for (const char ch : *text) {
          // char may be signed, and then the bytes of an umlaut in UTF-8 would be negative and
          // fail the comparison with 0x20. Of the control characters only the newline is let
          // through.
          const auto byte = static_cast<unsigned char>(ch);
          EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F)) << "byte " << int(byte) << " in " << *text;
        }
      // Both bytes of this character's UTF-8 form are above 0x7F, so the loop over single bytes
      // does not notice it.
      EXPECT_EQ(ran.out.find("\xC2\x9B"), std::string::npos);  // nor the one-byte CSI of C1
    }
    discardChanges();
  }
}

// The summary is written before anything is booked: with standard output a full disk
// (/dev/full) the import books nothing and says so, with exit code 1 as for every refusal.
TEST(ImportProgram, ASummaryThatCannotBeWrittenBooksNothing) {
  ImportBooks books;
  const std::string file = books.saved("zins.sta", ":20:X\n:25:12030000/0000202051\n:28C:1/1\n:60F:C261130EUR0,00\n"
                                                   ":61:2612011201C5,00NTRFNONREF\n:86:Zins\n:62F:C261201EUR5,00\n-\n");
  // This file lies inside the books' directory. It is created after the snapshot and removed
  // before the comparison, and both steps are needed for the trees to be equal.
  const std::string errors = books.books.dir.path + "import.err";
  const Tree before = treeSnapshot(books.root);
  const int code = runInChildWithin(60, [&] {
    // /dev/full can be opened like any file, but each write to it fails as on a full disk. That
    // makes the failure certain without filling one.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // dup2 leaves close-on-exec off on the new descriptors, so output and errors survive the exec
    // while the two originals are closed by it. The codes 90 and 91 are none that the import uses
    // in these tests, so a failed setup is not mistaken for a refusal.
    if (full < 0 || err < 0 || ::dup2(full, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) return 90;
    const char* arguments[] = {Import.c_str(), "--account", "1", file.c_str(), books.root.c_str(), nullptr};
    ::execv(Import.c_str(), const_cast<char* const*>(arguments));
    return 91;
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(fileText(errors), "Die Zusammenfassung lie\xC3\x9F sich nicht ausgeben; es wurde nichts gebucht.\n");
  ::unlink(errors.c_str());
  EXPECT_EQ(treeSnapshot(books.root), before);
  // Where it can be read, the same import books.
  EXPECT_EQ(books.run({"--account", "1", file}).code, 0);
  // Shows that the file was fit for booking, so the refusal above was due to the output alone.
  EXPECT_NE(treeSnapshot(books.root), before);
}
