// How long the yearly balance report "Bilanzen" takes over 20 accounts of 5 000 bookings each,
// run from the main menu to bilanz.txt, beside hledger and ledger on the same bookings exported
// as the export's journal. The report's figures are checked against the bookings' own sums.
// Headless, on the virtual clock: the report's figure is the program's own work, in real time.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "exchange/exportbooks.hpp"
#include "exchange/journalexport.hpp"
#include "reports/reportoutput.hpp"
#include "shell/mainmenu.hpp"
#include "store/accountfiles.hpp"
#include "store/fileerror.hpp"
#include "store/oscalls.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/programrun.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

constexpr int accountCount = 20;
constexpr int bookingCount = 5000;
constexpr int archivedCount = 10;  // per account in ablageN.dat, of the report year and the one before
constexpr int reportYear = 2026;
constexpr int reportRuns = 5;      // of each kind; the medians are compared
constexpr int toolRuns = 3;        // of each command; the median is shown

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// --- The books -------------------------------------------------------------------------

struct Books {
  std::vector<std::string> names;
  std::vector<long long> openingCents;
  std::vector<std::vector<BookingRecord>> bookings;  // kontoN.dat
  std::vector<std::vector<BookingRecord>> archived;  // ablageN.dat
};

// Payees with umlauts and ß (CP437); a hex escape is cut off where a hex digit follows.
const char* const Payees[] = {
    "B\x84" "ckerei M\x81ller", "Stra\xE1" "enbahn K\x94ln", "\x8Erztehaus S\x81" "d",
    "Gem\x81se Gr\x81n",        "Kr\x84mer & S\x94hne",      "\x99lhandel Wei\xE1",
    "Gehalt J\x84ger",          "\x9A" "bertrag Gro\xE1",
};
// 1998 and 1999 for the two-digit rule's other century, the report year among the rest.
const int Years[] = {98, 99, 19, 20, 21, 22, 23, 24, 25, 26, 27};

std::string centsText(long long cents) {
  const long long magnitude = std::llabs(cents);
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
  return text;
}

long long centsOf(double amount) { return std::llround(amount * 100); }

std::string dateText(int day, int month, int yy) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d", day, month, yy);
  return text;
}

BookingRecord randomBooking(std::mt19937& random, int i, int yy) {
  const int day = static_cast<int>(random() % 28) + 1;
  const int month = static_cast<int>(random() % 12) + 1;
  const int frequency = static_cast<int>(random() % 5) + 1;
  long long cents = static_cast<long long>(random() % 150000) + 1;
  if (random() % 5 < 3) cents = -cents;
  const std::string payee = std::string(Payees[random() % std::size(Payees)]).append(" ").append(std::to_string(i));
  return bookingOf(dateText(day, month, yy), payee, static_cast<double>(cents) / 100, frequency);
}

// "dd.mm.yy" as YYYYMMDD; two-digit years below 80 are 20yy, the others 19yy.
int dateKey(const std::string& date) {
  const int yy = std::stoi(date.substr(6));
  return ((yy < 80 ? 2000 : 1900) + yy) * 10000 + std::stoi(date.substr(3, 2)) * 100 + std::stoi(date.substr(0, 2));
}

Books makeBooks() {
  Books books;
  for (int n = 1; n <= accountCount; ++n) {
    std::mt19937 random(static_cast<uint32_t>(n));
    books.names.push_back("KONTO " + std::to_string(n));
    books.openingCents.push_back(static_cast<long long>(random() % 1000000) - 200000);
    std::vector<BookingRecord> bookings;
    for (int i = 0; i < bookingCount; ++i)
      bookings.push_back(randomBooking(random, i, Years[random() % std::size(Years)]));
    std::stable_sort(bookings.begin(), bookings.end(),
                     [](const BookingRecord& a, const BookingRecord& b) { return dateKey(a.date) < dateKey(b.date); });
    books.bookings.push_back(bookings);
    std::vector<BookingRecord> archived;
    for (int i = 0; i < archivedCount; ++i) archived.push_back(randomBooking(random, i, i % 2 == 0 ? 25 : 26));
    books.archived.push_back(archived);
  }
  return books;
}

// The accounts as the program keeps them, in the installation's data directory (current).
void writeBooks(const Books& books) {
  for (int n = 1; n <= accountCount; ++n) {
    const size_t a = static_cast<size_t>(n - 1);
    const double opening = static_cast<double>(books.openingCents[a]) / 100;
    writeBookingFile(accountFileName(FileKind::Konto, n, ".dat"), books.names[a], centsText(books.openingCents[a]),
                     opening, books.bookings[a], true);
    writeBookingFile(accountFileName(FileKind::Ablage, n, ".dat"), "", "", 0, books.archived[a], false);
  }
}

// --- What the report must say ------------------------------------------------------------

struct Figures {
  long long income[6] = {};    // by frequency 1..5
  long long expenses[6] = {};
  long long incomeTotal = 0;
  long long expenseTotal = 0;
  long long opening = 0;
  long long end = 0;
};

// Every booking of the year from the account and the archive files, whatever its posted flag;
// the year starts at the balance of all bookings before it, from the opening texts less the
// archives' posted bookings (a closing folded those into the texts).
Figures expectedFigures(const Books& books) {
  Figures f;
  for (size_t a = 0; a < books.names.size(); ++a) {
    f.opening += books.openingCents[a];
    for (const BookingRecord& b : books.archived[a])
      if (b.posted == 1) f.opening -= centsOf(b.amount);
    for (const auto* list : {&books.bookings[a], &books.archived[a]})
      for (const BookingRecord& b : *list) {
        const int year = dateKey(b.date) / 10000;
        const long long cents = centsOf(b.amount);
        if (year < reportYear) f.opening += cents;
        if (year != reportYear) continue;
        (cents > 0 ? f.income : f.expenses)[b.frequency] += cents;
      }
  }
  for (int k = 1; k <= 5; ++k) {
    f.incomeTotal += f.income[k];
    f.expenseTotal += f.expenses[k];
  }
  f.end = f.incomeTotal + f.expenseTotal + f.opening;
  return f;
}

// The amounts of one line of text, in cents: each run of digits, '.' and '-' holding a digit.
std::vector<long long> amountsIn(const std::string& text) {
  const char* const amountChars = "-.0123456789";
  std::vector<long long> amounts;
  for (size_t k = text.find_first_of(amountChars); k != std::string::npos; k = text.find_first_of(amountChars, k)) {
    const size_t end = std::min(text.find_first_not_of(amountChars, k), text.size());
    const std::string token = text.substr(k, end - k);
    if (token.find_first_of("0123456789") != std::string::npos)
      amounts.push_back(std::llround(std::strtod(token.c_str(), nullptr) * 100));
    k = end;
  }
  return amounts;
}

struct Comparison {
  bool agrees = true;
  void check(const std::string& what, long long found, long long expected) {
    if (found == expected) return;
    agrees = false;
    std::printf("  MISMATCH %s: %s, the bookings say %s\n", what.c_str(), centsText(found).c_str(),
                centsText(expected).c_str());
  }
};

// bilanz.txt (UTF-8, CR LF) against the sums of the bookings.
bool reportAgrees(const std::string& text, const Figures& expected) {
  Comparison c;
  std::vector<std::string> lines;
  size_t k = 0;
  for (size_t end; (end = text.find('\n', k)) != std::string::npos; k = end + 1) {
    if (end == k || text[end - 1] != '\r') {
      std::printf("  MISMATCH: line %zu does not end in CR LF\n", lines.size() + 1);
      return false;
    }
    lines.push_back(text.substr(k, end - 1 - k));
  }
  const auto amountsAfter = [&](const std::string& caption) {
    const std::string utf8 = cp437ToUtf8(caption);
    for (const std::string& line : lines)
      if (line.compare(0, utf8.size(), utf8) == 0) return amountsIn(line.substr(utf8.size()));
    return std::vector<long long>{};
  };
  const std::string heading = "Konten - Bilanzjahr " + std::to_string(reportYear);
  if (lines.empty() || lines[0].find(heading) == std::string::npos) {
    std::printf("  MISMATCH: the first line is not \"... %s\"\n", heading.c_str());
    c.agrees = false;
  }
  const char* const captions[] = {"Einmalig   :", "Monatlich  :", "\xAC j\x84hrlich :", "\xAB j\x84hrlich :",
                                  "J\x84hrlich   :"};
  const char* const names[] = {"einmalig", "monatlich", "1/4 jaehrlich", "1/2 jaehrlich", "jaehrlich"};
  for (int f = 1; f <= 5; ++f) {
    const std::vector<long long> pair = amountsAfter(captions[f - 1]);
    if (pair.size() != 2) {
      std::printf("  MISMATCH: no line \"%s\" with two amounts\n", cp437ToUtf8(captions[f - 1]).c_str());
      return false;
    }
    c.check(std::string("income ").append(names[f - 1]), pair[0], expected.income[f]);
    c.check(std::string("expenses ").append(names[f - 1]), pair[1], expected.expenses[f]);
  }
  const std::vector<long long> sums = amountsAfter("Summe      :");
  const std::vector<long long> balances = amountsAfter("Anf. Saldo :");
  if (sums.size() != 2 || balances.size() != 2) {
    std::printf("  MISMATCH: no \"Summe      :\" or \"Anf. Saldo : ... EndSaldo :\" line with two amounts\n");
    return false;
  }
  c.check("Summe income", sums[0], expected.incomeTotal);
  c.check("Summe expenses", sums[1], expected.expenseTotal);
  c.check("Anf. Saldo", balances[0], expected.opening);
  c.check("EndSaldo", balances[1], expected.end);
  return c.agrees;
}

// --- The report, run from the main menu ----------------------------------------------------

// The headless backend as it is, with the real time noted when the program takes two of the
// script's events: the press of the click that starts the measured part (a menu acts on the
// press), and the script's last event, which only the main menu takes once the report is done.
class StopwatchBackend final : public Backend {
 public:
  StopwatchBackend(HeadlessBackend& inner, size_t startEvent, size_t stopEvent)
      : inner(inner), startEvent(startEvent), stopEvent(stopEvent) {}

  bool start(std::string& error) override { return inner.start(error); }
  void stop() override { inner.stop(); }
  void present(const uint8_t* pixels, const uint8_t* colours, bool refreshOn) override {
    inner.present(pixels, colours, refreshOn);
  }
  bool pollEvent(InputEvent& event) override {
    if (!inner.pollEvent(event)) return false;
    if (taken == startEvent) started = Clock::now();
    if (taken == stopEvent) {
      stopped = Clock::now();
      reportOnDiskAtStop = pathExists(InstallPath + "bilanz.txt");
    }
    ++taken;
    return true;
  }
  void waitEvent(int timeoutMs, const char* waiter) override { inner.waitEvent(timeoutMs, waiter); }
  uint32_t milliseconds() override { return inner.milliseconds(); }
  void sleep(uint32_t ms) override { inner.sleep(ms); }
  void waitRetrace() override { inner.waitRetrace(); }
  void tone(int hz) override { inner.tone(hz); }
  CalendarDate clockDate() override { return inner.clockDate(); }
  bool hasMouse() override { return inner.hasMouse(); }
  void showPointer(bool visible) override { inner.showPointer(visible); }
  uint32_t randomSeed() override { return inner.randomSeed(); }
  void showMessage(const std::string& text) override { inner.showMessage(text); }
  void setTitle(const std::string& text) override { inner.setTitle(text); }

  HeadlessBackend& inner;
  size_t startEvent;
  size_t stopEvent;
  size_t taken = 0;
  Clock::time_point started{};
  Clock::time_point stopped{};
  bool reportOnDiskAtStop = false;
};

struct ReportRun {
  bool ok = false;     // both events taken, the main menu back on the screen
  bool onDisk = false;  // bilanz.txt was there when the main menu took the last event
  double ms = 0;       // from the output menu's click to the main menu taking the last event
};

// Drucken, Bilanzen, the year, all accounts, Starten; then "Datenträger" (toDisk) or "Ende"
// in the output menu. Both ways close the menu and draw the main menu again; only the first
// computes and writes the report, so the difference of the two is the report's own time.
ReportRun runReport(bool toDisk) {
  osCalls.unlink((InstallPath + "bilanz.txt").c_str());
  Script s;
  s.step = 400;
  s.at(3000);
  s.click(260, 262);  // main menu: Drucken
  s.click(260, 192);  // print manager: Bilanzen
  s.type(std::to_string(reportYear % 100)).key(13);
  s.click(360, 185);  // " Alle wählen "
  s.click(360, 135);  // "   Starten   "
  s.click(250, toDisk ? 192 : 262);  // "Datenträger" or "Ende"
  const size_t press = s.events.size() - 2;
  s.wait(2000).move(5, 470);  // far enough on for the main menu to be waiting again
  const size_t last = s.events.size() - 1;

  ReportRun result;
  HeadlessRun run(s, true, CalendarDate{23, 12, reportYear});
  StopwatchBackend stopwatch(run.backend, press, last);
  setBackend(&stopwatch);
  try {
    runMainMenu();
  } catch (const ScriptEnded&) {
    result.ok = stopwatch.taken == last + 1 && textAt(244, 115, 7) == "Talvero";
  } catch (const FileError& error) {
    std::printf("  FAILED: %s\n", fileErrorMessage(error).c_str());
  }
  setBackend(&run.backend);
  enterDataDirectory();
  result.onDisk = stopwatch.reportOnDiskAtStop;
  result.ms = millisecondsBetween(stopwatch.started, stopwatch.stopped);
  return result;
}

// --- The journal and the tools -----------------------------------------------------------

// The bookings as talvero-export writes them (account files and archives), from disk.
std::string journalOf(const std::string& root) {
  ExportOptions options;
  options.archive = true;
  std::vector<ExportedAccount> accounts;
  std::string problem;
  if (!readExportBooks(root, options, "2026-12-23", accounts, problem)) {
    std::printf("  FAILED: the books cannot be exported:\n%s", problem.c_str());
    return {};
  }
  return journalText(accounts, root);
}

// The journal is UTF-8, which hledger reads only under a UTF-8 locale.
const std::vector<std::pair<std::string, std::string>> Utf8Locale{{"LC_ALL", "C.UTF-8"}};

// Times the command toolRuns times and prints the median; false when it failed.
bool timeTool(const std::string& label, const std::vector<std::string>& words) {
  if (!programOnPath(words[0])) {
    std::printf("    %-40sskipped: %s is not installed\n", label.c_str(), words[0].c_str());
    return true;
  }
  std::vector<double> times;
  for (int k = 0; k < toolRuns; ++k) {
    const auto start = Clock::now();
    const Ran run = runProgram(words[0], std::vector<std::string>(words.begin() + 1, words.end()), "", Utf8Locale);
    if (run.code != 0) {
      std::printf("    %-40sFAILED (exit status not 0)\n", label.c_str());
      return false;
    }
    times.push_back(millisecondsBetween(start, Clock::now()));
  }
  std::printf("    %-40s%8.1f ms\n", label.c_str(), median(times));
  return true;
}

// hledger's CSV balance of the report year: Einnahmen and Ausgaben carry the negated totals.
// Prints whether they agree; true also when hledger is missing.
bool hledgerAgrees(const std::string& journalPath, const Figures& expected) {
  if (!programOnPath("hledger")) return true;
  const Ran run = runProgram(
      "hledger", {"-f", journalPath, "balance", "-p", std::to_string(reportYear), "--depth", "1", "-O", "csv"}, "",
      Utf8Locale);
  if (run.code != 0) {
    std::printf("  FAILED: hledger's balance of %d (exit status not 0)\n", reportYear);
    return false;
  }
  long long income = 0;
  long long expenses = 0;
  bool seenIncome = false;
  bool seenExpenses = false;
  size_t k = 0;
  for (size_t end; (end = run.out.find('\n', k)) != std::string::npos; k = end + 1) {
    const std::string line = run.out.substr(k, end - k);
    const std::vector<long long> amounts = amountsIn(line);
    if (amounts.size() != 1) continue;
    if (line.rfind("\"Einnahmen\",", 0) == 0) income = -amounts[0], seenIncome = true;
    if (line.rfind("\"Ausgaben\",", 0) == 0) expenses = -amounts[0], seenExpenses = true;
  }
  if (!seenIncome || !seenExpenses) {
    std::printf("  MISMATCH: hledger's balance of %d shows no Einnahmen and Ausgaben\n", reportYear);
    return false;
  }
  Comparison c;
  c.check("hledger's income", income, expected.incomeTotal);
  c.check("hledger's expenses", expenses, expected.expenseTotal);
  if (c.agrees)
    std::printf("  hledger's %d agrees: Einnahmen %s, Ausgaben %s\n", reportYear, centsText(-income).c_str(),
                centsText(-expenses).c_str());
  return c.agrees;
}

}  // namespace

int main() {
  std::vector<Account> accounts;
  for (int n = 1; n <= accountCount; ++n) accounts.push_back({"KONTO " + std::to_string(n), "0.00", 0});
  LaunchedInstallation installation(accounts);
  const Books books = makeBooks();
  writeBooks(books);
  const Figures expected = expectedFigures(books);

  std::printf("yearly balance %d of %d accounts of %d bookings (+%d archived each), headless, real time:\n",
              reportYear, accountCount, bookingCount, archivedCount);
  std::vector<double> disk;
  std::vector<double> none;
  // The last run writes bilanz.txt, the one whose figures are checked.
  for (int k = 0; k < reportRuns; ++k)
    for (const bool toDisk : {false, true}) {
      const ReportRun run = runReport(toDisk);
      if (!run.ok || run.onDisk != toDisk) {
        std::printf("  FAILED: the run %s did not come back to the main menu %s bilanz.txt\n",
                    toDisk ? "to \"Datentr\xC3\xA4ger\"" : "with \"Ende\"", toDisk ? "after writing" : "without");
        return 1;
      }
      (toDisk ? disk : none).push_back(run.ms);
    }
  const double withReport = median(disk);
  const double without = median(none);
  std::printf("  from the click in the output menu to the main menu waiting again, median of %d runs:\n", reportRuns);
  std::printf("    \"Datentr\xC3\xA4ger\", the report to bilanz.txt %8.1f ms\n", withReport);
  std::printf("    \"Ende\", no report                       %8.1f ms\n", without);
  std::printf("    the report itself (the difference)      %8.1f ms\n", withReport - without);

  const std::vector<uint8_t> bytes = fileBytes(InstallPath + "bilanz.txt");
  const bool reportOk = reportAgrees(std::string(bytes.begin(), bytes.end()), expected);
  if (reportOk)
    std::printf("  bilanz.txt agrees with the bookings: Summe %s / %s, Anf. Saldo %s, EndSaldo %s\n",
                centsText(expected.incomeTotal).c_str(), centsText(expected.expenseTotal).c_str(),
                centsText(expected.opening).c_str(), centsText(expected.end).c_str());

  const std::string journalPath = installation.dir.path + "books.journal";
  const std::string journal = journalOf(installation.dir.path);
  if (journal.empty()) return 1;
  writeFileBytes(journalPath, std::vector<uint8_t>(journal.begin(), journal.end()));
  // The tools' output goes through files in the current directory: not the books'.
  if (::chdir(installation.dir.path.c_str()) != 0) {
    std::perror("report-benchmark: chdir");
    return 1;
  }
  const std::string year = std::to_string(reportYear);
  // Every transaction follows an empty line.
  size_t transactions = 0;
  for (size_t at = journal.find("\n\n"); at != std::string::npos; at = journal.find("\n\n", at + 2)) ++transactions;
  std::printf("the same bookings as talvero-export's journal (%zu transactions), each tool started %d times, median:\n",
              transactions, toolRuns);
  bool toolsOk = timeTool("hledger -f FILE balance", {"hledger", "-f", journalPath, "balance"});
  toolsOk = timeTool("hledger -f FILE balance -p " + year, {"hledger", "-f", journalPath, "balance", "-p", year}) &&
            toolsOk;
  toolsOk = timeTool("ledger -f FILE bal", {"ledger", "-f", journalPath, "bal"}) && toolsOk;
  toolsOk = timeTool("ledger -f FILE bal -p " + year, {"ledger", "-f", journalPath, "bal", "-p", year}) && toolsOk;
  const bool hledgerOk = hledgerAgrees(journalPath, expected);

  if (!reportOk || !hledgerOk) std::printf("FAILED: the figures do not agree\n");
  return reportOk && hledgerOk && toolsOk ? 0 : 1;
}
