// How long talvero-export takes, and how much memory it needs at its peak, for 20 accounts
// of 5 000 bookings each (and 100 archived), as journal, as CSV and as the HTML page, the page
// also with 50 category rules. The real program runs as a child process; the figures are its
// real time, its peak resident set and the output's size. Given a directory, it leaves the
// outputs there (export.journal, export.csv, export.html, export-kategorien.html), so two
// builds' can be compared.
#include <sys/resource.h>
#include <sys/wait.h>

#include <spawn.h>
#include <unistd.h>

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

  std::printf("talvero-export of %d accounts of %d bookings (+%d archived each), best of 3 runs:\n", accountCount,
              bookingCount, archivedCount);
  bool failed = false;
  const auto measure = [&](const char* format, const char* label, const std::string& name) {
    const std::string out = books.dir.path + name;
    Measured best;
    for (int run = 0; run < 3; ++run) {
      const Measured m = runExport(program, {"--format", format, "--archive", "-o", out, root});
      if (m.code != 0) failed = true;
      if (run == 0 || m.milliseconds < best.milliseconds) best = m;
    }
    // Not read back whole: a child started from here counts this process's peak as its own.
    std::error_code failure;
    const long long size = best.code == 0 ? static_cast<long long>(std::filesystem::file_size(out, failure)) : 0;
    std::printf("  %-8s %8.1f ms   peak memory %6.1f MB   output %6.1f MB   exit code %d\n", label,
                best.milliseconds, best.peakKilobytes / 1024.0, size / 1048576.0, best.code);
    if (argc > 1 && best.code == 0)
      std::filesystem::copy_file(out, std::string(argv[1]) + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing, failure);
  };
  for (const char* format : {"journal", "csv", "html"}) measure(format, format, std::string("export.") + format);
  // The page again with 50 category rules and 10 budgets beside tv.ini, as export-kategorien.html.
  writeCategoryRules(books.dir.path + "kategorien.txt");
  std::printf("with %d category rules:\n", ruleCount);
  measure("html", "html", "export-kategorien.html");
  if (failed) std::printf("an export failed\n");
  return failed ? 1 : 0;
}
