// talvero-export --format html with kategorien.txt beside tv.ini: the section "Ausgaben nach
// Kategorie" holds each category's expenses per month and per whole year, each month's sum is
// the month's expenses above, the budgets' months over them are marked in words, and every
// figure is hledger's "Ausgaben:<Kategorie>" over the journal export of the same books. The
// page without the file is the page with it but for the section; many categories share the
// chart's last pattern, and every table still names each of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "store/records.hpp"
#include "support/books.hpp"
#include "support/pagetables.hpp"
#include "support/hledgertable.hpp"
#include "support/programrun.hpp"
#include "support/tempdir.hpp"

namespace {

const std::string Export = std::string(TALVERO_BIN_DIR) + "/talvero-export";

using Rows = std::vector<std::vector<std::string>>;

BookingRecord withMemo(BookingRecord booking, const std::string& memo) {
  booking.memo = memo;
  return booking;
}

void writeRules(const LaunchedInstallation& books, const std::string& text) {
  writeFileBytes(books.dir.path + "kategorien.txt", std::vector<uint8_t>(text.begin(), text.end()));
}

// GIRO and SPAR from November 2025 to April 2026: a payee in lower case, a category found by
// the memo, one with an umlaut found by a CP437 payee, a refund (income, no expense), a
// transfer of 300 from GIRO to SPAR, a booking not yet posted and one in the archive.
struct CategoryBooks {
  LaunchedInstallation books{{{"GIRO", "1000.00", 1000}, {"SPAR", "500.00", 500}}};
  std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  CategoryBooks() {
    writeBookingFile("konto1.dat", "GIRO", "1000.00", 1000,
                     {bookingOf("02.01.26", "MIETE", -800, 2), bookingOf("05.01.26", "Rewe Markt", -60),
                      bookingOf("15.01.26", "LOHN", 2000, 2), bookingOf("20.01.26", "EDEKA", -40),
                      bookingOf("03.02.26", "ALDI", -100.01), bookingOf("12.02.26", "KINO", -12.5),
                      bookingOf("01.03.26", "MIETE", -800, 2), bookingOf("01.03.26", "REWE", 5),
                      bookingOf("14.03.26", "B\x8e" "CKER", -25), bookingOf("15.03.26", "KIOSK", -7),
                      bookingOf("20.03.26", "UMBUCHUNG", -300),
                      withMemo(bookingOf("05.04.26", "REISEB\x9aRO", -450, 1, 0), "URLAUB")},
                     true);
    writeBookingFile("konto2.dat", "SPAR", "500.00", 500, {bookingOf("20.03.26", "UMBUCHUNG", 300)}, true);
    writeBookingFile("ablage1.dat", "", "", 0, {bookingOf("01.11.25", "REWE", -30)}, false);
  }
};

const char* const Rules =
    "# Haushalt\n"
    "Lebensmittel: REWE | EDEKA | ALDI\n"
    "Wohnen: MIETE\n"
    "Freizeit: KINO | URLAUB\n"
    "B\xC3\xA4" "ckerei: B\xC3\x84" "CKER\n"
    "\n"
    "Budget Lebensmittel: 100,00\n"
    "Budget Freizeit: 50,00\n"
    "Budget B\xC3\xA4" "ckerei: 20,00\n";

Ran exportOf(const std::string& root, const std::vector<std::string>& options) {
  std::vector<std::string> arguments = options;
  arguments.push_back(root);
  return runProgram(Export, arguments);
}

// hledger's balance of each "Ausgaben:" account per month ("2026-01") or year ("2026").
std::map<std::string, std::map<std::string, std::string>> hledgerExpenses(const std::string& journal,
                                                                          const std::string& period) {
  writeFileBytes("export.journal", std::vector<uint8_t>(journal.begin(), journal.end()));
  const Ran ran = runProgram("hledger",
                             {"-f", "export.journal", "balance", period, "--flat", "--no-total", "--empty", "-O", "csv",
                              "-b", "2025-01-01", "-e", "2027-01-01", "^Ausgaben:"},
                             "", {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(ran.code, 0) << ran.err;
  return hledgerTable(ran.out);
}

const char* const MonthNames[] = {"Januar", "Februar", "M\xC3\xA4rz", "April",   "Mai",      "Juni",
                                  "Juli",   "August",  "September",   "Oktober", "November", "Dezember"};

std::string isoMonth(const std::string& german) {
  const size_t blank = german.rfind(' ');
  for (int m = 0; m < 12; ++m)
    if (german.substr(0, blank) == MonthNames[m]) {
      char text[16];
      std::snprintf(text, sizeof text, "%s-%02d", german.substr(blank + 1).c_str(), m + 1);
      return text;
    }
  return "?";
}

}  // namespace

TEST(HtmlCategories, TheSectionsFiguresAreTheBookingsAndHledgersSums) {
  CategoryBooks books;
  writeRules(books.books, Rules);
  const Ran page = exportOf(books.root, {"--format", "html"});
  ASSERT_EQ(page.code, 0) << page.err;
  const std::string umlaut = "B\xC3\xA4" "ckerei";
  // Every category in the rules' order, "Ohne Kategorie" last; the transfer and the refund
  // are no expense; the booking not yet posted is one.
  EXPECT_EQ(tableRows(page.out, "kategorien-2025-2"),
            (Rows{{"Kategorie", "November 2025", "Dezember 2025"},
                  {"Lebensmittel", "-30,00", "0,00"},
                  {"Wohnen", "0,00", "0,00"},
                  {"Freizeit", "0,00", "0,00"},
                  {umlaut, "0,00", "0,00"},
                  {"Ohne Kategorie", "0,00", "0,00"},
                  {"Summe", "-30,00", "0,00"}}));
  EXPECT_EQ(tableRows(page.out, "kategorien-2026-1"),
            (Rows{{"Kategorie", "Januar 2026", "Februar 2026", "M\xC3\xA4rz 2026", "April 2026"},
                  {"Lebensmittel", "-100,00", "-100,01", "0,00", "0,00"},
                  {"Wohnen", "-800,00", "0,00", "-800,00", "0,00"},
                  {"Freizeit", "0,00", "-12,50", "0,00", "-450,00"},
                  {umlaut, "0,00", "0,00", "-25,00", "0,00"},
                  {"Ohne Kategorie", "0,00", "0,00", "-7,00", "0,00"},
                  {"Summe", "-900,00", "-112,51", "-832,00", "-450,00"}}));
  EXPECT_EQ(tableRows(page.out, "kategorien-jahr-2026"), (Rows{{"Kategorie", "Ausgaben", "Anteil"},
                                                               {"Lebensmittel", "-200,01", "9&#160;%"},
                                                               {"Wohnen", "-1.600,00", "70&#160;%"},
                                                               {"Freizeit", "-462,50", "20&#160;%"},
                                                               {umlaut, "-25,00", "1&#160;%"},
                                                               {"Ohne Kategorie", "-7,00", "0&#160;%"},
                                                               {"Summe", "-2.294,51", "100&#160;%"}}));
  EXPECT_EQ(tableRow(page.out, "kategorien-jahr-2025", "Summe"),
            (std::vector<std::string>{"Summe", "-30,00", "100&#160;%"}));
  EXPECT_EQ(page.out.find("Umbuchung</th>"), std::string::npos) << "transfers stand in no table of the section";

  // Each month's sum is its expenses in the table above the section.
  for (const auto& row : tableRows(page.out, "monate")) {
    if (row[0] == "Monat") continue;
    const std::string id = "kategorien-" + row[0].substr(row[0].size() - 4) + "-" +
                           (isoMonth(row[0]).substr(5) <= "06" ? "1" : "2");
    const Rows table = tableRows(page.out, id);
    ASSERT_FALSE(table.empty()) << id;
    size_t column = 0;
    while (column < table[0].size() && table[0][column] != row[0]) ++column;
    ASSERT_LT(column, table[0].size()) << row[0];
    EXPECT_EQ(table.back()[column], row[2]) << row[0];
  }

  // The budgets: a month at the budget to the cent is within it, one a cent over is marked.
  const std::string over = "\xE2\x96\xB2 \xC3\xBC" "ber Budget";
  struct Budget {
    const char* id;
    const char* caption;
    Rows months;  // month, expenses, share of the budget, mark
    const char* count;
  };
  const std::vector<Budget> budgets = {
      {"budget-1", "Lebensmittel: Budget 100,00 im Monat",
       {{"November 2025", "-30,00", "30&#160;%", ""},
        {"Dezember 2025", "0,00", "0&#160;%", ""},
        {"Januar 2026", "-100,00", "100&#160;%", ""},
        {"Februar 2026", "-100,01", "100&#160;%", over},
        {"M\xC3\xA4rz 2026", "0,00", "0&#160;%", ""},
        {"April 2026", "0,00", "0&#160;%", ""}},
       "1 von 6 Monaten"},
      {"budget-3", "Freizeit: Budget 50,00 im Monat",
       {{"November 2025", "0,00", "0&#160;%", ""},
        {"Dezember 2025", "0,00", "0&#160;%", ""},
        {"Januar 2026", "0,00", "0&#160;%", ""},
        {"Februar 2026", "-12,50", "25&#160;%", ""},
        {"M\xC3\xA4rz 2026", "0,00", "0&#160;%", ""},
        {"April 2026", "-450,00", "900&#160;%", over}},
       "1 von 6 Monaten"},
      {"budget-4", "B\xC3\xA4" "ckerei: Budget 20,00 im Monat",
       {{"November 2025", "0,00", "0&#160;%", ""},
        {"Dezember 2025", "0,00", "0&#160;%", ""},
        {"Januar 2026", "0,00", "0&#160;%", ""},
        {"Februar 2026", "0,00", "0&#160;%", ""},
        {"M\xC3\xA4rz 2026", "-25,00", "125&#160;%", over},
        {"April 2026", "0,00", "0&#160;%", ""}},
       "1 von 6 Monaten"},
  };
  for (const Budget& b : budgets) {
    SCOPED_TRACE(b.id);
    Rows expected{{"Monat", "Ausgaben", "vom Budget", "Hinweis"}};
    expected.insert(expected.end(), b.months.begin(), b.months.end());
    expected.push_back({"\xC3\xBC" "ber Budget", b.count});
    EXPECT_EQ(tableRows(page.out, b.id), expected);
    const std::string section = sectionOf(page.out, "kategorien");
    EXPECT_NE(section.find("id=\"" + std::string(b.id) + "\">\n<caption>" + b.caption + "</caption>"),
              std::string::npos);
  }
  EXPECT_TRUE(tableRows(page.out, "budget-2").empty()) << "Wohnen has no budget";
  // Over budget is bold as well as in words, so it prints without colour.
  EXPECT_NE(page.out.find("<tr class=\"ueber\"><th scope=\"row\">Februar 2026</th><td>-100,01</td>"),
            std::string::npos);

  // hledger over the journal of the same books: each category's expenses per month and year.
  if (!programOnPath("hledger")) GTEST_SKIP() << "hledger is not installed: the page is not compared with it";
  const Ran journal = exportOf(books.root, {"--format", "journal", "--archive"});
  ASSERT_EQ(journal.code, 0) << journal.err;
  const auto monthly = hledgerExpenses(journal.out, "-M");
  const auto yearly = hledgerExpenses(journal.out, "-Y");
  std::vector<std::string> accounts;
  for (const auto& [account, sums] : yearly) accounts.push_back(account);
  EXPECT_EQ(accounts, (std::vector<std::string>{"Ausgaben:B\xC3\xA4" "ckerei", "Ausgaben:Freizeit",
                                                "Ausgaben:Lebensmittel", "Ausgaben:Ohne Kategorie",
                                                "Ausgaben:Wohnen"}))
      << "no transfer among the expenses";
  size_t compared = 0;
  for (const char* id : {"kategorien-2025-2", "kategorien-2026-1"}) {
    const Rows table = tableRows(page.out, id);
    for (size_t row = 1; row + 1 < table.size(); ++row)
      for (size_t column = 1; column < table[0].size(); ++column) {
        const std::string account = "Ausgaben:" + table[row][0];
        const std::string month = isoMonth(table[0][column]);
        const std::string seen = monthly.count(account) && monthly.at(account).count(month)
                                     ? monthly.at(account).at(month)
                                     : "0";
        EXPECT_EQ(plain(table[row][column]), cents(-std::stod(seen))) << account << " " << month;
        ++compared;
      }
  }
  EXPECT_EQ(compared, 5u * 6u);
  for (const char* year : {"2025", "2026"})
    for (const auto& row : tableRows(page.out, std::string("kategorien-jahr-") + year)) {
      if (row[0] == "Kategorie" || row[0] == "Summe") continue;
      const std::string account = "Ausgaben:" + row[0];
      const std::string seen =
          yearly.count(account) && yearly.at(account).count(year) ? yearly.at(account).at(year) : "0";
      EXPECT_EQ(plain(row[1]), cents(-std::stod(seen))) << account << " " << year;
    }
}

// Without kategorien.txt the page has no categories; with it, the page is the same but for
// the section and its style, also where the months shown cut a year.
TEST(HtmlCategories, ThePageWithoutRulesIsThePageWithThemButForTheSection) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
  };
  const std::vector<Case> cases = {{"all months", {}}, {"February to March", {"--from", "02.2026", "--to", "03.2026"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CategoryBooks books;
    std::vector<std::string> options{"--format", "html"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const Ran without = exportOf(books.root, options);
    ASSERT_EQ(without.code, 0) << without.err;
    EXPECT_EQ(without.out.find("ategorie"), std::string::npos);
    writeRules(books.books, Rules);
    const Ran with = exportOf(books.root, options);
    ASSERT_EQ(with.code, 0) << with.err;
    std::string stripped = with.out;
    const size_t style = stripped.find("<style>\ntable.zahlen tr.ueber");
    ASSERT_NE(style, std::string::npos);
    stripped.erase(style, stripped.find("</style>\n", style) + 9 - style);
    const size_t section = stripped.find("<section class=\"seite\" id=\"kategorien\">");
    ASSERT_NE(section, std::string::npos);
    EXPECT_LT(stripped.find("id=\"einnahmen-ausgaben\""), section) << "after the months' income and expenses";
    stripped.erase(section, stripped.find("</section>\n", section) + 11 - section);
    EXPECT_EQ(stripped, without.out);
    // The year is whole where the months shown cut it: its table counts January and April.
    EXPECT_EQ(tableRow(with.out, "kategorien-jahr-2026", "Freizeit"),
              (std::vector<std::string>{"Freizeit", "-462,50", "20&#160;%"}));
  }
}

// Nine categories with expenses: the chart has the six largest in their own patterns and the
// other three together, from the bottom up; each table names all ten categories.
TEST(HtmlCategories, ManyCategoriesShareTheChartsLastPatternButNotTheTables) {
  LaunchedInstallation books{{{"GIRO", "1000.00", 1000}}};
  std::string rules;
  std::vector<BookingRecord> bookings;
  for (int n = 1; n <= 9; ++n) {
    rules += "Kategorie " + std::to_string(n) + ": LADEN " + std::to_string(n) + "\n";
    bookings.push_back(bookingOf("0" + std::to_string(n) + ".05.26", "LADEN " + std::to_string(n), -10.0 * n));
  }
  writeRules(books, rules);
  writeBookingFile("konto1.dat", "GIRO", "1000.00", 1000, bookings, true);
  const Ran page = exportOf(books.dir.path.substr(0, books.dir.path.size() - 1), {"--format", "html"});
  ASSERT_EQ(page.code, 0) << page.err;
  const std::string section = sectionOf(page.out, "kategorien");
  std::vector<std::string> pieces;
  for (size_t at = section.find("<rect class=\"kategorie\""); at != std::string::npos;
       at = section.find("<rect class=\"kategorie\"", at + 1)) {
    const size_t title = section.find("<title>", at) + 7;
    const size_t fill = section.find("fill=\"", at) + 6;
    pieces.push_back(section.substr(fill, section.find('"', fill) - fill) + " " +
                     section.substr(title, section.find("</title>", title) - title));
  }
  EXPECT_EQ(pieces, (std::vector<std::string>{
                        "url(#muster-0) Kategorie 9: -90,00", "url(#muster-1) Kategorie 8: -80,00",
                        "url(#muster-2) Kategorie 7: -70,00", "url(#muster-3) Kategorie 6: -60,00",
                        "url(#muster-4) Kategorie 5: -50,00", "url(#muster-5) Kategorie 4: -40,00",
                        "url(#muster-6) \xC3\xBC" "brige Kategorien: -60,00"}));
  EXPECT_NE(section.find("</svg> \xC3\xBC" "brige Kategorien (zusammen; jede einzeln in den Tabellen)"),
            std::string::npos);
  for (const char* id : {"kategorien-2026-1", "kategorien-jahr-2026"}) {
    const Rows table = tableRows(page.out, id);
    ASSERT_EQ(table.size(), 12u) << id;
    for (int n = 1; n <= 9; ++n) {
      EXPECT_EQ(table[static_cast<size_t>(n)][0], "Kategorie " + std::to_string(n));
      EXPECT_EQ(table[static_cast<size_t>(n)][1], "-" + std::to_string(10 * n) + ",00");
    }
    EXPECT_EQ(table[10][0], "Ohne Kategorie");
    EXPECT_EQ(table[11][1], "-450,00");
  }
  EXPECT_EQ(section.find("Budgets je Monat"), std::string::npos) << "no budget, no budgets' tables";
}
