// The bookings report from the main menu: buchungen.txt compared with expected files written
// by hand (all bookings, and a range of months), its opening balances and sums against the
// balance the editor shows, the month-range reading, the report on the screen with its pause
// on a key, and a printer that fails.
#include "reports/bookingsreport.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/screen.hpp"
#include "shell/mainmenu.hpp"
#include "shell/mainsequence.hpp"
#include "store/accountfiles.hpp"
#include "support/books.hpp"
#include "support/consoleread.hpp"
#include "support/fakeprinter.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

// Payees as the entry form stores them, filled to 27 characters.
BookingRecord booking(const std::string& date, const std::string& payee, double amount, int frequency, int posted = 1) {
  std::string filled = payee;
  filled.resize(27, ' ');
  return bookingOf(date, filled, amount, frequency, posted);
}

// GIRO and SPAR are marked, BAR is not; every section of GIRO has records. GIRO's plan header
// holds the text of an older balance (90.00; the account stands at 107.50 now).
struct ReportBooks {
  LaunchedInstallation books{{{"GIRO", "100.00", 100}, {"SPAR", ".00", 0}, {"BAR", "5.00", 5}}};
  ReportBooks() {
    writeBookingFile("konto1.dat", "GIRO", "100.00", 100,
                     {booking("05.01.95", "MIETE", -30, 2), booking("20.02.95", "GEHALT", 50, 1),
                      booking("10.04.95", "VERSICHERUNG", -12.5, 5)},
                     true);
    writeBookingFile("vorl1.dat", "GIRO", "        90.00", 0, {booking("01.03.95", "PLAN STROM", -7.25, 3)}, false);
    writeBookingFile("ablage1.dat", "", "", 0, {booking("15.12.94", "ALTE BUCHUNG", 20, 4)}, false);
    writeBookingFile("konto2.dat", "SPAR", ".00", 0, {booking("01.03.95", "ZINS", 1.23, 1)}, true);
    writeBookingFile("vorl2.dat", "SPAR", "", 0, {}, false);
    writeBookingFile("konto3.dat", "BAR", "5.00", 5, {booking("01.02.95", "NICHT MARKIERT", 9, 1)}, true);
  }
  std::string path(const std::string& name) const { return books.dir.path + name; }
};

// "Drucken", "Buchungen", accounts 1 and 2 marked, "   Starten   ", the output medium's item
// (1 Drucker, 2 Datentr\x84ger, 3 Bildschirm) and the range entries.
Script bookingsReport(int medium, const std::string& entries) {
  Script s;
  s.at(3000);
  s.step = 400;
  s.click(260, 262).click(260, 157);
  s.click(150, 122).click(150, 134).click(360, 135);
  s.click(250, 122 + 35 * medium);
  s.type(entries);
  return s;
}

std::vector<std::string> reportLines(const std::string& text);

// The report as written, line by line, so that a difference names its line.
void expectReport(const std::string& written, const std::string& expected) {
  const std::vector<std::string> seen = reportLines(written);
  const std::vector<std::string> wanted = reportLines(expected);
  for (size_t k = 0; k < std::min(seen.size(), wanted.size()); ++k)
    if (seen[k] != wanted[k]) {
      ADD_FAILURE() << "line " << k + 1 << ":\n  written:  " << seen[k] << "\n  expected: " << wanted[k];
      return;
    }
  EXPECT_EQ(seen.size(), wanted.size()) << "lines";
  EXPECT_TRUE(written == expected) << "the bytes differ (line ends?)";
}

std::vector<std::string> reportLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
    lines.push_back(text.substr(from, end - from));
  return lines;
}

// A report line as the console shows it: CP437, trailing blanks gone.
std::string onScreen(const std::string& utf8Line) {
  std::string cp437;
  for (size_t i = 0; i < utf8Line.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8Line[i]);
    if (c < 0x80) {
      cp437 += static_cast<char>(c);
      continue;
    }
    const std::string sequence = utf8Line.substr(i, c >= 0xE0 ? 3 : 2);
    i += sequence.size() - 1;
    if (sequence == "\xE2\x94\x80") cp437 += '\xC4';
    else if (sequence == "\xC3\xA4") cp437 += '\x84';
    else if (sequence == "\xC2\xBC") cp437 += '\xAC';
    else if (sequence == "\xC2\xBD") cp437 += '\xAB';
    else cp437 += '?';
  }
  while (!cp437.empty() && cp437.back() == ' ') cp437.pop_back();
  return cp437;
}

// The hanging lp is no longer there: ended and reaped (a zombie would still answer).
bool lpGone(const FakePrinter& printer) {
  if (!pathExists(printer.pidFile)) return true;  // ended before it even said who it is
  std::ifstream file(printer.pidFile);
  pid_t pid = 0;
  file >> pid;
  return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

TEST(BookingsReport, WritesBuchungenTxt) {
  struct Case {
    const char* entries;
    const char* expected;
  };
  for (const Case& c : {Case{"0\r", "buchungen-alle.txt"}, Case{"01.95\r03.95\r", "buchungen-0195-0395.txt"}}) {
    SCOPED_TRACE(c.expected);
    ReportBooks books;
    {
      HeadlessRun headless(bookingsReport(2, c.entries));
      runMainMenuUntilScriptEnds();
    }
    expectReport(fileText(books.path("buchungen.txt")), textFixture("reports/" + std::string(c.expected), "\r\n"));
  }
}

namespace {

// GIRO opened at 1234.56 and stands at 1.015,90 on the tests' today, 23.12.2026: 253.61 came
// before December, -472.27 in it; a booking of January waits unposted. Its plan header holds
// the text of an older balance, 4211.57, and the plan the rent of January. SPAR is empty.
struct RangeBooks {
  LaunchedInstallation books{{{"GIRO", "1234.56", 1234.56}, {"SPAR", ".00", 0}}};
  RangeBooks() {
    writeBookingFile("konto1.dat", "GIRO", "1234.56", 1234.56,
                     {booking("15.10.26", "GEHALT", 2000, 1), booking("01.11.26", "MIETE", -850, 2),
                      booking("03.11.26", "LADEN", -896.39, 1), booking("01.12.26", "MIETE", -850, 2),
                      booking("15.12.26", "GEHALT", 500, 1), booking("20.12.26", "LADEN", -122.27, 1),
                      booking("10.01.27", "VERSICHERUNG", -100, 5, 0)},
                     true);
    writeBookingFile("vorl1.dat", "GIRO", "      4211.57", 0, {booking("01.01.27", "MIETE", -850, 2)}, false);
  }
  std::string path(const std::string& name) const { return books.dir.path + name; }
};

// The report's lines that begin with `start`, in their order.
std::vector<std::string> linesStarting(const std::string& report, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& line : reportLines(report))
    if (line.compare(0, start.size(), start) == 0) found.push_back(line);
  return found;
}

std::string sumOf(const std::string& amount) {
  return "Summe der Buchungen :" + std::string(34 + 11 - amount.size(), ' ') + amount + " DM";
}

}  // namespace

// The editor's "Endsaldo:" of these books, the balance at the end of December.
TEST(BookingsReport, TheEditorShowsTheBalanceTheRangeReportSumsTo) {
  RangeBooks books;
  HeadlessRun headless(openFirstAccount());
  runMainMenuUntilScriptEnds();
  EXPECT_EQ(textAt(421, 369, 23), "Endsaldo:      1.015,90");
}

// With a range an account opens at its balance before the range's first month, every booking
// dated earlier counted as the listed ones are, so its sum is the balance at the range's end:
// 1015.90 at December's end, as the editor says. Without a range it opens at the text stored.
// The plan opens at the account's balance now, whatever the range, and projects it.
TEST(BookingsReport, OpeningsAreBalances) {
  struct Case {
    const char* entries;
    const char* opening;
    const char* sum;
    const char* planSum;
  };
  const Case cases[] = {
      {"0\r", "1234.56", "915.90", "165.90"},
      {"01.95\r12.26\r", "    1234.56", "1015.90", "1015.90"},
      {"11.26\r11.26\r", "    3234.56", "1488.17", "1015.90"},
      {"12.26\r12.26\r", "    1488.17", "1015.90", "1015.90"},
      {"12.26\r01.27\r", "    1488.17", "915.90", "165.90"},
      {"01.27\r01.27\r", "    1015.90", "915.90", "165.90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    RangeBooks books;
    {
      HeadlessRun headless(bookingsReport(2, c.entries));
      runMainMenuUntilScriptEnds();
    }
    const std::string report = fileText(books.path("buchungen.txt"));
    const std::vector<std::string> openings = linesStarting(report, "Anfangssaldo : ");
    const std::vector<std::string> sums = linesStarting(report, "Summe der Buchungen :");
    ASSERT_GE(openings.size(), 2u);
    ASSERT_GE(sums.size(), 2u);
    EXPECT_EQ(openings[0], "Anfangssaldo : " + std::string(c.opening));
    EXPECT_EQ(sums[0], sumOf(c.sum));
    EXPECT_EQ(openings[1], "Anfangssaldo :     1015.90") << "the plan's";
    EXPECT_EQ(sums[1], sumOf(c.planSum)) << "the plan's";
  }
}

// Without a mouse: the digits of the menus, the accounts marked by the space bar, Enter for
// "   Starten   ", and the same file as by the mouse.
TEST(BookingsReport, FromTheKeyboardAloneWithAccountsMarkedBySpace) {
  ReportBooks books;
  Script s;
  s.at(3000);
  s.step = 400;
  s.key('4').key('1');                     // "Drucken", "Buchungen"
  s.key(' ').extended(80).key(' ').key(13);  // GIRO and SPAR marked, started
  s.key('2').type("0\r");                  // "Datentr\x84ger", all months
  {
    HeadlessRun headless(s, /*mouse=*/false);
    runMainMenuUntilScriptEnds();
  }
  expectReport(fileText(books.path("buchungen.txt")), textFixture("reports/buchungen-alle.txt", "\r\n"));
  EXPECT_EQ(dataCheckLines(books.books.dir.path), std::vector<std::string>{});
}

TEST(BookingsReport, AFailingPrinterSaysSoAndTheOutputMenuComesBack) {
  struct Case {
    const char* name;
    int status;
    bool lpThere;
  };
  for (const Case& c : {Case{"lp ends with status 1", 1, true}, Case{"no lp at all", 0, false}}) {
    SCOPED_TRACE(c.name);
    ReportBooks books;
    const std::vector<uint8_t> giro = fileBytes("konto1.dat");
    FakePrinter printer(books.books.dir.path, c.status);
    if (!c.lpThere) setenv("PATH", (books.books.dir.path + "nowhere").c_str(), 1);
    Script s = bookingsReport(1, "0\r");
    {
      HeadlessRun headless(s);
      runMainMenuUntilScriptEnds();
      EXPECT_EQ(textAt(222, 178, 22), "Drucker nicht bereit !");
    }
    s.key(13).wait(2000).move(10, 10);  // "OK"; the screen turns blue
    {
      HeadlessRun headless(s);
      runMainMenuUntilScriptEnds();
      EXPECT_EQ(textAt(234, 115, 23), "Ausgabemedium bestimmen");
      EXPECT_EQ(textAt(288, 190, 11), "Datentr\x84ger");
    }
    EXPECT_FALSE(pathExists(books.path("buchungen.txt")));
    s.click(250, 192).type("0\r").wait(2000).move(10, 10);
    {
      HeadlessRun headless(s);
      runMainMenuUntilScriptEnds();
      EXPECT_EQ(textAt(244, 115, 7), "Talvero") << "back in the main menu";
    }
    expectReport(fileText(books.path("buchungen.txt")), textFixture("reports/buchungen-alle.txt", "\r\n"));
    EXPECT_EQ(fileBytes("konto1.dat"), giro);
    EXPECT_EQ(dataCheckLines(books.books.dir.path.substr(0, books.books.dir.path.size() - 1)), std::vector<std::string>{});
  }
}

TEST(BookingsReport, AnEmptyStartEntryWritesNothingAndKeepsTheOldFile) {
  ReportBooks books;
  writeFileBytes(books.path("buchungen.txt"), {'a', 'l', 't'});
  {
    HeadlessRun headless(bookingsReport(2, "\r"));
    runMainMenuUntilScriptEnds();
  }
  EXPECT_EQ(fileText(books.path("buchungen.txt")), "alt");
}

TEST(BookingsReport, MonthRanges) {
  struct Case {
    const char* text;
    int month;
  };
  const Case cases[] = {
      {"01.95", 199501}, {"3.95 ", 199503}, {"12.26", 202612}, {"1.00 ", 200001},
      {"195  ", 195},     // no point: month 195 of year 0, before every real date
      {"     ", 0},       // an end left empty lists nothing
      {"1.1995", 199501}, {"02.", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(parseMonthYear(c.text), c.month) << c.text;

  // An end left empty: every heading and sum, no record.
  ReportBooks books;
  {
    HeadlessRun headless(bookingsReport(2, "01.95\r\r"));
    runMainMenuUntilScriptEnds();
  }
  const std::string text = fileText(books.path("buchungen.txt"));
  EXPECT_NE(text.find("Zeitraum : 01.95 bis       :\r\n"), std::string::npos);
  EXPECT_EQ(text.find(" DM\r\n 1  "), std::string::npos);
  EXPECT_NE(text.find("Gesamtsumme         :                                         0.00 DM\r\n"), std::string::npos);
}

TEST(BookingsReport, OnTheScreenAKeyPausesItAndEnterGoesOn) {
  const std::vector<std::string> expected = reportLines(textFixture("reports/buchungen-alle.txt", "\r\n"));
  // A letter typed while the report scrolls halts it after the line being written.
  Script s = bookingsReport(3, "0\r");
  s.t -= 400 - 150;
  s.key('x');
  {
    ReportBooks books;
    HeadlessRun headless(s);
    runMainMenuUntilScriptEnds();
    std::vector<std::string> shown;
    for (int row = 0; row < 30 && !consoleLine(row).empty(); ++row) shown.push_back(consoleLine(row));
    ASSERT_GT(shown.size(), 5u);
    ASSERT_LT(shown.size(), 29u) << "halted before the screen was full";
    for (size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(shown[k], onScreen(expected[k])) << "line " << k;
  }
  // Enter goes on to the end, where the prompt waits for Enter under the last lines.
  s.key(13).wait(1000);
  {
    ReportBooks books;
    HeadlessRun headless(s);
    runMainMenuUntilScriptEnds();
    saveScreenPng(TALVERO_TEST_OUTPUT "/bookingsreport-screen.png", currentPalette().data(), 2);
    EXPECT_EQ(consoleLine(29), "");
    EXPECT_EQ(consoleLine(28), "                             weiter mit >RETURN<");
    for (int row = 0; row < 28; ++row)
      EXPECT_EQ(consoleLine(row), onScreen(expected[expected.size() - 29 + static_cast<size_t>(row)])) << row;
  }
  // Enter at the prompt: the screen turns blue and the output menu comes back; "Ende" leaves.
  s.key(13).wait(2000).click(250, 262);
  {
    ReportBooks books;
    HeadlessRun headless(s);
    runMainMenuUntilScriptEnds();
    EXPECT_FALSE(pathExists(books.path("buchungen.txt")));
    EXPECT_EQ(textAt(244, 115, 7), "Talvero") << "back in the main menu";
  }
}

TEST(BookingsReport, AsksForTheRangeAfterTheMedium) {
  ReportBooks books;
  HeadlessRun headless(bookingsReport(2, ""));
  runMainMenuUntilScriptEnds();
  saveScreenPng(TALVERO_TEST_OUTPUT "/bookingsreport-range.png", currentPalette().data(), 2);
  EXPECT_EQ(textAt(172, 88, 32), "     Buchungs - Druckausgabe    ");
  EXPECT_EQ(textAt(160, 120, 34), " Welcher Bereich aus den gew\x84hlten");
  EXPECT_EQ(textAt(160, 180, 23), "              0 = alles");
  EXPECT_EQ(textAt(252, 238, 9), "Anfang : ");
}

TEST(BookingsReport, AnLpThatHangsIsEndedAfterThirtySecondsWhileTheWindowIsServed) {
  ReportBooks books;
  const std::vector<uint8_t> giro = fileBytes("konto1.dat");
  FakePrinter printer(books.books.dir.path, FakePrinter::Hangs);
  Script s = bookingsReport(1, "0\r");
  const uint32_t printing = s.t;  // lp has the report from about here on
  s.wait(5000).breakKey();
  {
    HeadlessRun headless(s);
    runMainMenuUntilScriptEnds();
    // The break typed while lp hangs sounds at once: the window was served meanwhile (its
    // events taken, the picture presented at the same poll).
    ASSERT_FALSE(headless.backend.tones.empty());
    const ToneLogEntry tone = headless.backend.tones.front();
    EXPECT_EQ(tone.hz, 1000);
    EXPECT_GE(tone.at, printing + 5000);
    EXPECT_LT(tone.at, printing + 5300);
    EXPECT_EQ(textAt(222, 178, 22), "Drucker nicht bereit !");
    EXPECT_GE(headless.backend.now, printing - 400 + 30000) << "lp was given its 30 seconds";
    EXPECT_LT(headless.backend.now, printing + 31000);
    EXPECT_TRUE(lpGone(printer));
  }
  s.key(13).wait(2000).move(10, 10);  // "OK"; the screen turns blue
  {
    HeadlessRun headless(s);
    runMainMenuUntilScriptEnds();
    EXPECT_EQ(textAt(234, 115, 23), "Ausgabemedium bestimmen");
    EXPECT_TRUE(lpGone(printer));
  }
  EXPECT_EQ(fileText(printer.received), textFixture("reports/buchungen-alle.txt", "\n"));
  EXPECT_EQ(fileBytes("konto1.dat"), giro);
  EXPECT_EQ(dataCheckLines(books.books.dir.path), std::vector<std::string>{});
}

TEST(BookingsReport, ClosingTheWindowWhileLpHangsEndsTheProgramTheNormalWay) {
  ReportBooks books;
  FakePrinter printer(books.books.dir.path, FakePrinter::Hangs);
  leaveDataDirectory();
  markAdjustedToday("tv.ini");
  Script s = bookingsReport(1, "0\r");
  const uint32_t printing = s.t;
  s.wait(5000).closeWindow();
  HeadlessRun headless(s);
  const TalveroRun ran = runTalveroUntilScriptEnds();
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.code, 0);
  EXPECT_LT(headless.backend.now, printing + 8000) << "ended at the close, not when lp was given up";
  EXPECT_FALSE(headless.backend.started) << "the window closed";
  EXPECT_EQ(settingsInt3(books.path("tv.ini"), 4), 0);
  EXPECT_TRUE(lpGone(printer));
  EXPECT_EQ(dataCheckLines(books.books.dir.path), std::vector<std::string>{});
}

TEST(BookingsReport, LpIsTakenOnlyFromTheAbsoluteDirectoriesOfPath) {
  struct Case {
    const char* path;  // before the stand-in's directory, which "" leaves out
    bool printed;
  };
  for (const Case& c : {Case{":", true}, Case{".:", true}, Case{"", false}}) {
    SCOPED_TRACE(std::string("PATH=") + c.path + "<bin>");
    ReportBooks books;
    FakePrinter printer(books.books.dir.path, 0);
    // An lp in the data directory, the current one, that only says it ran.
    const std::string ran = books.path("ran-from-the-data-directory");
    {
      std::ofstream lp(books.path("daten/lp"));
      lp << "#!/bin/sh\n: > '" << ran << "'\n";
    }
    ASSERT_EQ(::chmod(books.path("daten/lp").c_str(), 0755), 0);
    setenv("PATH", c.printed ? (c.path + printer.bin + ":" + printer.oldPath).c_str() : ":", 1);
    {
      HeadlessRun headless(bookingsReport(1, "0\r"));
      runMainMenuUntilScriptEnds();
      if (!c.printed) {
        EXPECT_EQ(textAt(222, 178, 22), "Drucker nicht bereit !");
      }
    }
    EXPECT_FALSE(pathExists(ran));
    if (c.printed) {
      EXPECT_EQ(fileText(printer.received), textFixture("reports/buchungen-alle.txt", "\n"));
    }
    std::remove(books.path("daten/lp").c_str());
    EXPECT_EQ(dataCheckLines(books.books.dir.path), std::vector<std::string>{});
  }
}

// On the screen the report writes on to its end with nobody touching anything, and waits for
// Enter only at its prompt: its pause only looks for a key, it never sleeps on input.
TEST(BookingsReport, OnTheScreenItRunsToItsEndWithoutInput) {
  const std::vector<std::string> expected = reportLines(textFixture("reports/buchungen-alle.txt", "\r\n"));
  ReportBooks books;
  HeadlessRun headless(bookingsReport(3, "0\r"));
  const std::string waiter = runMainMenuUntilScriptEnds();
  EXPECT_NE(waiter.find("runReport"), std::string::npos) << waiter;
  EXPECT_EQ(consoleLine(28), "                             weiter mit >RETURN<");
  for (int row = 0; row < 28; ++row)
    EXPECT_EQ(consoleLine(row), onScreen(expected[expected.size() - 29 + static_cast<size_t>(row)])) << row;
}
