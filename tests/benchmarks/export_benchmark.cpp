// How long talvero-export takes, and how much memory it needs at its peak, for 20 accounts
// of 5 000 bookings each (and 100 archived), as journal, as CSV and as the HTML page, the page
// also with 50 category rules. The real program runs as a child process; the figures are its
// real time (the median of 5 runs, and the best), its peak resident set and the output's size,
// each beside what it is meant to stay within. Given a directory, it leaves the outputs there (export.journal, export.csv, export.html, export-kategorien.html), so two
// builds' can be compared.
#include <sys/resource.h>
#include <sys/wait.h>

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "store/accountfiles.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/tempdir.hpp"

extern char** environ;

namespace {

constexpr int accountCount = 20;
constexpr int bookingCount = 5000;
constexpr int archivedCount = 100;

// Bookings in date order over 2000 to 2026, every frequency, both signs, umlauts.
void writeAccount(int n) {
  std::vector<BookingRecord> bookings;
  for (int i = 0; i < bookingCount; ++i) {
    const std::string date = std::to_string(i % 28 + 1) + "." + std::to_string(i / 28 % 12 + 1) + "." +
                             std::to_string(i * 27 / bookingCount);
    bookings.push_back(bookingOf(date, "EMPF\x8eNGER " + std::to_string(i % 97), (i % 3 == 0 ? -1 : 1) * (i % 1000) / 7.0,
                                 1 + i % 5, i + 10 >= bookingCount ? 0 : 1));
  }
  const std::string name = "KONTO " + std::to_string(n);
  writeBookingFile(accountFileName(FileKind::Konto, n, ".dat"), name, "100.00", 100, bookings, true);
  writeBookingFile(accountFileName(FileKind::Vorl, n, ".dat"), name, "", 0, {}, false);
  std::vector<BookingRecord> archived;
  for (int i = 0; i < archivedCount; ++i) archived.push_back(bookingOf("1.6.99", "ALT", -1.25 * i, 1));
  writeBookingFile(accountFileName(FileKind::Ablage, n, ".dat"), "", "", 0, archived, false);
}

constexpr int ruleCount = 50;

// One rule for each of 50 of the 97 payees, and a budget for every fifth category: the other
// payees' bookings are "Ohne Kategorie".
void writeCategoryRules(const std::string& path) {
  std::string text = "# Kategorien des Benchmarks\n";
  for (int n = 0; n < ruleCount; ++n)
    text += "Gruppe " + std::to_string(n) + ": EMPF\xC3\x84NGER " + std::to_string(n + 47) + " | UNBEKANNT " +
            std::to_string(n) + "\n";
  for (int n = 0; n < ruleCount; n += 5) text += "Budget Gruppe " + std::to_string(n) + ": 250,00\n";
  writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// What an export is meant to stay within on these books: its time near what the machine needs
// to format and write it, and the peak memory the export had when it still read the books
// three times.
struct Aim {
  double milliseconds;
  double peakMegabytes;
};

struct Measured {
  int code = -1;
  double milliseconds = 0;
  long peakKilobytes = 0;
};

Measured runExport(const std::string& program, const std::vector<std::string>& words) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  Measured measured;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return measured;
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) < 0) return measured;
  measured.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  measured.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  measured.peakKilobytes = usage.ru_maxrss;
  return measured;
}

}  // namespace

int main(int argc, char** argv) {
  // Beside this program, found before the books are made current.
  char resolved[PATH_MAX];
  if (!::realpath(argv[0], resolved)) return 1;
  const std::string self = resolved;
  const std::string program = self.substr(0, self.rfind('/') + 1) + "talvero-export";
  LaunchedInstallation books({});
  for (int n = 1; n <= accountCount; ++n) writeAccount(n);
  writeSettingsInt3(books.dir.path + "tv.ini", 1, accountCount);
  const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);

  std::printf("talvero-export of %d accounts of %d bookings (+%d archived each), median of 5 runs:\n", accountCount,
              bookingCount, archivedCount);
  bool failed = false;
  const auto measure = [&](const char* format, const char* label, const std::string& name, const Aim& aim) {
    const std::string out = books.dir.path + name;
    std::vector<Measured> runs;
    for (int run = 0; run < 5; ++run) {
      runs.push_back(runExport(program, {"--format", format, "--archive", "-o", out, root}));
      if (runs.back().code != 0) failed = true;
    }
    std::sort(runs.begin(), runs.end(),
              [](const Measured& a, const Measured& b) { return a.milliseconds < b.milliseconds; });
    const Measured& median = runs[runs.size() / 2];
    long peak = 0;
    for (const Measured& m : runs) peak = std::max(peak, m.peakKilobytes);
    // Not read back whole: a child started from here counts this process's peak as its own.
    std::error_code failure;
    const long long size = median.code == 0 ? static_cast<long long>(std::filesystem::file_size(out, failure)) : 0;
    std::printf("  %-8s %6.1f ms (best %5.1f, aim %3.0f)   peak memory %5.1f MB (aim %4.1f)   output %5.1f MB   exit code %d\n",
                label, median.milliseconds, runs.front().milliseconds, aim.milliseconds, peak / 1024.0,
                aim.peakMegabytes, size / 1048576.0, median.code);
    if (argc > 1 && median.code == 0)
      std::filesystem::copy_file(out, std::string(argv[1]) + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing, failure);
  };
  measure("journal", "journal", "export.journal", {60, 16.2});
  measure("csv", "csv", "export.csv", {50, 15.8});
  measure("html", "html", "export.html", {40, 16.2});
  // The page again with 50 category rules and 10 budgets beside tv.ini, as export-kategorien.html;
  // the page with categories has an aim of its own.
  writeCategoryRules(books.dir.path + "kategorien.txt");
  std::printf("with %d category rules:\n", ruleCount);
  measure("html", "html", "export-kategorien.html", {200, 16.5});
  if (failed) std::printf("an export failed\n");
  return failed ? 1 : 0;
}
