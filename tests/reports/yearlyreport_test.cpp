// The yearly balance report from the main menu: bilanz.txt compared with expected files
// written by hand, a year before 2000 and one after, the year dialog's answers that end it,
// and the printer through a stand-in lp that records what it receives, or fails.
#include "reports/yearlyreport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/screen.hpp"
#include "shell/mainmenu.hpp"
#include "support/books.hpp"
#include "support/consoleread.hpp"
#include "support/fakeprinter.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

// GIRO and SPAR are marked; BAR is not. 1995: +200 once, twelve monthly -20 (three of them
// archived, so SPAR's opening text holds them: it was 110.00 before the closing); 2026: every
// frequency, an unposted booking too. Plans never count. 1995 starts at 210.00 less the -1.00
// of 1994 and ends at 169.00; 2026 starts there plus the 999.00 of 1996.
struct YearBooks {
  LaunchedInstallation books{{{"GIRO", "100.00", 100}, {"SPAR", "50.00", 50}, {"BAR", "7.00", 7}}};
  YearBooks() {
    writeBookingFile("konto1.dat", "GIRO", "100.00", 100,
                     {bookingOf("01.02.95", "GEHALT", 200), bookingOf("15.06.96", "ANDERES JAHR", 999),
                      bookingOf("15.03.26", "PR\x8eMIE", 1000, 5), bookingOf("01.12.26", "BEITRAG", -45.5, 3)},
                     true);
    writeBookingFile("vorl1.dat", "GIRO", "", 0, {bookingOf("01.03.95", "PLAN", -77), bookingOf("01.03.26", "PLAN", 8)},
                     false);
    std::vector<BookingRecord> spar{bookingOf("31.12.94", "VORJAHR", -1)};
    for (int m = 4; m <= 12; ++m) spar.push_back(bookingOf("01." + std::to_string(m) + ".95", "SPARRATE", -20, 2));
    spar.push_back(bookingOf("01.07.26", "ZINS", 12.34, 4));
    spar.push_back(bookingOf("30.12.26", "GEB\x9aHR", -5, 1, 0));
    writeBookingFile("konto2.dat", "SPAR", "50.00", 50, spar, true);
    writeBookingFile("ablage2.dat", "", "", 0,
                     {bookingOf("01.01.95", "SPARRATE", -20, 2), bookingOf("01.02.95", "SPARRATE", -20, 2),
                      bookingOf("01.03.95", "SPARRATE", -20, 2)},
                     false);
    writeBookingFile("konto3.dat", "BAR", "7.00", 7, {bookingOf("01.05.95", "NICHT MARKIERT", 5)}, true);
  }
  std::string path(const std::string& name) const { return books.dir.path + name; }
};

// "Drucken", "Bilanzen", the year typed, accounts 1 and 2 marked, "   Starten   ", and the
// output medium's item (1 Drucker, 2 Datentr\x84ger, 3 Bildschirm).
Script yearlyReport(const std::string& typed, int medium) {
  Script s;
  s.at(3000);
  s.step = 400;
  s.click(260, 262).click(260, 192).type(typed);
  if (typed.find('\r') == std::string::npos) return s;
  s.click(150, 122).click(150, 134).click(360, 135);
  s.click(250, 122 + 35 * medium);
  return s;
}

}  // namespace

TEST(YearlyReport, WritesBilanzTxtForAYearBeforeAndAfter2000) {
  for (const char* year : {"95", "26"}) {
    SCOPED_TRACE(year);
    YearBooks books;
    {
      HeadlessRun headless(yearlyReport(std::string(year) + "\r", 2));
      runMainMenuUntilScriptEnds();
    }
    EXPECT_EQ(fileText(books.path("bilanz.txt")),
              textFixture(std::string("reports/bilanz-") + (year[0] == '9' ? "1995" : "2026") + ".txt", "\r\n"));
  }
}

TEST(YearlyReport, OnlyTwoDigitsNameAYear) {
  struct Case {
    const char* typed;
    const char* firstLine;  // nullptr: the report ends before the account list, writing nothing
  };
  const Case cases[] = {
      {"00\r", "                              Konten - Bilanzjahr 2000\r\n"},
      {"9\r", nullptr},
      {"\r", nullptr},
      {"95\x1b", nullptr},  // Escape leaves the dialog like Abbruch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    YearBooks books;
    {
      HeadlessRun headless(yearlyReport(c.typed, 2));
      runMainMenuUntilScriptEnds();
    }
    if (!c.firstLine) {
      EXPECT_FALSE(pathExists(books.path("bilanz.txt")));
      continue;
    }
    const std::string text = fileText(books.path("bilanz.txt"));
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.firstLine);
    // No booking of 2000: every sum 0.00, the balance at the year's start still there.
    EXPECT_NE(text.find("Anf. Saldo :    1168.00          EndSaldo :        0.00\r\n"), std::string::npos);
  }
}

TEST(YearlyReport, GoesToThePrinterThroughLpAsUtf8) {
  YearBooks books;
  FakePrinter printer(books.books.dir.path, 0);
  {
    HeadlessRun headless(yearlyReport("95\r", 1));
    runMainMenuUntilScriptEnds();
  }
  EXPECT_EQ(fileText(printer.received), textFixture("reports/bilanz-1995.txt", "\n"));
  EXPECT_FALSE(pathExists(books.path("bilanz.txt")));
}

TEST(YearlyReport, AFailingPrinterSaysSoAndTheOutputMenuComesBack) {
  struct Case {
    const char* name;
    int status;
    bool lpThere;
  };
  for (const Case& c : {Case{"lp ends with status 1", 1, true}, Case{"no lp at all", 0, false}}) {
    SCOPED_TRACE(c.name);
    YearBooks books;
    const std::vector<uint8_t> giro = fileBytes("konto1.dat");
    const std::vector<uint8_t> settings = fileBytes(books.path("tv.ini"));
    FakePrinter printer(books.books.dir.path, c.status);
    if (!c.lpThere) setenv("PATH", (books.books.dir.path + "nowhere").c_str(), 1);
    Script s = yearlyReport("95\r", 1);
    {
      HeadlessRun headless(s);
      runMainMenuUntilScriptEnds();
      if (c.lpThere) saveScreenPng(TALVERO_TEST_OUTPUT "/printer-not-ready.png", currentPalette().data(), 2);
      EXPECT_EQ(textAt(222, 178, 22), "Drucker nicht bereit !");
    }
    s.key(13);  // "OK"
    {
      HeadlessRun headless(s);
      runMainMenuUntilScriptEnds();
      EXPECT_EQ(textAt(234, 115, 23), "Ausgabemedium bestimmen");
      EXPECT_EQ(textAt(288, 190, 11), "Datentr\x84ger");
    }
    EXPECT_FALSE(pathExists(books.path("bilanz.txt")));
    s.click(250, 192).wait(2000).move(10, 10);
    {
      HeadlessRun headless(s);
      runMainMenuUntilScriptEnds();
      EXPECT_EQ(textAt(244, 115, 7), "Talvero") << "back in the main menu";
    }
    EXPECT_EQ(fileText(books.path("bilanz.txt")), textFixture("reports/bilanz-1995.txt", "\r\n"));
    EXPECT_EQ(fileBytes("konto1.dat"), giro);
    EXPECT_EQ(fileBytes(books.path("tv.ini")), settings);
    EXPECT_EQ(dataCheckLines(books.books.dir.path.substr(0, books.books.dir.path.size() - 1)), std::vector<std::string>{});
  }
}

TEST(YearlyReport, OnTheScreenItWaitsForAKeyThatTheOutputMenuThenReads) {
  Script s = yearlyReport("95\r", 3);
  {
    YearBooks books;
    HeadlessRun headless(s);
    runMainMenuUntilScriptEnds();
    EXPECT_EQ(consoleLine(0), "                              Konten - Bilanzjahr 1995");
    EXPECT_EQ(consoleLine(6), "Monatlich  :       0.00                         -240.00");
    EXPECT_EQ(consoleLine(18), "Anf. Saldo :     209.00          EndSaldo :      169.00");
    EXPECT_EQ(consoleLine(20), std::string(79, '\xC4'));
    EXPECT_EQ(consoleLine(22), "");
  }
  // Escape ends the wait and stays in the buffer: the output menu takes it as "Ende".
  s.key(27).wait(2000).move(10, 10);
  YearBooks books;
  HeadlessRun headless(s);
  runMainMenuUntilScriptEnds();
  EXPECT_EQ(textAt(244, 115, 7), "Talvero") << "back in the main menu";
  EXPECT_FALSE(pathExists(books.path("bilanz.txt")));
}
