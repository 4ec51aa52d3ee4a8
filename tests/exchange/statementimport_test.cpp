// Booking statements into an account: texts as the editor stores them, entries already there
// left out as a multiset, the new ones inserted by date, the header's count and balance, the
// posted flag, the lower date bound, the dry run; and the import under failing calls and kills,
// which leave the books as before or as after the whole import.
#include "exchange/statementimport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "accounts/bookinglimit.hpp"
#include "exchange/entrybooking.hpp"
#include "platform/today.hpp"
#include "store/changeset.hpp"
#include "store/recordfile.hpp"
#include "support/books.hpp"
#include "support/faultinjection.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

using Tree = std::map<std::string, std::vector<uint8_t>>;

// The day doubles as the line number in the entry's place: an entry of the 5th is reported as
// "Zeile 5", and two entries of one day share a place. The amount's text as a file would write it
// is left unset; tests that need it assign it afterwards.
StatementEntry entry(int day, int month, int year, int64_t cents, const std::string& payee,
                     const std::string& purpose = "") {
  return {{day, month, year}, cents, payee, purpose, "Zeile " + std::to_string(day), false};
}

// An installation with two accounts whose first account is then filled with bookings, and a clock
// held at 23.12.2026 for as long as the object lives. The root is derived from the installation's
// path, so it must stay declared after it.
struct ImportBooks {
  LaunchedInstallation books{{{"GIRO", "100.00", 100}, {"SPAR", "5.00", 5}}};
  // The path ends in a slash, as the uses with "daten/" show; the import is given the root without
  // it.
  std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  ImportBooks() {
    fixClockDate({23, 12, 2026});
    // These bookings make the balance the tests below start from: 100 - 3 - 500 + 2000 = 1597.
    writeBookingFile("konto1.dat", "GIRO", "100.00", 100,
                     {bookingOf("01.12.26", "KAFFEE", -3), bookingOf("10.12.26", "MIETE", -500),
                      bookingOf("20.12.26", "LOHN", 2000)},
                     true);
  }
  // Releasing in the destructor also covers a test that leaves early through a failed ASSERT,
  // which would otherwise hand its fixed date to the next test.
  ~ImportBooks() { releaseClockDate(); }
  // A run that books new entries, a series' next occurrence and a planned booking: the
  // account file and the plan change together, the archive is read.
  std::vector<Statement> changingEveryFile() {
    // The five entries each have their part: the coffee of 1.12. is already there, Strom and the
    // refund are new, the heating oil of 2.12. meets the planned booking of 1.12., and the rent of
    // 11.12. is the occurrence after 10.11. If an amount or date here changes, the run may no
    // longer touch both files.
    writeBookingFile("konto1.dat", "GIRO", "100.00", 100,
                     {bookingOf("01.12.26", "KAFFEE", -3), bookingOf("10.11.26", "MIETE", -500, Monthly)}, true);
    // The plan starts from the account's balance, 100 - 3 - 500 = -403, and its own booking brings
    // it to -1003.
    writeBookingFile("vorl1.dat", "GIRO", "    -403.00", -1003, {bookingOf("1.12.26", "HEIZ\x99L", -600)}, false);
    // The archived amount of -5 equals none of the entries, so the archive takes part in the
    // search without claiming one.
    writeBookingFile("ablage1.dat", "GIRO", "       0.00", -5, {bookingOf("01.11.26", "KAFFEE", -5)}, false);
    return {Statement{"konto.csv",
                      {entry(1, 12, 2026, -300, "Kaffee"), entry(5, 12, 2026, -4200, "Strom"),
                       entry(2, 12, 2026, -60000, "Heiz\xC3\xB6l"), entry(11, 12, 2026, -50000, "Hausverwaltung"),
                       entry(22, 12, 2026, 1500, "R\xC3\xBC" "ckzahlung")},
                      {},
                      {}}};
  }
  // Imports the given statements through a reader that simply returns them. By default the request
  // means account 1, no lower date bound and a real run.
  int run(const std::vector<Statement>& statements, std::string& report, std::string& message,
          ImportRequest request = {1, 0, false}) {
    const int code = importStatements(root, request, [&statements] { return statements; }, report, message);
    // Done whatever the exit code, so that changes pending from a refused or failed import do not
    // reach the next run or the reads that follow.
    discardChanges();
    return code;
  }
  // Reads the account back from disk. Records count from 1 up to the number in the header, so a
  // header whose count were too low would show up as missing rows.
  std::vector<BookingRecord> bookings() const {
    std::vector<BookingRecord> all;
    const BookingRecord header = headerOf(books.dir.path + "daten/konto1.dat");
    BookingFile file = openBookingFile(books.dir.path + "daten/konto1.dat");
    for (int k = 1; k <= header.number; ++k) all.push_back(readRecord(file, k));
    closeFile(file);
    discardChanges();
    return all;
  }
};

// A closing balance given here has no date, so the report sets it against the account's final
// balance instead of the balance on a certain day.
Statement statementOf(std::vector<StatementEntry> entries, std::optional<int64_t> closing = {}) {
  return {"konto.csv", std::move(entries), closing, {}};
}

}  // namespace

// The format as the content tells it, where no --format names it: each to the reader that
// reads it.
TEST(StatementImport, TheFormatIsGuessedFromTheContent) {
  // The fixture directory is a macro set by the build, so the test does not depend on the
  // directory it is started in.
  const std::string fixtures = std::string(TALVERO_FIXTURES) + "/statements/";
  // The marks count by where they stand: ":20:" at the start means MT940, also behind a "{2:O940}"
  // block, but the same characters at the end of a semicolon row leave it CSV. A byte order mark
  // and leading blanks are passed over before "<" is recognised.
  const std::pair<std::string, StatementFormat> cases[] = {
      {fileText(fixtures + "camt053.xml"), StatementFormat::Camt},
      {fileText(fixtures + "camt052.xml"), StatementFormat::Camt},
      {fileText(fixtures + "mt940.sta"), StatementFormat::Mt940},
      {fileText(fixtures + "sparkasse.csv"), StatementFormat::Csv},
      {":20:A\n:25:1/2\n:62F:C261231EUR0,00\n", StatementFormat::Mt940},
      {"{2:O940}{4::20:A\n:25:1/2\n:62F:C261231EUR0,00\n-}\n", StatementFormat::Mt940},
      {"Tag;Betrag\n01.12.2026;1,00 :20:\n", StatementFormat::Csv},
      // No statement: to the reader that says what it is.
      {"", StatementFormat::Mt940},
      {"\xEF\xBB\xBF\r\n", StatementFormat::Mt940},
      {"<?xml version=\"1.0\"?><Umsatz/>", StatementFormat::Camt},
      {"\xEF\xBB\xBF <html></html>", StatementFormat::Camt},
  };
  // A fixture can be long, so a failure prints no more than its first 80 bytes.
  for (const auto& [bytes, format] : cases) EXPECT_EQ(guessStatementFormat(bytes), format) << bytes.substr(0, 80);
}

TEST(StatementImport, TextsComeOutAsTheEditorStoresThem) {
  // The expected bytes are CP437. Literals are split after some escapes because a hex escape
  // swallows every hex digit that follows: "\x9C" directly before "ber" would read the b and e as
  // part of the number.
  const struct {
    const char* utf8;
    const char* stored;
  } cases[] = {
      {"M\xC3\xBCller & S\xC3\xB6hne", "M\x9aLLER & S\x99HNE"},
      {"\xC3\x84pfel \xC3\x96l \xC3\x9C" "ber", "\x8EPFEL \x99L \x9A" "BER"},
      {"Stra\xC3\x9F" "e", "STRA\xE1" "E"},
      {"5 \xE2\x82\xAC Geb\xC3\xBChr", "5 EUR GEB\x9AHR"},
      // Upper-cased whole: the capital where CP437 has it, else the capital's plain letter.
      {"Caf\xC3\xA9 cr\xC3\xA8me \xC3\xA7" "a \xC3\xA5 \xC3\xB1", "CAF\x90 CREME \x80" "A \x8F \xA5"},
      {"Telef\xC3\xB3nica \xC3\xA6\xC3\xB8", "TELEFONICA \x92O"},
      {"Dvo\xC5\x99\xC3\xA1k \xE2\x80\x93 \xE2\x80\x9EKonzert\xE2\x80\x9C", "DVORAK - \"KONZERT\""},
      {"\xC5\xA0koda \xC5\x81\xC3\xB3" "d\xC5\xBA \xC5\x93uvre", "SKODA LODZ OEUVRE"},
      {"Gr\xC3\xB6\xC3\x9F" "e 5 \xC2\xB5m \xC2\xBD", "GR\x99\xE1" "E 5 \xE6M \xAB"},
      {"Cre\xCC\x81" "dit", "CREDIT"},
      {"  Miete\tJanuar\r\n  2026 ", "MIETE JANUAR 2026"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},
      {"\xFF" "a", "?A"},
  };
  // Replacement goes by character where the input decodes: two Japanese characters of three bytes
  // each give two question marks, while the stray byte FF gives one. A combining accent
  // disappears, and runs of tabs, line ends and blanks become one blank with none left at either
  // end.
  for (const auto& c : cases) EXPECT_EQ(bookingText(c.utf8), c.stored) << c.utf8;
}

TEST(StatementImport, AnEntryBecomesTheBookingTheEditorWouldStore) {
  // Today decides the posted flag: an entry of the 23rd, today itself, is posted, and one of the
  // 24th is not.
  fixClockDate({23, 12, 2026});
  const BookingRecord b = bookingForEntry(entry(5, 3, 2026, -1234, "Rewe Markt", "Einkauf vom 5.3."), "k.csv");
  EXPECT_EQ(b.date, "05.03.26");
  // Texts are padded to the field's 27 characters: the ten of "REWE MARKT" and 17 blanks.
  // Comparing without the padding would fail.
  EXPECT_EQ(b.payee, "REWE MARKT                 ");
  EXPECT_EQ(b.memo, "EINKAUF VOM 5.3.           ");
  EXPECT_EQ(b.frequency, Once);
  EXPECT_DOUBLE_EQ(b.amount, -12.34);
  EXPECT_EQ(b.posted, 1);
  EXPECT_EQ(bookingForEntry(entry(24, 12, 2026, 100, "X"), "k.csv").posted, 0);
  EXPECT_EQ(bookingForEntry(entry(23, 12, 2026, 100, "X"), "k.csv").posted, 1);

  // Without a name the first words of the purpose; both cut to 27.
  const BookingRecord unnamed =
      bookingForEntry(entry(1, 1, 1999, 5, "", "Lastschrift Stadtwerke Musterstadt Abschlag 12/26"), "k.csv");
  EXPECT_EQ(unnamed.date, "01.01.99");
  // The payee stops at a whole word: "LASTSCHRIFT STADTWERKE" has 22 characters, and the next word
  // would make it 34. The memo is cut hard at 27 and keeps the first four letters of that word.
  EXPECT_EQ(unnamed.payee, "LASTSCHRIFT STADTWERKE     ");
  EXPECT_EQ(unnamed.memo, "LASTSCHRIFT STADTWERKE MUST");

  // The years just outside the range on either side. Two digits cover a hundred years, so 1979
  // would be stored as 79 and could not be told from 2079, and 2080 would be taken for 1980.
  for (const int year : {1979, 2080}) {
    try {
      bookingForEntry(entry(1, 1, year, 5, "X"), "k.csv");
      // Reached when nothing was thrown, so an accepted year fails the test instead of passing
      // unnoticed.
      ADD_FAILURE() << year << " was taken";
    } catch (const StatementError& error) {
      // The refusal carries the entry's own place, so the user can find the row in the file.
      EXPECT_EQ(error.where, "Zeile 1");
      EXPECT_NE(error.text.find("1980 bis 2079"), std::string::npos) << error.text;
    }
  }
  releaseClockDate();
}

TEST(StatementImport, NewEntriesGoInByDateAndThoseAlreadyThereAreLeftOut) {
  ImportBooks books;
  // The account holds one coffee of 1.12.; the statement two, so one is added.
  const Statement statement = statementOf(
      {entry(1, 12, 2026, -300, "Kaffee"), entry(1, 12, 2026, -300, "Kaffee"), entry(10, 12, 2026, -50000, "Miete"),
       entry(15, 12, 2026, -1999, "Baumarkt"), entry(10, 12, 2026, -50000, "Miete", "zweite"),
       entry(24, 12, 2026, 700, "Erstattung"), entry(2, 11, 2026, 1, "Zins")},
      166099);
  std::string report;
  std::string message;
  // The ASSERT stops here with the import's message; the rows read afterwards would mean nothing
  // after a failed run.
  ASSERT_EQ(books.run({statement}, report, message), 0) << message;
  const std::vector<BookingRecord> all = books.bookings();
  std::vector<std::string> rows;
  for (const BookingRecord& b : all)
    rows.push_back(std::to_string(b.number) + " " + b.date + " " + b.payee.substr(0, b.payee.find_last_not_of(' ') + 1) +
                   " " + std::to_string(b.posted));
  // Three old bookings and five new ones. One coffee and one rent are claimed by the bookings
  // there; the second of each is added, and the different purpose of the second rent is not needed
  // to tell them apart. Zins goes in front of everything although it came last in the statement,
  // and the records are renumbered.
  EXPECT_EQ(rows, (std::vector<std::string>{"1 02.11.26 ZINS 1", "2 01.12.26 KAFFEE 1", "3 01.12.26 KAFFEE 1",
                                            "4 10.12.26 MIETE 1", "5 10.12.26 MIETE 1", "6 15.12.26 BAUMARKT 1",
                                            "7 20.12.26 LOHN 1", "8 24.12.26 ERSTATTUNG 0"}));
  const BookingRecord header = headerOf(books.books.dir.path + "daten/konto1.dat");
  EXPECT_EQ(header.number, 8);
  // 100 - 3 - 500 + 2000 + 0.01 - 3 - 500 - 19.99; the refund of the 24th is not posted yet.
  EXPECT_NEAR(header.amount, 1074.02, 1e-9);
  // The difference is taken without its sign: 1660.99 - 1074.02 = 586.97. A mismatch is reported
  // but does not make the import fail.
  EXPECT_EQ(report,
            "konto.csv: 7 Eintr\xC3\xA4ge gelesen, 5 gebucht, 2 schon da; Endsaldo: 1.074,02; weicht vom Schlusssaldo "
            "1.660,99 des Auszugs um 586,97 ab\n");
  // Checks the files as a whole, so a header or a neighbouring file left inconsistent by the
  // insertion is noticed as well.
  EXPECT_TRUE(dataCheckLines(books.books.dir.path).empty());

  // The same statement again adds nothing, and now agrees with its own closing balance.
  Statement again = statement;
  // This is the balance the first run left. The refund of the 24th is outside it, not being
  // posted, but is still recognised as already there, which makes all seven.
  again.closingCents = 107402;
  ASSERT_EQ(books.run({again}, report, message), 0) << message;
  EXPECT_EQ(books.bookings().size(), 8u);
  EXPECT_EQ(report,
            "konto.csv: 7 Eintr\xC3\xA4ge gelesen, 0 gebucht, 7 schon da; Endsaldo: 1.074,02; stimmt mit dem "
            "Schlusssaldo 1.074,02 des Auszugs \xC3\xBC" "berein\n");
}

// The milk of 22.12. is in both files, so three of the four entries are added to the three
// bookings of the account.
TEST(StatementImport, TwoStatementsOfOneRunAddEachDayOnce) {
  ImportBooks books;
  const Statement first{"a.sta", {entry(21, 12, 2026, -100, "Brot"), entry(22, 12, 2026, -200, "Milch")}, {}, {}};
  const Statement overlapping{"b.sta", {entry(22, 12, 2026, -200, "Milch"), entry(23, 12, 2026, -300, "Tee")}, {}, {}};
  std::string report;
  std::string message;
  ASSERT_EQ(books.run({first, overlapping}, report, message), 0) << message;
  EXPECT_EQ(books.bookings().size(), 6u);
  // Each file's line gives the balance as it stands after that file: 1597 - 1 - 2 = 1594, then
  // 1594 - 3 = 1591. The second line is not counted from the start again.
  EXPECT_EQ(report,
            "a.sta: 2 Eintr\xC3\xA4ge gelesen, 2 gebucht, 0 schon da; Endsaldo: 1.594,00\n"
            "b.sta: 2 Eintr\xC3\xA4ge gelesen, 1 gebucht, 1 schon da; Endsaldo: 1.591,00\n");
}

TEST(StatementImport, EntriesBeforeTheLowerBoundAreLeftOut) {
  ImportBooks books;
  std::string report;
  std::string message;
  // The bound is written as year, month and day in one number and is inclusive: the entry of 1.12.
  // is booked, that of 30.11. is left out and counted apart from those already there.
  ASSERT_EQ(books.run({statementOf({entry(30, 11, 2026, -100, "Alt"), entry(1, 12, 2026, -100, "Neu")})}, report,
                      message, {1, 20261201, false}),
            0)
      << message;
  EXPECT_EQ(books.bookings().size(), 4u);
  EXPECT_EQ(report,
            "konto.csv: 2 Eintr\xC3\xA4ge gelesen, 1 vor dem 01.12.2026 ausgelassen, 1 gebucht, 0 schon da; "
            "Endsaldo: 1.596,00\n");
}

TEST(StatementImport, TheDryRunSaysWhatItWouldBookAndChangesNothing) {
  ImportBooks books;
  // The snapshot holds the contents of the whole installation, so a touched header or a stray new
  // file would fail the comparison as much as a new booking.
  const Tree before = treeSnapshot(books.root);
  std::string report;
  std::string message;
  ASSERT_EQ(books.run({statementOf({entry(1, 12, 2026, -300, "Kaffee"), entry(2, 12, 2026, -1050, "B\xC3\xA4" "cker",
                                                                              "Br\xC3\xB6tchen")})},
                      report, message, {1, 0, true}),
            0)
      << message;
  EXPECT_EQ(treeSnapshot(books.root), before);
  // A dry run lists every entry with the texts as they would be stored, turned back into UTF-8 for
  // the report. The balance is the one the booking would give: 1597 - 10.50 = 1586.50.
  EXPECT_EQ(report,
            "konto.csv, Zeile 1: 01.12.26 | KAFFEE |  | -3,00 | schon da\n"
            "konto.csv, Zeile 2: 02.12.26 | B\xC3\x84" "CKER | BR\xC3\x96TCHEN | -10,50 | neu\n"
            "konto.csv: 2 Eintr\xC3\xA4ge gelesen, 1 neu, 1 schon da; Endsaldo danach: 1.586,50\n"
            "Probelauf: es wurde nichts gebucht.\n");
}

TEST(StatementImport, RefusalsChangeNothing) {
  ImportBooks books;
  const Tree before = treeSnapshot(books.root);
  // Each case is refused as a whole: in the second, the valid entry of 1.12. is not booked either,
  // because the one after it has a year that cannot be stored.
  const struct {
    ImportRequest request;
    std::vector<Statement> statements;
    const char* message;
  } cases[] = {
      {{3, 0, false}, {statementOf({entry(1, 12, 2026, 1, "X")})}, "Ein Konto 3 gibt es nicht (Konten: 1 bis 2).\n"},
      {{1, 0, false},
       {statementOf({entry(1, 12, 2026, 1, "X"), entry(1, 1, 2080, 1, "Y")})},
       "konto.csv, Zeile 1: das Datum 01.01.2080 l\xC3\xA4sst sich nicht buchen: Talvero speichert die Jahre 1980 bis "
       "2079\n"},
      // An amount a booking cannot hold, as the file writes it; as its cents where the entry has no text.
      {{1, 0, false},
       {statementOf({entry(2, 12, 2026, -9999999901, "X"), entry(5, 12, 2026, -999999999999999904, "Y")})},
       "konto.csv, Zeile 2: der Betrag \"-99.999.999,01\" ist au\xC3\x9F" "erhalb des Bereichs, den eine Buchung fasst (-99.999.999,00 bis 99.999.999,00)\n"},
      {{1, 0, false},
       {statementOf({[] {
         // The message quotes the amount's text where the entry has one. At this size a double
         // moves in steps of 0.125, so the ",04" would not survive a detour through a
         // floating-point amount. The case before has no text, lies one cent beyond the limit and
         // is shown from its cents.
         StatementEntry large = entry(5, 12, 2026, -99999999999999904, "Y");
         large.amountText = "-999.999.999.999.999,04";
         return large;
       }()})},
       "konto.csv, Zeile 5: der Betrag \"-999.999.999.999.999,04\" ist au\xC3\x9F" "erhalb des Bereichs, den eine Buchung fasst (-99.999.999,00 bis 99.999.999,00)\n"},
      {{1, 0, false},
       {statementOf({[] {
         // One unit beyond the upper limit. The text is quoted exactly as the file has it, with a
         // decimal point and no grouping, though the limits beside it are written the German way.
         StatementEntry large = entry(5, 12, 2026, 10000000000, "Y");
         large.amountText = "100000000.00";
         return large;
       }()})},
       "konto.csv, Zeile 5: der Betrag \"100000000.00\" ist au\xC3\x9F" "erhalb des Bereichs, den eine Buchung fasst (-99.999.999,00 bis 99.999.999,00)\n"},
  };
  for (const auto& c : cases) {
    std::string report;
    std::string message;
    EXPECT_EQ(books.run(c.statements, report, message, c.request), 1);
    EXPECT_EQ(message, c.message);
    // Compared after every case, since the cases share one installation and a change made by one
    // would blur the next.
    EXPECT_EQ(treeSnapshot(books.root), before);
  }
  // A reader's refusal comes before anything is written.
  std::string report;
  std::string message;
  // Called directly because the helper's reader cannot fail. The lambda needs its return type
  // spelled out: with nothing but a throw in its body it would be deduced as void.
  EXPECT_EQ(importStatements(books.root, {1, 0, false},
                             []() -> std::vector<Statement> { throw StatementError{"x.xml", "Ntry 2", "kaputt"}; },
                             report, message),
            1);
  // The error's three parts become file, place and text, the form the refusals above have too.
  EXPECT_EQ(message, "x.xml, Ntry 2: kaputt\n");
  EXPECT_EQ(treeSnapshot(books.root), before);
}

TEST(StatementImport, AFullAccountTakesNothing) {
  ImportBooks books;
  // The account is filled to the very limit, so a single new entry is already too many. The entry
  // must be new: one found in the books would need no room.
  std::vector<BookingRecord> many(MaxBookings, bookingOf("01.01.26", "X", 1));
  writeBookingFile("konto1.dat", "GIRO", "100.00", 100, many, true);
  const Tree before = treeSnapshot(books.root);
  std::string report;
  std::string message;
  EXPECT_EQ(books.run({statementOf({entry(1, 12, 2026, 1, "Neu")})}, report, message), 1);
  EXPECT_EQ(message, "Das Konto 1 hat 32767 Buchungen; 1 weitere h\xC3\xA4tten keinen Platz (h\xC3\xB6" "chstens 32767). "
                     "Es wird nichts gebucht.\n");
  // The check comes before writing: the full account is not cut and no part of the statement is
  // booked.
  EXPECT_EQ(treeSnapshot(books.root), before);
}

TEST(StatementImport, AFailingCallLeavesTheBooksBeforeOrAfter) {
  ImportBooks books;
  const std::vector<Statement> statements = books.changingEveryFile();
  const Tree before = treeSnapshot(books.root);
  std::string report;
  std::string message;
  // Call number 0 fails nothing, so this run goes through and merely counts the calls. The count
  // is the upper end of the loop below.
  injectFaults(0, Fault::Error);
  ASSERT_EQ(books.run(statements, report, message), 0) << message;
  // Guards the setup: without a planned booking and an occurrence the plan would not change along
  // with the account, and the failures between the two files would go untested.
  ASSERT_NE(report.find("1 aus der Planung, 1 als Dauerauftrag"), std::string::npos) << report;
  const long calls = callsCounted();
  stopInjecting();
  const Tree after = treeSnapshot(books.root);
  // If both states were equal, every outcome below would count as correct.
  ASSERT_NE(after, before);

  long tried = 0;
  // Every kind of fault is tried at the calls from 1 to the counted number. The stride from the
  // environment thins them out; by default it is 1 and no call is skipped.
  for (Fault fault : {Fault::Error, Fault::DiskFull, Fault::Short, Fault::DiskStaysFull})
    for (long n = 1; n <= calls; n += countFromEnvironment("TALVERO_FAULT_STRIDE", 1)) {
      // Each round starts from the same books, since the one before may have ended with the import
      // complete.
      restoreTree(books.root, before);
      ++tried;
      injectFaults(n, fault);
      const int code = books.run(statements, report, message);
      // Switched off before the journals are completed, so that the recovery and the snapshot work
      // with calls that do not fail.
      stopInjecting();
      // A failure between the renames of the account and the plan leaves their journal, which
      // the next start completes before anything is read.
      completeJournals(books.root);
      discardChanges();
      const Tree now = treeSnapshot(books.root);
      // Exit code 0 demands the complete import. Any other code allows either state, because a
      // failure late in the run can come when the change is already settled and the journal then
      // finishes it; but it has to come with a message.
      const bool fine = code == 0 ? now == after : (now == before || now == after) && !message.empty();
      if (!fine)
        ADD_FAILURE() << "call " << n << " of " << calls << " failing (" << static_cast<int>(fault) << "): exit code "
                      << code << ", " << (now == before ? "before" : now == after ? "after" : "in between");
    }
  // The totals show in the log how thorough a run with a larger stride was.
  std::printf("import under failing calls: %ld calls, %ld failing calls tried\n", calls, tried);
}

TEST(StatementImport, KilledAtAnyInstantTheBooksAreBeforeOrAfter) {
  ImportBooks books;
  const std::vector<Statement> statements = books.changingEveryFile();
  const Tree before = treeSnapshot(books.root);
  std::string report;
  std::string message;
  // Times one undisturbed import to learn the span in which kills make sense. At least one
  // microsecond is assumed, so the span handed to the random draw is not empty.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(books.run(statements, report, message), 0) << message;
  const long runMicroseconds = std::max<long>(
      1, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
  const Tree after = treeSnapshot(books.root);

  // A fixed seed repeats the drawn instants, though where in the import a kill lands still varies
  // with the speed of the machine.
  std::mt19937 random(20261225);
  const long kills = countFromEnvironment("TALVERO_KILLS", 40);
  for (long kill = 0; kill < kills; ++kill) {
    // Put back before each kill, as the previous round may have left the import done.
    restoreTree(books.root, before);
    // The span is one and a half times the measured duration, so a run slower than the measured
    // one can still be hit near its end. Kills that come after the import are harmless: they find
    // the finished state.
    killAtRandomInstant(
        [&] {
          std::string ignored;
          // Report and message go into one string nobody reads; a killed run is judged by its
          // files alone.
          books.run(statements, ignored, ignored);
        },
        runMicroseconds * 3 / 2, random);
    // A kill between the renames leaves a journal, which the next start completes.
    completeJournals(books.root);
    discardChanges();
    const Tree now = treeSnapshot(books.root);
    // Either state is accepted without asking which, since nothing tells from outside how far the
    // killed run had come.
    if (now != before && now != after) ADD_FAILURE() << "kill " << kill << " left the books in between";
  }
}

// The program shows what was imported: the account opened from the main menu lists the new
// rows, umlauts, ß and the euro sign as the editor stores them, and the new "Endsaldo:".
TEST(StatementImport, TheEditorShowsTheImportedBookings) {
  ImportBooks books;
  std::string report;
  std::string message;
  // The later date is given first, so the order on the screen must come from the insertion and not
  // from the statement. The second entry has no name and takes both payee and memo from its
  // purpose.
  ASSERT_EQ(books.run({statementOf({entry(15, 12, 2026, -2550, "Gr\xC3\xBCnfl\xC3\xA4" "che Stra\xC3\x9F" "e",
                                          "Pflege 5 \xE2\x82\xAC"),
                                    entry(2, 12, 2026, 12345, "", "\xC3\x96ko-Pr\xC3\xA4mie 2026")})},
                      report, message),
            0)
      << message;
  EXPECT_EQ(report, "konto.csv: 2 Eintr\xC3\xA4ge gelesen, 2 gebucht, 0 schon da; Endsaldo: 1.694,95\n");
  Script s = openFirstAccount();
  HeadlessRun session(s);
  runMainMenuUntilScriptEnds();
  std::vector<std::string> rows;
  // Each booking takes 40 pixels in two lines, the memo ten below the payee, so rows[0] is booking
  // 1. With the two imported ones the list has five, and all are read.
  for (int r = 1; r <= 5; ++r) rows.push_back(textAt(25, 40 * r + 50, 72) + "|" + textAt(137, 40 * r + 60, 27));
  // The screen text is compared in CP437, the encoding the file stores. The old coffee of 1.12.
  // comes before this row, which makes the entry of 2.12. number 2.
  EXPECT_EQ(rows[1], "   2 02.12.26 \x99KO-PR\x8EMIE 2026             ein        123,45             |"
                     "\x99KO-PR\x8EMIE 2026            ");
  EXPECT_EQ(rows[3], "   4 15.12.26 GR\x9ANFL\x8E" "CHE STRA\xE1" "E           ein                     -25,50|"
                     "PFLEGE 5 EUR               ");
  EXPECT_EQ(rows[4].substr(0, 18), "   5 20.12.26 LOHN");
  // 1597 + 123.45 - 25.50 = 1694.95, the same figure the import reported.
  EXPECT_EQ(textAt(421, 369, 23), "Endsaldo:      1.694,95");
  EXPECT_TRUE(dataCheckLines(books.books.dir.path).empty());
}

namespace {

// Dates, payees (trailing blanks aside), frequencies, amounts and posted flags of a file's
// bookings, one line each.
std::vector<std::string> rowsOf(const std::string& path) {
  std::vector<std::string> rows;
  // The count comes from the header, so the rows are those the program itself would regard as
  // present.
  const BookingRecord header = headerOf(path);
  BookingFile file = openBookingFile(path);
  for (int k = 1; k <= header.number; ++k) {
    const BookingRecord b = readRecord(file, k);
    std::string date = b.date;
    // Dates are trimmed but not normalised: "5.12.26" and "05.12.26" remain different, which lets
    // the tests see whether a booking kept its own date text or got the one made from an entry.
    date.erase(date.find_last_not_of(' ') + 1);
    // The number after the payee is the frequency, 1 for a single booking and 2 for a monthly one.
    // "offen" marks a booking that is not posted.
    rows.push_back(date + " " + b.payee.substr(0, b.payee.find_last_not_of(' ') + 1) + " " +
                   std::to_string(b.frequency) + " " + plainAmountText(b.amount, 0) + (b.posted == 1 ? "" : " offen"));
  }
  closeFile(file);
  discardChanges();
  return rows;
}

}  // namespace

// A closing moves the bookings into the archive; the same statement imported again finds them
// there and books nothing.
TEST(StatementImport, WhatAClosingArchivedIsNotBookedAgain) {
  ImportBooks books;
  // As the closing leaves account 1: the posted 1.12. and 10.12. folded into the opening text.
  writeBookingFile("konto1.dat", "GIRO", "    -403.00", -403, {bookingOf("20.12.26", "LOHN", 2000)}, true);
  // The archive's sum is that of its two bookings, -3 - 500 = -503, the amount by which the
  // opening balance above fell from 100 to -403.
  writeBookingFile("ablage1.dat", "GIRO", "       0.00", -503,
                   {bookingOf("01.12.26", "KAFFEE", -3), bookingOf("10.12.26", "MIETE", -500)}, false);
  const Tree before = treeSnapshot(books.root);
  std::string report;
  std::string message;
  ASSERT_EQ(books.run({statementOf({entry(1, 12, 2026, -300, "Kaffee"), entry(10, 12, 2026, -50000, "Miete"),
                                    entry(20, 12, 2026, 200000, "Lohn")},
                                   159700)},
                      report, message),
            0)
      << message;
  // All three entries are found, two in the archive and one in the account, so the files stay as
  // they were. The balance still agrees with the statement: -403 + 2000 = 1597.
  EXPECT_EQ(treeSnapshot(books.root), before);
  EXPECT_EQ(report, "konto.csv: 3 Eintr\xC3\xA4ge gelesen, 0 gebucht, 3 schon da; Endsaldo: 1.597,00; stimmt mit dem "
                    "Schlusssaldo 1.597,00 des Auszugs \xC3\xBC" "berein\n");
}

// Overlapping statements imported together give what importing them one after another gives,
// and so does one file named three times.
TEST(StatementImport, OverlappingStatementsOfOneRunBookEachEntryOnce) {
  // The third statement holds everything the first two hold together, with the Aral entry in all
  // three. Whichever file brings an entry first books it; the later ones count it as already
  // there.
  const Statement a{"a.csv", {entry(5, 6, 2026, -1000, "Rewe"), entry(12, 6, 2026, -2000, "Aral")}, {}, {}};
  const Statement b{"b.csv", {entry(12, 6, 2026, -2000, "Aral"), entry(20, 6, 2026, -3000, "Post")}, {}, {}};
  const Statement c{"c.csv",
                    {entry(5, 6, 2026, -1000, "Rewe"), entry(12, 6, 2026, -2000, "Aral"), entry(20, 6, 2026, -3000, "Post")},
                    {},
                    {}};
  const std::vector<std::string> expected{"05.06.26 REWE 1 -10.00", "12.06.26 ARAL 1 -20.00", "20.06.26 POST 1 -30.00",
                                          "01.12.26 KAFFEE 1 -3.00", "10.12.26 MIETE 1 -500.00",
                                          "20.12.26 LOHN 1 2000.00"};
  for (const std::vector<Statement>& run : {std::vector<Statement>{a, b, c}, std::vector<Statement>{c, c, c}}) {
    // A fresh installation for each round, or the second run would find the bookings of the first
    // and prove nothing about repeats within a run.
    ImportBooks books;
    std::string report;
    std::string message;
    ASSERT_EQ(books.run(run, report, message), 0) << message;
    EXPECT_EQ(rowsOf(books.books.dir.path + "daten/konto1.dat"), expected);
    EXPECT_NEAR(headerOf(books.books.dir.path + "daten/konto1.dat").amount, 100 - 3 - 500 + 2000 - 60, 1e-9);
  }
}

// People type a payment on the day they make it; the bank books it days later under the
// merchant's full name. Of two equal withdrawals against one typed booking, one is new.
TEST(StatementImport, ABookingTypedByHandIsNotBookedAgain) {
  ImportBooks books;
  writeBookingFile("konto1.dat", "GIRO", "100.00", 100, {bookingOf("5.12.26", "REWE", -30)}, true);
  std::string report;
  std::string message;
  // Both entries lie within the window of the booking of 5.12., at two and at four days. The
  // nearer one claims it, and the other finds nothing left.
  const std::vector<Statement> run{statementOf({entry(7, 12, 2026, -3000, "REWE Markt GmbH", "Einkauf"),
                                                entry(9, 12, 2026, -3000, "REWE Markt GmbH", "Einkauf")})};
  // The dry run has to come first, while the books are still untouched; after the real run both
  // entries would be found.
  ASSERT_EQ(books.run(run, report, message, {1, 0, true}), 0) << message;
  const std::string dryRun = report;
  ASSERT_EQ(books.run(run, report, message), 0) << message;
  // The typed booking keeps its date and short name; the statement's longer text does not
  // overwrite it.
  EXPECT_EQ(rowsOf(books.books.dir.path + "daten/konto1.dat"),
            (std::vector<std::string>{"5.12.26 REWE 1 -30.00", "09.12.26 REWE MARKT GMBH 1 -30.00"}));
  // A real run lists an entry by itself where it was matched to a booking that differs from it, so
  // the user can check the pairing. The plainly new one appears in the count alone. Balance: 100 -
  // 30 - 30 = 40.
  EXPECT_EQ(report,
            "konto.csv, Zeile 7: 07.12.26 | REWE MARKT GMBH | EINKAUF | -30,00 | "
            "schon da: 5.12.26 REWE -30,00\n"
            "konto.csv: 2 Eintr\xC3\xA4ge gelesen, 1 gebucht, 1 schon da; Endsaldo: 40,00\n");
  // The dry run said the same of each entry.
  EXPECT_EQ(dryRun,
            "konto.csv, Zeile 7: 07.12.26 | REWE MARKT GMBH | EINKAUF | -30,00 | "
            "schon da: 5.12.26 REWE -30,00\n"
            "konto.csv, Zeile 9: 09.12.26 | REWE MARKT GMBH | EINKAUF | -30,00 | neu\n"
            "konto.csv: 2 Eintr\xC3\xA4ge gelesen, 1 neu, 1 schon da; Endsaldo danach: 40,00\n"
            "Probelauf: es wurde nichts gebucht.\n");
  // With a window of 0 days the typed booking is another payment.
  ImportRequest sameDay{1, 0, true};
  // The entry of 6.12. is one day after the typed booking and three before the one just imported,
  // so no equal amount falls on its own day.
  sameDay.windowDays = 0;
  ASSERT_EQ(books.run({statementOf({entry(6, 12, 2026, -3000, "REWE Markt GmbH")})}, report, message, sameDay), 0);
  EXPECT_NE(report.find("1 neu, 0 schon da"), std::string::npos) << report;
}

// The plan's booking is taken over as the planning view takes one over: its own texts, date
// and frequency, posted; the plan one shorter, starting from the account's new balance.
TEST(StatementImport, APlannedBookingIsTakenOverFromThePlan) {
  ImportBooks books;
  writeBookingFile("vorl1.dat", "GIRO", "    1597.00", 597,
                   {bookingOf("1.12.26", "HEIZ\x99L", -600, 1), bookingOf("1.3.27", "URLAUB", -1500, 1)}, false);
  std::string report;
  std::string message;
  ASSERT_EQ(books.run({statementOf({entry(3, 12, 2026, -60000, "Heiz\xC3\xB6l M\xC3\xBCller GmbH")})}, report, message), 0)
      << message;
  const std::string dir = books.books.dir.path + "daten/";
  // The account gets the plan's date of 1.12. and its short text, not the 3.12. and the full name
  // of the statement, and the row is sorted in by that earlier date.
  EXPECT_EQ(rowsOf(dir + "konto1.dat"),
            (std::vector<std::string>{"01.12.26 KAFFEE 1 -3.00", "1.12.26 HEIZ\x99L 1 -600.00", "10.12.26 MIETE 1 -500.00",
                                      "20.12.26 LOHN 1 2000.00"}));
  // The holiday stays planned: neither its amount nor its date fits the entry.
  EXPECT_EQ(rowsOf(dir + "vorl1.dat"), (std::vector<std::string>{"1.3.27 URLAUB 1 -1500.00"}));
  const BookingRecord plan = headerOf(dir + "vorl1.dat");
  // 1597 - 600 = 997: the amount moves from the plan into the account, and the plan's opening text
  // follows.
  EXPECT_EQ(plan.memo, "       997.00");
  EXPECT_NEAR(plan.amount, 997 - 1500, 1e-9);
  EXPECT_EQ(report,
            "konto.csv, Zeile 3: 03.12.26 | HEIZ\xC3\x96L M\xC3\x9CLLER GMBH |  | "
            "-600,00 | aus der Planung: 1.12.26 HEIZ\xC3\x96L -600,00\n"
            "konto.csv: 1 Eintrag gelesen, 0 gebucht, 0 schon da, 1 aus der Planung; Endsaldo: 997,00\n");
  EXPECT_TRUE(dataCheckLines(books.books.dir.path).empty());
}

// The statement's rent is booked as the series' December occurrence, so the next start
// offers no December rent.
TEST(StatementImport, ASeriesOccurrenceIsBookedAsTheSeriesAndNotOfferedAgain) {
  ImportBooks books;
  writeBookingFile("konto1.dat", "GIRO", "100.00", 100, {bookingOf("1.11.26", "MIETE", -500, Monthly)}, true);
  std::string report;
  std::string message;
  // The entry named "Vorgemerkt" is an ordinary one and is booked; what keeps the cinema entry out
  // is the pending flag, the last value in the second statement.
  ASSERT_EQ(books.run({statementOf({entry(2, 12, 2026, -50000, "Hausverwaltung", "Miete Dezember"),
                                    entry(3, 12, 2026, -1000, "Vorgemerkt", "")}),
                       Statement{"b.xml", {{{4, 12, 2026}, -999, "Kino", "", "Ntry 1", true}}, {}, {}}},
                      report, message),
            0)
      << message;
  const std::string konto = books.books.dir.path + "daten/konto1.dat";
  // The occurrence carries the series' own day, 1.12., and its frequency of 2, so the series
  // continues from there. Booked as a single payment of 2.12., it would leave the December
  // occurrence open.
  const std::vector<std::string> imported{"1.11.26 MIETE 2 -500.00", "1.12.26 MIETE 2 -500.00",
                                          "03.12.26 VORGEMERKT 1 -10.00"};
  EXPECT_EQ(rowsOf(konto), imported);
  // 100 - 500 - 500 - 10 = -910. The second file repeats that balance, since its one entry is
  // pending and adds nothing.
  EXPECT_EQ(report,
            "konto.csv, Zeile 2: 02.12.26 | HAUSVERWALTUNG | MIETE DEZEMBER | -500,00 | "
            "als Dauerauftrag: 1.12.26 MIETE\n"
            "konto.csv: 2 Eintr\xC3\xA4ge gelesen, 1 gebucht, 0 schon da, 1 als Dauerauftrag; Endsaldo: -910,00\n"
            "b.xml: 1 Eintrag gelesen, 0 gebucht, 0 schon da, 1 vorgemerkt; Endsaldo: -910,00\n");

  // The next start: "Ja" to "Konten anpassen", then "Beenden" and "Ja". A December rent
  // offered would take those clicks and the program would not end.
  Script s;
  s.step = 400;
  s.at(3000).key(13).click(260, 330).click(320, 220);
  // The program is started inside the installation, as a user would start it, so that it works on
  // these books.
  changeDirectory(books.books.dir.path);
  HeadlessRun headless(s);
  const TalveroRun ran = runTalveroUntilScriptEnds();
  // The program has to end by itself before the script runs out; a further question would have
  // used up the clicks and left it waiting.
  EXPECT_FALSE(ran.scriptEnded);
  EXPECT_EQ(ran.code, 0);
  EXPECT_EQ(rowsOf(konto), imported);
  EXPECT_EQ(settingsInt3(books.books.dir.path + "tv.ini", 0), 26);  // the adjustment ran
}

// Amounts that are no whole cents (old books hold them) are summed once, as the editor sums
// its "Endsaldo:": the import and the same import again print the same figure. A statement's
// closing balance is compared with the account's balance on that balance's day.
TEST(StatementImport, OneSumForTheBalanceAndTheBalanceOnTheStatementsDay) {
  ImportBooks books;
  writeBookingFile("konto1.dat", "GIRO", "100.00", 100,
                   {bookingOf("01.11.26", "A", 0.005), bookingOf("02.11.26", "B", 0.005), bookingOf("03.11.26", "C", 0.005),
                    bookingOf("20.12.26", "LOHN", 2000)},
                   true);
  Statement november = statementOf({entry(5, 11, 2026, -1000, "Kino")});
  // The three half cents add up to 0.015, so the balance at the end of November is 100.015 - 10 =
  // 90.015, shown as 90,02. Rounding each booking first would give 90,03 or 90,00.
  november.closingCents = 9002;
  // With this date the salary of 20.12. stays out of the comparison, though it is in the account.
  november.closingDate = CalendarDate{30, 11, 2026};
  std::string first;
  std::string second;
  std::string message;
  ASSERT_EQ(books.run({november}, first, message), 0) << message;
  // This time the cinema entry is found instead of booked, so the sum is reached by another path
  // and must still print the same.
  ASSERT_EQ(books.run({november}, second, message), 0) << message;
  EXPECT_EQ(first, "konto.csv: 1 Eintrag gelesen, 1 gebucht, 0 schon da; Saldo am 30.11.2026: 90,02; stimmt mit dem "
                   "Schlusssaldo 90,02 des Auszugs \xC3\xBC" "berein\n");
  EXPECT_EQ(second, "konto.csv: 1 Eintrag gelesen, 0 gebucht, 1 schon da; Saldo am 30.11.2026: 90,02; stimmt mit dem "
                    "Schlusssaldo 90,02 des Auszugs \xC3\xBC" "berein\n");
  // Without its date the closing balance is set against the whole account, salary included, hence
  // the difference of 2.000,00.
  november.closingDate.reset();
  ASSERT_EQ(books.run({november}, second, message), 0) << message;
  const BookingRecord header = headerOf(books.books.dir.path + "daten/konto1.dat");
  // The expected figure is formatted from the header's amount, which ties the report to the sum
  // actually stored in the file.
  EXPECT_EQ(second, "konto.csv: 1 Eintrag gelesen, 0 gebucht, 1 schon da; Endsaldo: " + groupedAmountText(header.amount) +
                        "; weicht vom Schlusssaldo 90,02 des Auszugs um 2.000,00 ab\n");
}
