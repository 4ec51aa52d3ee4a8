// talvero-export --format html on small books made for one rule each: a transfer between two
// accounts of the page is no income and no expense of all accounts together; the plan counts
// in the planned balance; every axis label lies inside its figure; a year without bookings is
// named at its table; the legend says in plain words what is planned.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/books.hpp"
#include "support/pagetables.hpp"
#include "support/programrun.hpp"
#include "support/tempdir.hpp"

namespace {

const std::string Export = std::string(TALVERO_BIN_DIR) + "/talvero-export";

Ran exportPage(const std::string& root, const std::vector<std::string>& options) {
  std::vector<std::string> arguments{"--format", "html"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(root);
  return runProgram(Export, arguments);
}

std::string rootOf(const LaunchedInstallation& books) { return books.dir.path.substr(0, books.dir.path.size() - 1); }

// The German amounts of a column of table `id`, row by row.
std::vector<std::string> column(const std::string& page, const std::string& id, size_t cell) {
  std::vector<std::string> values;
  const auto rows = tableRows(page, id);
  for (size_t row = 1; row < rows.size(); ++row) values.push_back(rows[row].at(cell));
  return values;
}

}  // namespace

// GIRO -500 "SPAREN" and SPAR +500 "SPAREN" on one day, as the transfer dialog stores them:
// December's income stays the salary, its expenses the shop, and the year's table says how
// much of its sums is the transfer, over the whole year whatever months are shown. Bookings
// that differ in a text or the day, or a transfer to an account not on the page, are income
// and expenses as any other.
TEST(HtmlPage, ATransferBetweenTwoAccountsOfThePageIsNoIncomeOrExpense) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* sparDate;
    const char* sparMemo;
    bool archived;        // SPAR's half lies in its archive, a closing folded it into the opening text
    const char* month;    // the month looked at
    const char* income;   // its income and expenses, all accounts together
    const char* expenses;
    const char* largest;  // the first of the largest expenses
    const char* yearIncome;
    const char* yearExpenses;
    const char* transferIn;  // the year's line "davon Umbuchungen"
    const char* transferOut;
    const char* giro;        // GIRO's balance at the month's end
  };
  const std::vector<Case> cases = {
      {"a transfer", {}, "10.12.25", "MEMO", false, "Dezember 2025", "2.000,00", "-80,00", "LADEN", "2.500,00",
       "-630,00", "500,00", "-500,00", "2.370,00"},
      {"its half in the archive", {}, "10.12.25", "MEMO", true, "Dezember 2025", "2.000,00", "-80,00", "LADEN",
       "2.500,00", "-630,00", "500,00", "-500,00", "2.370,00"},
      {"another memo", {}, "10.12.25", "ZINS", false, "Dezember 2025", "2.500,00", "-580,00", "SPAREN", "2.500,00",
       "-630,00", "0,00", "0,00", "2.370,00"},
      {"another day", {}, "11.12.25", "MEMO", false, "Dezember 2025", "2.500,00", "-580,00", "SPAREN", "2.500,00",
       "-630,00", "0,00", "0,00", "2.370,00"},
      {"the other account not on the page", {"--accounts", "1"}, "10.12.25", "MEMO", false, "Dezember 2025",
       "2.000,00", "-580,00", "SPAREN", "2.000,00", "-630,00", "0,00", "0,00", "2.370,00"},
      {"December alone", {"--from", "12.2025"}, "10.12.25", "MEMO", false, "Dezember 2025", "2.000,00", "-80,00",
       "LADEN", "2.500,00", "-630,00", "500,00", "-500,00", "2.370,00"},
      {"up to November", {"--to", "11.2025"}, "10.12.25", "MEMO", false, "November 2025", "0,00", "-50,00", "MIETE",
       "2.500,00", "-630,00", "500,00", "-500,00", "950,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchedInstallation books{{{"GIRO", "1000.00", 1000}, {"SPAR", "500.00", 500}}};
    writeBookingFile("konto1.dat", "GIRO", "1000.00", 1000,
                     {bookingOf("01.11.25", "MIETE", -50), bookingOf("01.12.25", "LOHN", 2000),
                      bookingOf("05.12.25", "LADEN", -80), bookingOf("10.12.25", "SPAREN", -500)},
                     true);
    BookingRecord saved = bookingOf(c.sparDate, "SPAREN", 500);
    saved.memo = c.sparMemo;
    if (c.archived) {
      writeBookingFile("konto2.dat", "SPAR", "1000.00", 1000, {}, true);
      writeBookingFile("ablage2.dat", "", "", 0, {saved}, false);
    } else {
      writeBookingFile("konto2.dat", "SPAR", "500.00", 500, {saved}, true);
    }
    const Ran page = exportPage(rootOf(books), c.options);
    ASSERT_EQ(page.code, 0) << page.err;

    EXPECT_EQ(tableRow(page.out, "monate", c.month), (std::vector<std::string>{c.month, c.income, c.expenses}));
    const auto largest = tableRows(page.out, "ausgaben");
    ASSERT_GE(largest.size(), 2u);
    EXPECT_EQ(largest[1][0], c.largest);
    if (std::string(c.transferIn) != "0,00") {
      for (const auto& row : largest) EXPECT_NE(row[0], "SPAREN");
    }
    // The year as the balance screen counts it, and how much of it moved between the accounts.
    EXPECT_EQ(tableRow(page.out, "jahr-2025", "Summe"),
              (std::vector<std::string>{"Summe", c.yearIncome, c.yearExpenses}));
    EXPECT_EQ(tableRow(page.out, "jahr-2025", "davon Umbuchungen"),
              (std::vector<std::string>{"davon Umbuchungen", c.transferIn, c.transferOut}));
    // Each account's own line keeps its transfer.
    EXPECT_EQ(tableRow(page.out, "saldo-konto-1", c.month).at(1), c.giro);
  }
}

// The dashed line and the column "mit geplanten Buchungen" add to the posted balance the
// account's bookings not yet posted and its plan (vorlN.dat), each in its month, for each
// account and for all together; the plan's months are shown. The bars stay as the balance
// screen counts: without the plan.
TEST(HtmlPage, ThePlanCountsInThePlannedBalanceInItsMonth) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> months;
    std::vector<std::string> giroPosted;
    std::vector<std::string> giroPlanned;
    std::vector<std::string> sparPlanned;
    std::vector<std::string> allPlanned;
  };
  const std::vector<Case> cases = {
      {"all",
       {},
       {"Januar 2026", "Februar 2026", "M\xC3\xA4rz 2026", "April 2026"},
       {"600,00", "600,00", "600,00", "600,00"},
       {"600,00", "300,00", "-100,00", "100,00"},
       {"500,00", "500,00", "505,00", "505,00"},
       {"1.100,00", "800,00", "405,00", "605,00"}},
      {"up to March",
       {"--to", "03.2026"},
       {"Januar 2026", "Februar 2026", "M\xC3\xA4rz 2026"},
       {"600,00", "600,00", "600,00"},
       {"600,00", "300,00", "-100,00"},
       {"500,00", "500,00", "505,00"},
       {"1.100,00", "800,00", "405,00"}},
      {"the account with a plan alone", {"--accounts", "2"}, {"M\xC3\xA4rz 2026"}, {}, {}, {"505,00"}, {"505,00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchedInstallation books{{{"GIRO", "1000.00", 1000}, {"SPAR", "500.00", 500}}};
    writeBookingFile("konto1.dat", "GIRO", "1000.00", 1000,
                     {bookingOf("05.01.26", "MIETE", -400, 2), bookingOf("05.03.26", "MIETE", -400, 2, 0)}, true);
    writeBookingFile("vorl1.dat", "GIRO", "600.00", 600,
                     {bookingOf("15.02.26", "URLAUB", -300, 1, 0), bookingOf("01.04.26", "BONUS", 200, 1, 0)}, false);
    writeBookingFile("vorl2.dat", "SPAR", "500.00", 500, {bookingOf("10.03.26", "ZINS", 5, 1, 0)}, false);
    const Ran page = exportPage(rootOf(books), c.options);
    ASSERT_EQ(page.code, 0) << page.err;
    EXPECT_EQ(column(page.out, "saldo-alle", 0), c.months);
    EXPECT_EQ(column(page.out, "saldo-alle", 2), c.allPlanned);
    EXPECT_EQ(column(page.out, "saldo-konto-2", 2), c.sparPlanned);
    EXPECT_NE(sectionOf(page.out, "konto-2").find("<polyline class=\"geplant\""), std::string::npos);
    EXPECT_NE(sectionOf(page.out, "alle").find("<polyline class=\"geplant\""), std::string::npos);
    if (!c.giroPlanned.empty()) {
      EXPECT_EQ(column(page.out, "saldo-konto-1", 1), c.giroPosted);
      EXPECT_EQ(column(page.out, "saldo-konto-1", 2), c.giroPlanned);
      EXPECT_EQ(tableRow(page.out, "monate", "Februar 2026"),
                (std::vector<std::string>{"Februar 2026", "0,00", "0,00"}));
    }
  }
}

// Each label of a chart, at the chart's font size and at most 0.7 em a character (wider than
// the digits and letters of DejaVu Sans, Liberation Sans or Arial run), lies inside its figure:
// the last month's label is not cut at the right edge, nor a long amount at the left; also in
// the chart by category, where kategorien.txt gives rules and there are expenses.
TEST(HtmlPage, EveryAxisLabelLiesInsideItsFigure) {
  struct Case {
    const char* name;
    Account giro;
    std::vector<BookingRecord> bookings;
  };
  std::vector<BookingRecord> monthly;
  for (int month = 1; month <= 13; ++month)
    monthly.push_back(bookingOf("01." + std::to_string((month - 1) % 12 + 1) + "." + (month > 12 ? "26" : "25"),
                                "MIETE", -400, 2));
  const std::vector<Case> cases = {
      {"a year and its next January", {"GIRO", "1000.00", 1000}, monthly},
      {"one month", {"GIRO", "1000.00", 1000}, {bookingOf("01.05.26", "LOHN", 2000)}},
      {"millions", {"GIRO", "-9999999.99", -9999999.99},
       {bookingOf("01.01.26", "LOHN", 9999999.99), bookingOf("01.12.26", "LADEN", -9999999.99)}},
      {"twenty-seven years", {"GIRO", "1000.00", 1000},
       {bookingOf("01.01.00", "LOHN", 2000), bookingOf("01.12.26", "LADEN", -80)}},
  };
  for (const Case& c : cases)
  for (const bool rules : {false, true}) {
    SCOPED_TRACE(c.name + std::string(rules ? ", with rules" : ""));
    LaunchedInstallation books{{c.giro}};
    writeBookingFile("konto1.dat", "GIRO", c.giro.openingText, c.giro.opening, c.bookings, true);
    const std::string text = "Wohnen: MIETE\nEinkauf: LADEN\n";
    if (rules) writeFileBytes(books.dir.path + "kategorien.txt", std::vector<uint8_t>(text.begin(), text.end()));
    bool expenses = false;
    for (const BookingRecord& b : c.bookings) expenses = expenses || b.amount < 0;
    const Ran page = exportPage(rootOf(books), {});
    ASSERT_EQ(page.code, 0) << page.err;
    const auto attribute = [](const std::string& tag, const std::string& name) {
      const size_t at = tag.find(" " + name + "=\"");
      if (at == std::string::npos) return std::string();
      const size_t start = at + name.size() + 3;
      return tag.substr(start, tag.find('"', start) - start);
    };
    size_t figures = 0;
    size_t labels = 0;
    for (size_t svg = page.out.find("<svg class=\"diagramm"); svg != std::string::npos;
         svg = page.out.find("<svg class=\"diagramm", svg + 1)) {
      ++figures;
      const std::string chart = page.out.substr(svg, page.out.find("</svg>", svg) - svg);
      const std::string head = chart.substr(0, chart.find('>'));
      const std::string viewBox = attribute(head, "viewBox");
      ASSERT_EQ(viewBox.rfind("0 0 ", 0), 0u) << head;
      const double width = std::atof(viewBox.substr(4).c_str());
      const double height = std::atof(viewBox.substr(viewBox.find(' ', 4)).c_str());
      const double size = std::atof(attribute(head, "font-size").c_str());
      ASSERT_GT(width, 0);
      ASSERT_GT(size, 0);
      for (size_t at = chart.find("<text "); at != std::string::npos; at = chart.find("<text ", at + 1)) {
        ++labels;
        const std::string tag = chart.substr(at, chart.find('>', at) - at);
        const size_t open = chart.find('>', at) + 1;
        const std::string text = chart.substr(open, chart.find("</text>", open) - open);
        size_t characters = 0;
        for (const char b : text)
          if ((static_cast<unsigned char>(b) & 0xC0) != 0x80) ++characters;
        const double extent = static_cast<double>(characters) * 0.7 * size;
        const double x = std::atof(attribute(tag, "x").c_str());
        const double y = std::atof(attribute(tag, "y").c_str());
        const std::string anchor = attribute(tag, "text-anchor");
        const double left = anchor == "end" ? x - extent : anchor == "middle" ? x - extent / 2 : x;
        EXPECT_GE(left, 0) << text << " at " << x;
        EXPECT_LE(left + extent, width) << text << " at " << x;
        EXPECT_GE(y - size, 0) << text;
        EXPECT_LE(y + size / 4, height) << text;
      }
    }
    EXPECT_EQ(figures, rules && expenses ? 4u : 3u) << "all together, the bars, GIRO, the categories";
    EXPECT_GT(labels, 3 * 4u);
  }
}

// The balance screen shows 0,00 as "Anf. Saldo" and "Endsaldo" of a year without bookings; the
// page carries the balance through it and says so at that year's table.
TEST(HtmlPage, AYearWithoutBookingsSaysTheBalanceIsCarriedThroughIt) {
  LaunchedInstallation books{{{"GIRO", "1000.00", 1000}}};
  writeBookingFile("konto1.dat", "GIRO", "1000.00", 1000,
                   {bookingOf("01.06.24", "LOHN", 200), bookingOf("01.06.26", "LADEN", -50)}, true);
  const Ran page = exportPage(rootOf(books), {});
  ASSERT_EQ(page.code, 0) << page.err;
  const std::string note =
      "Die Kontenbilanz zeigt f\xC3\xBCr ein Jahr ohne Buchungen 0,00 als \xE2\x80\x9E"
      "Anf. Saldo\xE2\x80\x9C und \xE2\x80\x9E"
      "Endsaldo\xE2\x80\x9C; hier l\xC3\xA4uft der Saldo durch das Jahr weiter.";
  struct Case {
    int year;
    bool empty;
    const char* opening;
  };
  const std::vector<Case> cases = {{2024, false, "1.000,00"}, {2025, true, "1.200,00"}, {2026, false, "1.200,00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    const std::string id = "jahr-" + std::to_string(c.year);
    const size_t table = page.out.find("id=\"" + id + "\"");
    ASSERT_NE(table, std::string::npos);
    const std::string caption = page.out.substr(table, page.out.find("</caption>", table) - table);
    EXPECT_EQ(caption.find(note) != std::string::npos, c.empty) << caption;
    EXPECT_EQ(tableRow(page.out, id, "Anf. Saldo").at(1), c.opening);
  }
}

// The legend under each balance chart names what "geplant" holds as a household says it.
TEST(HtmlPage, TheLegendSaysWhichBookingsArePlanned) {
  LaunchedInstallation books{{{"GIRO", "1000.00", 1000}, {"SPAR", "500.00", 500}}};
  writeBookingFile("konto1.dat", "GIRO", "1000.00", 1000, {bookingOf("05.01.26", "MIETE", -400, 2)}, true);
  const Ran page = exportPage(rootOf(books), {});
  ASSERT_EQ(page.code, 0) << page.err;
  const auto planned = [](const std::string& whose) {
    return "</svg> mit geplanten Buchungen: was im Plan " + whose +
           " steht (\xE2\x80\x9EPlanung\xE2\x80\x9C) und was schon eingetragen, aber noch nicht gebucht ist, "
           "etwa mit einem Datum nach heute</p>";
  };
  for (const auto& [section, whose] : std::vector<std::pair<std::string, std::string>>{
           {"alle", "der Konten"}, {"konto-1", "des Kontos"}, {"konto-2", "des Kontos"}}) {
    SCOPED_TRACE(section);
    EXPECT_NE(sectionOf(page.out, section).find(planned(whose)), std::string::npos);
  }
  EXPECT_NE(sectionOf(page.out, "einnahmen-ausgaben")
                .find("ohne den Plan und ohne Umbuchungen zwischen den Konten der Seite"),
            std::string::npos);
}
