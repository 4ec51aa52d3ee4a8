// talvero-kategorien as a program, on books and a rules file written on disk: the year's table
// with every figure (a memo's text, the archive, a booking not yet due and a budget exceeded
// counted; the plan and a transfer not), the months in blocks in a narrow terminal, the payees
// no rule takes, with and without a rules file; refusals of a broken rules line, of books in
// use and of damaged books, and the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/today.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/programrun.hpp"
#include "support/tempdir.hpp"

namespace {

const std::string Kategorien = std::string(TALVERO_BIN_DIR) + "/talvero-kategorien";

const char* const Rules =
    "# Haushalt\n"
    "Lebensmittel: REWE | EDEKA | ALDI\n"
    "Wohnen: MIETE\n"
    "Einkommen: GEHALT | ZINSEN\n"
    "Budget Lebensmittel: 100,00\n"
    "\n"
    "Budget Wohnen: 800,00\n"
    "Urlaub: REISEB\xC3\x9CRO\n";

// GIRO and SPAR with bookings of 2025 (one only by its memo, one in lower case, one not yet
// due), a transfer of 300 from GIRO to SPAR, an archived booking of the closed year and a
// plan that must not count; VERSAND is the one open payee of 2026.
struct CategoryBooks {
  LaunchedInstallation books{{{"GIRO", "1000.00", 1000}, {"SPAR", "500.00", 500}}};
  std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  explicit CategoryBooks(const char* rules = Rules) {
    BookingRecord byMemo = bookingOf("05.03.25", "KARTE", -10);
    byMemo.memo = "EDEKA FILIALE";
    writeBookingFile("konto1.dat", "GIRO", "1000.00", 1000,
                     {bookingOf("05.01.25", "REWE MARKT", -50), bookingOf("15.01.25", "GEHALT", 2000),
                      bookingOf("20.01.25", "EDEKA", -30.25), bookingOf("01.02.25", "MIETE", -800),
                      bookingOf("10.02.25", "UMBUCHUNG", -300), bookingOf("12.02.25", "Rewe", -20), byMemo,
                      bookingOf("15.03.25", "KIOSK", -5.5), bookingOf("16.03.25", "KIOSK", -4.5),
                      bookingOf("20.03.25", "FLOHMARKT", 12), bookingOf("28.12.25", "MIETE", -850, 2, 0),
                      bookingOf("01.02.26", "VERSAND", -45)},
                     true);
    writeBookingFile("konto2.dat", "SPAR", "500.00", 500,
                     {bookingOf("10.02.25", "UMBUCHUNG", 300), bookingOf("31.12.25", "ZINSEN", 5.55)}, true);
    writeBookingFile("ablage1.dat", "", "", 0, {bookingOf("01.06.25", "ALDI", -70)}, false);
    writeBookingFile("vorl1.dat", "GIRO", "", 0, {bookingOf("01.03.25", "MIETE", -800, 2)}, false);
    if (rules) writeFileBytes(root + "/kategorien.txt", std::vector<uint8_t>(rules, rules + std::string(rules).size()));
  }
};

Ran kategorien(const std::vector<std::string>& arguments, const std::string& columns = "200") {
  return runProgram(Kategorien, arguments, "", {{"COLUMNS", columns}});
}

// Code points, as the terminal shows them.
size_t columnsOf(const std::string& line) {
  size_t count = 0;
  for (const char c : line)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

TEST(Kategorien, TheYearsTableAddsUpTheBookingsOnDisk) {
  CategoryBooks books;
  const Ran ran = kategorien({"--year", "2025", books.root});
  ASSERT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  // By hand: Lebensmittel in January 50 + 30,25, in February "Rewe", in March by the memo, in
  // June the archived ALDI; Wohnen's December is the rent not yet due, 850 of 800 (106 %, "!");
  // the year's budget use against twelve months (180,25 of 1.200,00). The transfer is no
  // income or expense, the plan's rent of March is no booking.
  const char* const expected =
      "Kategorien 2025\n"
      "\n"
      "Einnahmen                 Jan      Feb      M\xC3\xA4r      Apr      Mai      Jun      Jul      Aug      Sep"
      "      Okt      Nov      Dez     Jahr\n"
      "Einkommen            2.000,00        -        -        -        -        -        -        -        -"
      "        -        -     5,55 2.005,55\n"
      "Ohne Kategorie              -        -    12,00        -        -        -        -        -        -"
      "        -        -        -    12,00\n"
      "                     -------- -------- -------- -------- -------- -------- -------- -------- --------"
      " -------- -------- -------- --------\n"
      "Summe                2.000,00        -    12,00        -        -        -        -        -        -"
      "        -        -     5,55 2.017,55\n"
      "\n"
      "Ausgaben                  Jan      Feb      M\xC3\xA4r      Apr      Mai      Jun      Jul      Aug      Sep"
      "      Okt      Nov      Dez     Jahr\n"
      "Lebensmittel            80,25    20,00    10,00        -        -    70,00        -        -        -"
      "        -        -        -   180,25\n"
      "  Budget 100,00         80 %     20 %     10 %      0 %      0 %     70 %      0 %      0 %      0 %"
      "      0 %      0 %      0 %     15 %\n"
      "Wohnen                      -   800,00        -        -        -        -        -        -        -"
      "        -        -   850,00 1.650,00\n"
      "  Budget 800,00          0 %    100 %      0 %      0 %      0 %      0 %      0 %      0 %      0 %"
      "      0 %      0 %    106 %!    17 %\n"
      "Ohne Kategorie              -        -    10,00        -        -        -        -        -        -"
      "        -        -        -    10,00\n"
      "                     -------- -------- -------- -------- -------- -------- -------- -------- --------"
      " -------- -------- -------- --------\n"
      "Summe                   80,25   820,00    20,00        -        -    70,00        -        -        -"
      "        -        -   850,00 1.840,25\n"
      "\n"
      "Einnahmen - Ausgaben 1.919,75  -820,00    -8,00        -        -   -70,00        -        -        -"
      "        -        -  -844,45   177,30\n"
      "Umbuchung                   -   300,00        -        -        -        -        -        -        -"
      "        -        -        -   300,00\n"
      "\n"
      "Umbuchung: was zwischen zwei Konten hin und her ging, weder Einnahme noch Ausgabe.\n"
      "Budget: die Ausgaben des Monats gegen das Budget in Prozent; \xE2\x80\x9E!\xE2\x80\x9C hei\xC3\x9Ft \xC3\xBC"
      "ber dem Budget, in der Spalte Jahr gegen zw\xC3\xB6lf Monatsbudgets.\n"
      "Ohne Buchungen 2025: Urlaub.\n";
  EXPECT_EQ(ran.out, expected);
}

// In a narrow terminal the months go in blocks one under the other, every line within the
// width, each month once in each section; without --year the table is of the current year.
TEST(Kategorien, TheMonthsGoInBlocksThatFitTheTerminal) {
  CategoryBooks books;
  const Ran wide = kategorien({"--year", "2025", books.root});
  ASSERT_EQ(wide.code, 0) << wide.err;
  for (const std::string columns : {"80", "50", "10"}) {
    SCOPED_TRACE("COLUMNS=" + columns);
    const Ran ran = kategorien({"--year", "2025", books.root}, columns);
    ASSERT_EQ(ran.code, 0) << ran.err;
    std::istringstream lines(ran.out);
    int headings = 0;
    std::string months;
    for (std::string line; std::getline(lines, line);) {
      // Every line within the width, wherever a single month and the labels fit.
      if (columns != "10") {
        EXPECT_LE(columnsOf(line), std::stoul(columns)) << line;
      }
      if (line.rfind("Ausgaben ", 0) == 0) {
        ++headings;
        months += line.substr(8);
      }
    }
    EXPECT_GT(headings, 1);
    std::istringstream names(months);
    std::string all;
    for (std::string name; names >> name;) all += name + " ";
    EXPECT_EQ(all, "Jan Feb M\xC3\xA4r Apr Mai Jun Jul Aug Sep Okt Nov Dez Jahr ");
    EXPECT_NE(ran.out.find("Lebensmittel "), std::string::npos);
  }
  const std::string year = std::to_string(today().year);
  const Ran current = kategorien({books.root});
  ASSERT_EQ(current.code, 0) << current.err;
  EXPECT_EQ(current.out.rfind("Kategorien " + year + "\n", 0), 0u) << current.out;
}

TEST(Kategorien, OpenListsThePayeesNoRuleTakesLargestFirst) {
  struct Case {
    const char* name;
    const char* rules;  // nullptr: no kategorien.txt
    std::vector<std::string> arguments;
    std::string expected;
  };
  const std::string path = "/kategorien.txt";
  const std::vector<Case> cases = {
      {"of 2025",
       Rules,
       {"--open", "--year", "2025"},
       "Ohne Kategorie, 2025: 2 Empf\xC3\xA4nger, 3 Buchungen\n\n"
       " Summe  Anzahl  Empf\xC3\xA4nger\n"
       " 12,00       1  FLOHMARKT\n"
       "-10,00       2  KIOSK\n\n"
       "Eine Zeile wie \xE2\x80\x9EKategorie: FLOHMARKT\xE2\x80\x9C in @" +
           path + " gibt diesen Buchungen eine Kategorie.\n"},
      {"of all years",
       Rules,
       {"--open"},
       "Ohne Kategorie, alle Jahre: 3 Empf\xC3\xA4nger, 4 Buchungen\n\n"
       " Summe  Anzahl  Empf\xC3\xA4nger\n"
       "-45,00       1  VERSAND\n"
       " 12,00       1  FLOHMARKT\n"
       "-10,00       2  KIOSK\n\n"
       "Eine Zeile wie \xE2\x80\x9EKategorie: VERSAND\xE2\x80\x9C in @" +
           path + " gibt diesen Buchungen eine Kategorie.\n"},
      // Without rules every booking but the transfer is open, as with a file of comments.
      {"without rules",
       nullptr,
       {"--open", "--year", "2025"},
       "Es gibt keine Regeln (@" + path +
           " fehlt): jede Buchung ist \xE2\x80\x9EOhne Kategorie\xE2\x80\x9C, au\xC3\x9F" "er den Umbuchungen.\n\n"
           "Ohne Kategorie, 2025: 10 Empf\xC3\xA4nger, 12 Buchungen\n\n"
           "    Summe  Anzahl  Empf\xC3\xA4nger\n"
           " 2.000,00       1  GEHALT\n"
           "-1.650,00       2  MIETE\n"
           "   -70,00       1  ALDI\n"
           "   -50,00       1  REWE MARKT\n"
           "   -30,25       1  EDEKA\n"
           "   -20,00       1  Rewe\n"
           "    12,00       1  FLOHMARKT\n"
           "   -10,00       2  KIOSK\n"
           "   -10,00       1  KARTE\n"
           "     5,55       1  ZINSEN\n\n"
           "Eine Zeile wie \xE2\x80\x9EKategorie: GEHALT\xE2\x80\x9C in @" +
           path + " gibt diesen Buchungen eine Kategorie.\n"},
      // A year without bookings says so, rather than that every one has a category.
      {"without rules, a year without bookings",
       nullptr,
       {"--open", "--year", "1999"},
       "Es gibt keine Regeln (@" + path + " fehlt) und keine Buchungen (1999) au\xC3\x9F" "er Umbuchungen.\n"},
      {"with comments only",
       "# noch nichts\n",
       {"--open", "--year", "2025"},
       "Ohne Kategorie, 2025: 10 Empf\xC3\xA4nger, 12 Buchungen\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CategoryBooks books(c.rules);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(books.root);
    const Ran ran = kategorien(arguments);
    ASSERT_EQ(ran.code, 0) << ran.err;
    std::string expected = c.expected;
    for (size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@', at))
      expected.replace(at, 1, books.root);
    if (c.rules && std::string(c.rules)[0] == '#')
      EXPECT_EQ(ran.out.substr(0, expected.size()), expected);
    else
      EXPECT_EQ(ran.out, expected);
  }
  // Without rules the table says how to write the first, and changes nothing.
  CategoryBooks none(nullptr);
  const Ran table = kategorien({none.root});
  EXPECT_EQ(table.code, 0) << table.err;
  EXPECT_EQ(table.out.rfind("Es gibt noch keine Kategorien: " + none.root + "/kategorien.txt fehlt.\n", 0), 0u)
      << table.out;
  EXPECT_NE(table.out.find("    Lebensmittel: REWE | EDEKA | ALDI\n"), std::string::npos) << table.out;
  EXPECT_FALSE(pathExists(none.root + "/kategorien.txt"));
}

TEST(Kategorien, RefusesBrokenRulesBooksInUseDamagedBooksAndAWrongCommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // the installation directory is appended
    int code;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"a broken rules line", {}, 1, "/kategorien.txt, Zeile 3: \xE2\x80\x9ELEBENSMITTEL\xE2\x80\x9C ist weder eine Regel"},
      {"a broken rules line, open", {"--open"}, 1, "/kategorien.txt, Zeile 3:"},
      {"rules that are a directory", {}, 1, "/kategorien.txt: ist ein Verzeichnis, kein Text mit Regeln\n"},
      {"books in use", {}, 1, "Ein anderes Programm arbeitet gerade mit diesen B\xC3\xBC" "chern"},
      {"damaged books", {"--open"}, 1, "daten/konto2.dat: die L\xC3\xA4nge von 100 Bytes"},
      {"no year", {"--year", "25"}, 2, "--year nennt ein Jahr von 1980 bis 2079"},
      {"a year the books cannot hold", {"--year", "2100"}, 2, "--year nennt ein Jahr"},
      {"an unknown option", {"--all"}, 2, "Unbekannte Angabe: --all"},
      {"help", {"-h"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CategoryBooks books(std::string(c.name).rfind("a broken", 0) == 0 ? "# Haushalt\nWohnen: MIETE\nLEBENSMITTEL\n"
                                                                      : Rules);
    if (std::string(c.name) == "rules that are a directory") {
      ASSERT_EQ(::unlink((books.root + "/kategorien.txt").c_str()), 0);
      ASSERT_EQ(::mkdir((books.root + "/kategorien.txt").c_str(), 0700), 0);
    }
    if (std::string(c.name) == "damaged books") {
      std::vector<uint8_t> bytes = fileBytes("konto2.dat");
      bytes.resize(100);
      writeFileBytes("konto2.dat", bytes);
    }
    const std::vector<uint8_t> account = fileBytes("konto1.dat");
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(books.root);
    const bool held = std::string(c.name) == "books in use";
    if (held) {
      ASSERT_TRUE(lockBooks(books.root + "/daten", BooksAccess::Changing)) << "as tv holds it while it runs";
    }
    const Ran ran = kategorien(arguments);
    if (held) unlockBooks();
    EXPECT_EQ(ran.code, c.code);
    if (c.code == 0) {
      EXPECT_EQ(ran.out, "Aufruf: talvero-kategorien [--year JJJJ] [--open] [VERZEICHNIS]\n");
      EXPECT_EQ(ran.err, "");
    } else {
      EXPECT_EQ(ran.out, "");
      // The rules file is named by its full path.
      const std::string says = c.says[0] == '/' ? books.root + c.says : c.says;
      EXPECT_NE(ran.err.find(says), std::string::npos) << ran.err;
    }
    EXPECT_EQ(fileBytes("konto1.dat"), account);
    if (held) {
      EXPECT_EQ(kategorien(arguments).code, 0) << "once it has ended";
    }
  }
}
