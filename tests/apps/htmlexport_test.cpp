// talvero-export --format html as a program: on three accounts over three years, one of them
// closed by the program's own closing, every figure of the page's tables is the program's own
// sum (the balance screen's years, the editor's "Endsaldo:", hledger's month-end balances over
// the journal export); the texts of the books stay texts; an empty period and an account
// without bookings; and the page as headless Chromium renders it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "platform/today.hpp"
#include "reports/reportoutput.hpp"
#include "reports/yearbalance.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/hledgertable.hpp"
#include "support/pagetables.hpp"
#include "support/programrun.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

const std::string Export = std::string(TALVERO_BIN_DIR) + "/talvero-export";

// GIRO, SPAR and BAR from 2024 to 2026, every frequency, a transfer of 300 from GIRO to SPAR,
// umlauts, a payee that is markup, and bookings planned past the tests' today (23.12.2026);
// then GIRO and SPAR closed by the program up to its proposal, September 2026, so that their
// older bookings lie in the archive, the posted ones folded into the opening texts.
struct PageBooks {
  LaunchedInstallation books{{{"GIRO", "1000.00", 1000}, {"SPAR", "500.00", 500}, {"BAR & <B>", "50.00", 50}}};
  std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  PageBooks() {
    writeBookingFile("konto1.dat", "GIRO", "1000.00", 1000,
                     {bookingOf("15.01.24", "LOHN", 2500, 2), bookingOf("01.02.24", "MIETE", -800, 2),
                      bookingOf("10.03.24", "<script>x(\"1\")&'</script>", -12.34),
                      bookingOf("01.04.24", "VERSICHERUNG", -240, 3), bookingOf("15.07.24", "STROM", -95.5, 4),
                      bookingOf("01.12.24", "BEITRAG", -60, 5), bookingOf("15.01.25", "LOHN", 2550, 2),
                      bookingOf("01.02.25", "MIETE", -820, 2), bookingOf("20.05.25", "UMBUCHUNG", -300),
                      bookingOf("01.10.25", "STROM", -101.2, 4), bookingOf("24.12.25", "GESCHENK", -45.99),
                      bookingOf("15.01.26", "LOHN", 2600, 2), bookingOf("01.02.26", "MIETE", -850, 2),
                      bookingOf("03.06.26", "M\x9aLLER & S\x99HNE", -1234.56), bookingOf("01.11.26", "BEITRAG", -65, 5),
                      bookingOf("28.12.26", "MIETE", -850, 2, 0), bookingOf("15.01.27", "LOHN", 2600, 2, 0)},
                     true);
    writeBookingFile("konto2.dat", "SPAR", "500.00", 500,
                     {bookingOf("31.12.24", "ZINSEN", 4.2, 5), bookingOf("20.05.25", "UMBUCHUNG", 300),
                      bookingOf("31.12.25", "ZINSEN", 6.8, 5), bookingOf("01.02.27", "ZINS", 3, 1, 0)},
                     true);
    writeBookingFile("konto3.dat", "BAR & <B>", "50.00", 50,
                     {bookingOf("02.03.24", "KAFFEE", -3.2), bookingOf("05.08.25", "KAFFEE", -3.5),
                      bookingOf("10.10.26", "MARKT", -27.45)},
                     true);
    // "Abschluß", accounts 1 and 2 marked, "   Starten   ", the proposed month taken.
    Script s;
    s.at(3000);
    s.step = 400;
    s.click(260, 225).click(150, 122).click(150, 134).click(360, 135).key(13).wait(1000);
    HeadlessRun headless(s);
    runMainMenuUntilScriptEnds();
  }
};

std::string saved(const std::string& name, const std::string& text) {
  writeFileBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
  return name;
}

double endBalance(int n) {
  BookingFile file = openBookingFile("konto" + std::to_string(n) + ".dat");
  const double balance = closingBalance(file);
  closeFile(file);
  return balance;
}

// "Konten:NAME" -> month ("2024-01") -> balance at its end, as hledger reads the journal.
std::map<std::string, std::map<std::string, std::string>> monthEnds(const std::string& journal, bool cleared,
                                                                    const std::string& begin, const std::string& end) {
  std::vector<std::string> arguments{"-f",         saved("export.journal", journal),
                                     "balance",    "-M",
                                     "-H",         "--flat",
                                     "--no-total", "--empty",
                                     "-O",         "csv",
                                     "-b",         begin,
                                     "-e",         end,
                                     "^Konten"};
  if (cleared) arguments.push_back("--cleared");
  const Ran ran = runProgram("hledger", arguments, "", {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(ran.code, 0) << ran.err;
  return hledgerTable(ran.out);
}

// "Konten:NAME" -> the month ("2024-12") and amount of its opening transaction in the journal.
std::map<std::string, std::pair<std::string, std::string>> openings(const std::string& journal) {
  const Ran ran = runProgram(
      "hledger", {"-f", saved("export.journal", journal), "register", "-O", "csv", "desc:^Anfangssaldo", "^Konten"}, "",
      {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(ran.code, 0) << ran.err;
  std::map<std::string, std::pair<std::string, std::string>> seen;
  std::istringstream lines(ran.out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell.substr(1, cell.size() - 2));
    if (fields.size() == 7 && fields[0] != "txnidx") seen[fields[4]] = {fields[1].substr(0, 7), fields[5]};
  }
  return seen;
}

const char* const Months[] = {"Januar", "Februar", "M\xC3\xA4rz", "April",   "Mai",      "Juni",
                              "Juli",   "August",  "September",   "Oktober", "November", "Dezember"};

// "2024-01" for "Januar 2024".
std::string isoMonth(const std::string& german) {
  const size_t blank = german.rfind(' ');
  for (int m = 0; m < 12; ++m)
    if (german.substr(0, blank) == Months[m]) {
      char text[16];
      std::snprintf(text, sizeof text, "%s-%02d", german.substr(blank + 1).c_str(), m + 1);
      return text;
    }
  return "?";
}

Ran exportPage(const std::vector<std::string>& options, const std::string& root) {
  std::vector<std::string> arguments{"--format", "html"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(root);
  return runProgram(Export, arguments);
}

}  // namespace

TEST(HtmlExport, EveryFigureOfThePageIsTheProgramsOwnSum) {
  PageBooks books;
  ASSERT_EQ(headerOf("ablage1.dat").number, 14) << "the closing moved GIRO's bookings up to the one of June 2026";
  ASSERT_GT(headerOf("ablage2.dat").number, 0);
  const bool hledger = programOnPath("hledger");
  if (!hledger) std::printf("hledger is not installed: the month-end balances against it are skipped\n");
  SelectionFlags all{};
  all[1] = all[2] = all[3] = 1;
  {
    const Ran page = exportPage({}, books.root);
    ASSERT_EQ(page.code, 0) << page.err;
    // The page always holds the archive: its months must add up to its years.
    EXPECT_EQ(page.out, exportPage({"--archive"}, books.root).out);

    // Each year as the balance screen shows it, the archive always counted.
    for (int year = 2024; year <= 2027; ++year) {
      SCOPED_TRACE(year);
      const YearBalance sums = computeYearBalance(all, 3, year);
      const auto rows = tableRows(page.out, "jahr-" + std::to_string(year));
      ASSERT_EQ(rows.size(), 10u);
      for (size_t f = Once; f <= Yearly; ++f) {
        EXPECT_EQ(plain(rows[f][1]), cents(sums.income[f])) << rows[f][0];
        EXPECT_EQ(plain(rows[f][2]), cents(sums.expenses[f])) << rows[f][0];
      }
      EXPECT_EQ(rows[6][0], "Summe");
      EXPECT_EQ(plain(rows[6][1]), cents(sums.incomeTotal));
      EXPECT_EQ(plain(rows[6][2]), cents(sums.expenseTotal));
      // The transfer of 300 from GIRO to SPAR, both halves archived by the closing.
      EXPECT_EQ(rows[7], (std::vector<std::string>{"davon Umbuchungen", year == 2025 ? "300,00" : "0,00",
                                                   year == 2025 ? "-300,00" : "0,00"}));
      EXPECT_EQ(rows[8][0], "Anf. Saldo");
      EXPECT_EQ(plain(rows[8][1]), cents(sums.openingSum));
      EXPECT_EQ(rows[9][0], "Endsaldo");
      EXPECT_EQ(plain(rows[9][1]), cents(sums.endBalance));
    }
    EXPECT_EQ(plain(tableRows(page.out, "jahr-2026")[8][1]), "4429.27")
        << "the fixture's own figure: 1550 and all of 2024 and 2025";

    // The month-end balances: the last posted one is the editor's "Endsaldo:", and each month
    // is hledger's balance over the journal of the same books, posted and with the planned.
    // The journal opens an account on the day of its first booking; on the page it has its
    // opening balance from the first month on.
    std::map<std::string, std::vector<std::vector<std::string>>> tables;
    for (const char* id : {"saldo-konto-1", "saldo-konto-2", "saldo-konto-3", "saldo-alle"}) {
      tables[id] = tableRows(page.out, id);
      ASSERT_EQ(tables[id].size(), 39u) << id;
      EXPECT_EQ(tables[id][1][0], "Januar 2024") << "the first month with a booking";
      EXPECT_EQ(tables[id].back()[0], "Februar 2027");
    }
    for (int n = 1; n <= 3; ++n)
      EXPECT_EQ(plain(tables["saldo-konto-" + std::to_string(n)][tables["saldo-alle"].size() - 1][1]),
                cents(endBalance(n)));
    {
      // GIRO's "Endsaldo:" as its booking editor shows it, opened from the main menu.
      HeadlessRun headless(openFirstAccount());
      runMainMenuUntilScriptEnds();
      const std::string shown = textAt(421, 369, 23);
      EXPECT_EQ(shown, "Endsaldo:" + std::string(14 - tables["saldo-konto-1"].back()[1].size(), ' ') +
                           tables["saldo-konto-1"].back()[1]);
      EXPECT_EQ(shown, "Endsaldo:      4.025,41") << "the fixture's own figure";
    }
    for (size_t row = 1; row < tables["saldo-alle"].size(); ++row)
      for (const size_t column : {1, 2}) {
        double sum = 0;
        for (int n = 1; n <= 3; ++n) sum += std::stod(plain(tables["saldo-konto-" + std::to_string(n)][row][column]));
        EXPECT_EQ(plain(tables["saldo-alle"][row][column]), cents(sum));
      }
    if (hledger) {
      const Ran journal = runProgram(Export, {"--archive", books.root});
      ASSERT_EQ(journal.code, 0) << journal.err;
      const auto opened = openings(journal.out);
      ASSERT_EQ(opened.size(), 3u);
      EXPECT_EQ(opened.at("Konten:SPAR").first, "2024-12");
      for (const bool cleared : {true, false}) {
        const auto seen = monthEnds(journal.out, cleared, "2024-01-01", "2027-03-01");
        const char* const names[] = {"", "Konten:GIRO", "Konten:SPAR", "Konten:BAR & <B>"};
        for (int n = 1; n <= 3; ++n)
          for (const auto& row :
               std::vector<std::vector<std::string>>(tables["saldo-konto-" + std::to_string(n)].begin() + 1,
                                                     tables["saldo-konto-" + std::to_string(n)].end())) {
            SCOPED_TRACE(row[0]);
            const std::string month = isoMonth(row[0]);
            if (month < opened.at(names[n]).first) {
              EXPECT_EQ(plain(row[cleared ? 1 : 2]), cents(opened.at(names[n]).second)) << names[n];
              continue;
            }
            ASSERT_TRUE(seen.count(names[n]) && seen.at(names[n]).count(month)) << names[n] << " " << month;
            EXPECT_EQ(plain(row[cleared ? 1 : 2]), cents(seen.at(names[n]).at(month))) << names[n];
          }
      }
    }

    // Income and expenses per month: the months of a year and its transfer of 300 from GIRO to
    // SPAR (2025), which all accounts together neither earn nor spend, add up to the year's sums.
    const auto months = tableRows(page.out, "monate");
    ASSERT_EQ(months.size(), tables["saldo-alle"].size());
    for (int year = 2024; year <= 2027; ++year) {
      double income = 0;
      double expenses = 0;
      for (size_t row = 1; row < months.size(); ++row)
        if (isoMonth(months[row][0]).substr(0, 4) == std::to_string(year)) {
          income += std::stod(plain(months[row][1]));
          expenses += std::stod(plain(months[row][2]));
        }
      const YearBalance sums = computeYearBalance(all, 3, year);
      const double moved = year == 2025 ? 300 : 0;
      EXPECT_EQ(cents(income + moved), cents(sums.incomeTotal)) << year;
      EXPECT_EQ(cents(expenses - moved), cents(sums.expenseTotal)) << year;
    }

    // The largest expenses: the payees' sums over the bookings on disk of the months shown, but
    // for the transfer's half in GIRO ("UMBUCHUNG").
    std::map<std::string, std::pair<int, double>> payees;
    for (int n = 1; n <= 3; ++n)
      for (const char* kind : {"konto", "ablage"}) {
        BookingFile file = openBookingFile(kind + std::to_string(n) + ".dat");
        for (int k = 1; k <= readRecord(file, 0).number; ++k) {
          const BookingRecord b = readRecord(file, k);
          if (b.amount >= 0) continue;
          std::string payee = cp437ToUtf8(b.payee);
          payee.erase(payee.find_last_not_of(' ') + 1);
          if (payee == "UMBUCHUNG") continue;
          ++payees[payee].first;
          payees[payee].second += b.amount;
        }
        closeFile(file);
      }
    const auto largest = tableRows(page.out, "ausgaben");
    ASSERT_EQ(largest.size(), 1 + std::min<size_t>(10, payees.size()));
    EXPECT_EQ(largest[1][0], "MIETE");
    for (size_t row = 1; row < largest.size(); ++row) {
      std::string payee = largest[row][0];
      for (const auto& [reference, character] : std::vector<std::pair<std::string, std::string>>{
               {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}})
        for (size_t at = payee.find(reference); at != std::string::npos; at = payee.find(reference))
          payee.replace(at, reference.size(), character);
      ASSERT_TRUE(payees.count(payee)) << payee;
      EXPECT_EQ(largest[row][1], std::to_string(payees[payee].first)) << payee;
      EXPECT_EQ(plain(largest[row][2]), cents(payees[payee].second)) << payee;
      if (row > 1) {
        EXPECT_LE(std::stod(plain(largest[row - 1][2])), std::stod(plain(largest[row][2])));
      }
    }
  }
  EXPECT_EQ(dataCheckLines(books.root), std::vector<std::string>{});
}

// Every text of the books is text on the page, nothing of it markup; the page holds all it
// shows and fetches nothing.
TEST(HtmlExport, TheTextsOfTheBooksAreTextsAndThePageNeedsNothingElse) {
  PageBooks books;
  const Ran page = exportPage({}, books.root);
  ASSERT_EQ(page.code, 0) << page.err;
  const std::string& html = page.out;
  EXPECT_NE(html.find("<th scope=\"row\">&lt;script&gt;x(&quot;1&quot;)&amp;&#39;&lt;/script&gt;</th>"),
            std::string::npos);
  EXPECT_NE(html.find("Konto 3: BAR &amp; &lt;B&gt;"), std::string::npos);
  EXPECT_NE(html.find("M\xC3\x9CLLER &amp; S\xC3\x96HNE"), std::string::npos) << "UTF-8";
  std::string lower = html;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* absent : {"<script", "<b>", "http:", "https:", "src=", "href=", "@import", "<link", "<img"})
    EXPECT_EQ(lower.find(absent), std::string::npos) << absent;
  for (size_t at = html.find("url("); at != std::string::npos; at = html.find("url(", at + 1))
    EXPECT_EQ(html.substr(at, 15), "url(#schraffur)");
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">", 0), 0u);
  EXPECT_NE(html.find("@media print"), std::string::npos);
  EXPECT_NE(html.find("size: A4"), std::string::npos);
}

// Months without a booking, and an account without any: flat lines at the balance, empty
// bars, the years as the balance screen has them, no largest expenses.
TEST(HtmlExport, AnEmptyPeriodAndAnAccountWithoutBookings) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> months;  // as the page names them
    std::vector<double> balances;     // each account's, every month
  };
  const std::vector<Case> cases = {
      {"an empty period",
       {"--from", "11.2030", "--to", "01.2031"},
       {"November 2030", "Dezember 2030", "Januar 2031"},
       {100, 12.34}},
      // Without bookings the page shows the month the program runs in.
      {"the account without bookings alone", {"--accounts", "2"}, {[] {
         const CalendarDate now = today();
         return std::string(Months[now.month - 1]) + " " + std::to_string(now.year);
       }()},
       {12.34}},
      {"beside one with bookings", {"--to", "02.2026"}, {"Januar 2026", "Februar 2026"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchedInstallation books{{{"GIRO", "100.00", 100}, {"LEER", "12.34", 12.34}}};
    const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
    writeBookingFile("konto1.dat", "GIRO", "100.00", 100,
                     {bookingOf("05.01.26", "MIETE", -40, 2), bookingOf("05.02.26", "MIETE", -40, 2),
                      bookingOf("05.03.26", "LOHN", 80, 2)},
                     true);
    const Ran page = runProgram(Export, [&] {
      std::vector<std::string> arguments{"--format", "html"};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      arguments.push_back(root);
      return arguments;
    }());
    ASSERT_EQ(page.code, 0) << page.err;
    const std::vector<double> balances = c.balances.empty() ? std::vector<double>{60, 12.34} : c.balances;
    const bool both = balances.size() == 2;
    for (size_t m = 0; m < c.months.size(); ++m) {
      const auto giro = tableRows(page.out, "saldo-konto-1");
      const auto empty = tableRows(page.out, "saldo-konto-2");
      const auto all = tableRows(page.out, "saldo-alle");
      ASSERT_EQ(empty.size(), 1 + c.months.size());
      ASSERT_EQ(all.size(), 1 + c.months.size());
      EXPECT_EQ(empty[1 + m][0], c.months[m]);
      EXPECT_EQ(plain(empty[1 + m][1]), "12.34");
      EXPECT_EQ(plain(empty[1 + m][2]), "12.34");
      if (both) {
        const double giroBalance = c.balances.empty() ? (m == 0 ? 60 : 20) : balances[0];
        EXPECT_EQ(plain(giro[1 + m][1]), cents(giroBalance));
        EXPECT_EQ(plain(all[1 + m][1]), cents(giroBalance + 12.34));
      } else {
        EXPECT_TRUE(giro.empty());
      }
    }
    const auto months = tableRows(page.out, "monate");
    ASSERT_EQ(months.size(), 1 + c.months.size());
    // The years as the balance screen sums them, over the accounts exported.
    SelectionFlags flags{};
    flags[2] = 1;
    if (both) flags[1] = 1;
    const int firstYear = std::stoi(c.months.front().substr(c.months.front().rfind(' ') + 1));
    const int lastYear = std::stoi(c.months.back().substr(c.months.back().rfind(' ') + 1));
    for (int year = firstYear; year <= lastYear; ++year) {
      const YearBalance sums = computeYearBalance(flags, 2, year);
      const auto rows = tableRows(page.out, "jahr-" + std::to_string(year));
      ASSERT_EQ(rows.size(), 10u) << year;
      EXPECT_EQ(plain(rows[8][1]), cents(sums.openingSum));
      EXPECT_EQ(plain(rows[9][1]), cents(sums.endBalance));
      EXPECT_EQ(plain(rows[6][2]), cents(sums.expenseTotal));
    }
    if (std::string(c.name) == "an empty period") {
      for (size_t m = 1; m < months.size(); ++m) EXPECT_EQ(months[m][1] + months[m][2], "0,000,00");
      EXPECT_NE(page.out.find("<p>Keine Ausgaben im Zeitraum.</p>"), std::string::npos);
      EXPECT_NE(page.out.find("<caption>2030 (keine Buchungen)<br>"), std::string::npos);
    }
  }
}

// Headless Chromium reads the page without a console error, holds the charts with a point per
// month and a pair of bars per month, and draws it: the picture is saved for looking at.
TEST(HtmlExport, ChromiumDrawsThePage) {
  if (!programOnPath("chromium"))
    GTEST_SKIP() << "chromium is not installed (Debian's package chromium, which scripts/install-deps installs): "
                    "the page is not rendered";
  PageBooks books;
  const std::string file = std::string(TALVERO_TEST_OUTPUT) + "/htmlexport.html";
  const std::string picture = std::string(TALVERO_TEST_OUTPUT) + "/htmlexport.png";
  const Ran page = exportPage({"-o", file}, books.root);
  ASSERT_EQ(page.code, 0) << page.err;
  const std::string html = fileText(file);
  const std::vector<std::string> browser{"--headless",
                                         "--disable-gpu",
                                         "--no-sandbox",
                                         "--user-data-dir=" + books.books.dir.path + "chromium",
                                         "--enable-logging=stderr",
                                         "--v=0"};
  std::vector<std::string> arguments = browser;
  arguments.insert(arguments.end(), {"--dump-dom", "file://" + file});
  const Ran dom = runProgramWithin(180, "chromium", arguments);
  ASSERT_EQ(dom.code, 0) << dom.err;
  EXPECT_EQ(dom.err.find(":CONSOLE"), std::string::npos) << dom.err;
  const auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // Everything in its place as the browser parsed it: as many tables and charts as written.
  EXPECT_EQ(count(dom.out, "<table"), count(html, "<table"));
  EXPECT_EQ(count(dom.out, "<svg class=\"diagramm linien\""), 4u) << "all together and each account";
  EXPECT_EQ(count(dom.out, "<svg class=\"diagramm balken\""), 1u);
  EXPECT_EQ(count(dom.out, "<script"), 0u);
  EXPECT_NE(dom.out.find("<th scope=\"row\">&lt;script&gt;x(\"1\")&amp;'&lt;/script&gt;</th>"), std::string::npos)
      << "the payee as text";
  const size_t months = tableRows(html, "monate").size() - 1;
  ASSERT_EQ(months, 38u);
  EXPECT_EQ(count(dom.out, "<rect class=\"einnahmen\""), months);
  EXPECT_EQ(count(dom.out, "<rect class=\"ausgaben\""), months);
  // Each line a point per month; the planned one from the month before the first planned
  // booking to the end: November 2026 for MIETE of 28.12.26, January 2027 for SPAR's ZINS
  // of 1.2.27.
  std::vector<size_t> points;
  for (size_t at = dom.out.find("<polyline class=\""); at != std::string::npos;
       at = dom.out.find("<polyline class=\"", at + 1)) {
    const size_t start = dom.out.find("points=\"", at) + 8;
    const std::string list = dom.out.substr(start, dom.out.find('"', start) - start);
    points.push_back(static_cast<size_t>(std::count(list.begin(), list.end(), ',')));
    EXPECT_EQ(count(list, " ") + 1, points.back());
  }
  // all: planned and posted; GIRO: planned and posted; SPAR: planned and posted; BAR: posted.
  EXPECT_EQ(points, (std::vector<size_t>{4, months, 4, months, 2, months, months}));
  EXPECT_EQ(count(dom.out, "<circle"), 4 * months + 4) << "the posted points, and one in each legend";

  arguments = browser;
  arguments.insert(arguments.end(), {"--screenshot=" + picture, "--window-size=1000,7000", "file://" + file});
  ::unlink(picture.c_str());
  const Ran shot = runProgramWithin(180, "chromium", arguments);
  ASSERT_EQ(shot.code, 0) << shot.err;
  EXPECT_EQ(shot.err.find(":CONSOLE"), std::string::npos) << shot.err;
  const std::vector<uint8_t> png = fileBytes(picture);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  std::printf("the page drawn by chromium: %s\n", picture.c_str());

  // With kategorien.txt: the section as the browser parsed it, and its picture: the page with
  // its head and that section alone, so the picture shows the section whole.
  const std::string rules =
      "Wohnen: MIETE | STROM\nVersicherungen: VERSICHERUNG | BEITRAG\nEinkauf: M\xC3\x9CLLER | MARKT | KAFFEE\n"
      "Budget Wohnen: 850,00\nBudget Einkauf: 20,00\n";
  writeFileBytes(books.books.dir.path + "kategorien.txt", std::vector<uint8_t>(rules.begin(), rules.end()));
  const std::string sorted = std::string(TALVERO_TEST_OUTPUT) + "/htmlkategorien.html";
  const std::string sortedPicture = std::string(TALVERO_TEST_OUTPUT) + "/htmlkategorien.png";
  ASSERT_EQ(exportPage({"-o", sorted}, books.root).code, 0);
  const std::string sortedHtml = fileText(sorted);
  arguments = browser;
  arguments.insert(arguments.end(), {"--dump-dom", "file://" + sorted});
  const Ran sortedDom = runProgramWithin(180, "chromium", arguments);
  ASSERT_EQ(sortedDom.code, 0) << sortedDom.err;
  EXPECT_EQ(sortedDom.err.find(":CONSOLE"), std::string::npos) << sortedDom.err;
  EXPECT_EQ(count(sortedDom.out, "<table"), count(sortedHtml, "<table"));
  EXPECT_EQ(count(sortedDom.out, "<svg class=\"diagramm kategorien\""), 1u);
  EXPECT_EQ(count(sortedDom.out, "<rect class=\"kategorie\""), count(sortedHtml, "<rect class=\"kategorie\""));
  EXPECT_GT(count(sortedDom.out, "<tr class=\"ueber\">"), 0u) << "Einkauf over its budget";
  const size_t body = sortedHtml.find("<body>\n") + 7;
  const size_t section = sortedHtml.find("<section class=\"seite\" id=\"kategorien\">");
  ASSERT_NE(section, std::string::npos);
  const size_t after = sortedHtml.find("</section>\n", section) + 11;
  const std::string alone = std::string(TALVERO_TEST_OUTPUT) + "/htmlkategorien-abschnitt.html";
  saved(alone, sortedHtml.substr(0, body) + sortedHtml.substr(section, after - section) + "</body>\n</html>\n");
  arguments = browser;
  arguments.insert(arguments.end(), {"--screenshot=" + sortedPicture, "--window-size=1000,2400", "file://" + alone});
  ::unlink(sortedPicture.c_str());
  const Ran sortedShot = runProgramWithin(180, "chromium", arguments);
  ASSERT_EQ(sortedShot.code, 0) << sortedShot.err;
  const std::vector<uint8_t> sortedPng = fileBytes(sortedPicture);
  ASSERT_GT(sortedPng.size(), 8u);
  EXPECT_EQ(std::string(sortedPng.begin() + 1, sortedPng.begin() + 4), "PNG");
  std::printf("the section by category drawn by chromium: %s\n", sortedPicture.c_str());
}

// The page is refused where the journal is, and -o writes it whole or not at all: damaged
// books, tv running on them, an output among the books' files; a file of its own is replaced.
TEST(HtmlExport, IsRefusedAndWrittenAsTheOtherFormatsAre) {
  struct Case {
    const char* name;
    std::string output;
    int code;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"konto2.dat cut short", "seite.html", 1, "daten/konto2.dat: die L\xC3\xA4nge von 100 Bytes"},
      {"tv running", "seite.html", 1, "Ein anderes Programm arbeitet gerade mit diesen B\xC3\xBC" "chern"},
      {"an output among the books", "daten/seite.html", 2,
       "keine Datei der B\xC3\xBC"
       "cher"},
      {"a file of its own", "seite.html", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchedInstallation books{{{"GIRO", "100.00", 100}, {"SPAR", "5.00", 5}}};
    const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
    writeBookingFile("konto1.dat", "GIRO", "100.00", 100, {bookingOf("05.01.26", "MIETE", -40, 2)}, true);
    if (std::string(c.name) == "konto2.dat cut short") {
      std::vector<uint8_t> bytes = fileBytes("konto2.dat");
      bytes.resize(100);
      writeFileBytes("konto2.dat", bytes);
    }
    const bool locked = std::string(c.name) == "tv running";
    if (locked) {
      ASSERT_TRUE(lockBooks(root + "/daten", BooksAccess::Changing)) << "as tv holds it while it runs";
    }
    ASSERT_EQ(::chdir(books.dir.path.c_str()), 0);
    writeFileBytes("seite.html", {'a', 'l', 't'});
    const auto before = fileBytes("daten/konto1.dat");
    const Ran ran = runProgram(Export, {"--format", "html", "-o", c.output, root});
    if (locked) unlockBooks();
    EXPECT_EQ(ran.code, c.code) << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
    EXPECT_EQ(fileBytes("daten/konto1.dat"), before);
    EXPECT_FALSE(pathExists("daten/seite.html"));
    EXPECT_FALSE(pathExists("seite.html~"));
    const std::string written = fileText("seite.html");
    if (c.code == 0) {
      EXPECT_EQ(written.rfind("<!DOCTYPE html>", 0), 0u);
      EXPECT_EQ(written.substr(written.size() - 8), "</html>\n") << "whole";
    } else {
      EXPECT_EQ(written, "alt");
    }
  }
}
