// How long booking a statement of 10 000 entries into an account of 5 000 bookings takes, and
// how much memory it needs at its peak. The import runs in a child process, so that its peak
// resident set is its own; it must reach the disk as one change set.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/statementimport.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "support/books.hpp"
#include "support/tempdir.hpp"

namespace {

constexpr int bookingCount = 5000;
constexpr int entryCount = 10000;

int commits = 0;
void countCommit() { ++commits; }

// Over 2015 to 2026, so that the new bookings fall between the old ones; umlauts and a euro sign.
Statement statement() {
  Statement s;
  s.file = "umsatz.csv";
  for (int i = 0; i < entryCount; ++i)
    s.entries.push_back({{i % 28 + 1, i / 28 % 12 + 1, 2015 + i * 12 / entryCount},
                         (i % 3 == 0 ? -1 : 1) * (i % 100000 + 1),
                         "Empf\xC3\xA4nger " + std::to_string(i),
                         "Rechnung " + std::to_string(i) + " \xE2\x82\xAC",
                         "Zeile " + std::to_string(i + 2)});
  return s;
}

}  // namespace

int main() {
  LaunchedInstallation books({{"GIRO", "100.00", 100}});
  std::vector<BookingRecord> bookings;
  for (int i = 0; i < bookingCount; ++i)
    bookings.push_back(bookingOf(std::to_string(i % 28 + 1) + "." + std::to_string(i / 28 % 12 + 1) + "." +
                                     std::to_string(15 + i * 12 / bookingCount),
                                 "ALT " + std::to_string(i), -1.5, 1));
  writeBookingFile(accountFileName(FileKind::Konto, 1, ".dat"), "GIRO", "100.00", 100, bookings, true);
  const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  std::fflush(stdout);

  const pid_t child = ::fork();
  if (child == 0) {
    const Statement entries = statement();
    setCommitObserver(countCommit);
    std::string report;
    std::string message;
    const auto start = std::chrono::steady_clock::now();
    const int code = importStatements(root, {1, 0, false}, [&entries] { return std::vector<Statement>{entries}; },
                                      report, message);
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("import of %d statement entries into an account of %d bookings: %.1f ms, %d change set(s)\n%s%s",
                entryCount, bookingCount, milliseconds, commits, report.c_str(), message.c_str());
    // The same payments as the bank books them two days later under other names: every entry
    // meets its booking a few days off, through the index by amount.
    Statement later = entries;
    for (StatementEntry& entry : later.entries) {
      entry.date.day += entry.date.day <= 26 ? 2 : -2;
      entry.payee = "Bank " + entry.payee;
    }
    const auto again = std::chrono::steady_clock::now();
    const int dryCode = importStatements(root, {1, 0, true}, [&later] { return std::vector<Statement>{later}; },
                                         report, message);
    const double dryMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - again).count();
    const bool allMet = report.find(std::to_string(entryCount) + " schon da") != std::string::npos;
    std::printf("dry run of the same %d entries two days later under other names into %d bookings: %.1f ms, %s\n",
                entryCount, bookingCount + entryCount, dryMilliseconds,
                allMet ? "each met its booking" : "NOT each met its booking");
    std::fflush(stdout);
    ::_exit(code == 0 && dryCode == 0 && allMet && commits == 1 ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) < 0) return 1;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const BookingRecord header = headerOf(books.dir.path + "daten/konto1.dat");
  std::printf("  peak memory %.1f MB, %d bookings now, exit code %d\n", usage.ru_maxrss / 1024.0, header.number, code);
  return code == 0 && header.number == bookingCount + entryCount ? 0 : 1;
}
