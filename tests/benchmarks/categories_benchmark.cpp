// How fast the categories of 100 000 bookings (20 accounts of 5 000, all of this year, one in
// 50 half of a transfer) are decided by a rules file of 200 rules: categoryOf over the bookings
// in memory, and the same with the transfers paired and the sums made as talvero-kategorien
// makes them; and the real program as a child process, the table and --open, with its real
// time and peak resident set.
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/categoryreport.hpp"
#include "platform/today.hpp"
#include "store/accountfiles.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/tempdir.hpp"

// POSIX leaves it to the program to declare this; it is handed to posix_spawn so that the child
// runs with this process's environment.
extern char** environ;

namespace {

constexpr int AccountCount = 20;
constexpr int BookingCount = 5000;
constexpr int RuleCount = 200;
constexpr int TextsPerRule = 3;
// Payees H0000 to H0799: the rules name 600 of them, the other 200 are left open.
constexpr int PayeeCount = 800;
// Judges the two in-memory timings only, and only in what is printed: missing the aim doesn't
// change the exit code.
constexpr double AimMilliseconds = 50;

// The zero padding gives every payee the same length, so no payee text is contained in another and
// a rule for one can't catch its neighbour by accident.
std::string payeeText(int code) {
  char text[32];
  std::snprintf(text, sizeof text, "H%04d HANDEL", code);
  return text;
}

// Bookings in date order over the twelve months of `year`; on every 50th place the odd accounts
// send 25,00 to the even ones.
void writeAccount(int n, int year) {
  std::vector<BookingRecord> bookings;
  // Rounded up, so that the month index stays below 12: 5011 / 12 = 417, and the last booking
  // gives 4999 / 417 = 11, December, which gets 413 bookings instead of 417.
  const int perMonth = (BookingCount + 11) / 12;
  for (int i = 0; i < BookingCount; ++i) {
    // Evaluated from left to right, the day runs from 1 to 28, which every month has: place 416
    // gives 416 * 28 / 417 + 1 = 28. Day and month never fall as i grows, which keeps the date
    // order.
    const std::string date = std::to_string(i % perMonth * 28 / perMonth + 1) + "." + std::to_string(i / perMonth + 1) +
                             "." + std::to_string(year % 100);
    // 100 places in each account. Odd and even accounts use the same dates and there are ten of
    // each, so every -25 has a +25 of the same day in another account.
    if (i % 50 == 0)
      bookings.push_back(bookingOf(date, "UMBUCHUNG", n % 2 ? -25 : 25));
    else
      bookings.push_back(bookingOf(date, payeeText((i * 7 + n * 13) % PayeeCount), (i % 3 == 0 ? 1 : -1) * (i % 1000) / 7.0,
                                   1 + i % 5));
  }
  const std::string name = "KONTO " + std::to_string(n);
  writeBookingFile(accountFileName(FileKind::Konto, n, ".dat"), name, "100.00", 100, bookings, true);
  writeBookingFile(accountFileName(FileKind::Vorl, n, ".dat"), name, "", 0, {}, false);
  writeBookingFile(accountFileName(FileKind::Ablage, n, ".dat"), "", "", 0, {}, false);
}

std::string rulesText() {
  std::string text = "# 200 Regeln, je drei Empf\xC3\xA4nger\n";
  for (int r = 0; r < RuleCount; ++r) {
    text += "Kategorie " + std::to_string(r) + ":";
    // Rule r takes three consecutive payees: rule 0 has H0000 to H0002, rule 199 has H0597 to
    // H0599. No payee belongs to two rules.
    for (int t = 0; t < TextsPerRule; ++t) text += (t ? " | " : " ") + payeeText(r * TextsPerRule + t);
    text += "\n";
    if (r % 10 == 0) text += "Budget Kategorie " + std::to_string(r) + ": 300,00\n";
  }
  return text;
}

// The defaults stand for a run that could not be started or waited for: code -1 counts as a
// failure in main.
struct Measured {
  int code = -1;
  double milliseconds = 0;
  long peakKilobytes = 0;
};

// The program with its output into `out`.
Measured runProgram(const std::string& program, const std::vector<std::string>& words, const std::string& out) {
  // The pointers lead into the caller's strings, which must outlive the spawn. The casts are
  // needed because posix_spawn takes char* without const; the list must end in a null pointer.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  Measured measured;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Truncated at each run, so the file holds the output of the latest run alone. The error output
  // is not redirected.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Started before the spawn, so the time includes creating and loading the process.
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  // Returns the error number itself, 0 on success, and doesn't report through errno.
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return measured;
  int status = 0;
  rusage usage{};
  // wait4 rather than waitpid, because it also delivers the resource usage of this one child.
  if (::wait4(child, &status, 0, &usage) < 0) return measured;
  measured.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // A child ended by a signal is reported as a shell does it: signal 11 becomes 139, which can't
  // pass for success.
  measured.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  measured.peakKilobytes = usage.ru_maxrss;
  return measured;
}

// The best of `runs` timings of `work`, in milliseconds.
template <typename Work>
double bestOf(int runs, const Work& work) {
  double best = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The first run is always taken, since best starts at 0 and no time would be below that.
    if (run == 0 || ms < best) best = ms;
  }
  return best;
}

const char* verdict(double milliseconds) { return milliseconds < AimMilliseconds ? "erreicht" : "VERFEHLT"; }

}  // namespace

int main(int, char** argv) {
  // Beside this program, found before the books are made current.
  char resolved[PATH_MAX];
  if (!::realpath(argv[0], resolved)) return 1;
  const std::string self = resolved;
  // realpath gives an absolute path, so a slash is always found; the + 1 keeps it in front of the
  // program name.
  const std::string program = self.substr(0, self.rfind('/') + 1) + "talvero-kategorien";
  const int year = today().year;
  LaunchedInstallation books({});
  for (int n = 1; n <= AccountCount; ++n) writeAccount(n, year);
  writeSettingsInt3(books.dir.path + "tv.ini", 1, AccountCount);
  // The directory's path ends in a slash, which is dropped here.
  const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  const std::string rules = rulesText();
  writeFileBytes(root + "/kategorien.txt", std::vector<uint8_t>(rules.begin(), rules.end()));

  // First, while this process is small: a child started from it counts its peak from here on.
  bool failed = false;
  std::printf("talvero-kategorien als eigener Prozess, bester von 3 L\xC3\xA4ufen:\n");
  const struct {
    const char* name;
    std::vector<std::string> words;
  } runs[] = {{"Tabelle", {root}}, {"--open", {"--open", root}}};
  for (const auto& run : runs) {
    const std::string out = books.dir.path + "ausgabe.txt";
    Measured best;
    for (int k = 0; k < 3; ++k) {
      const Measured m = runProgram(program, run.words, out);
      if (m.code != 0) failed = true;
      // The whole record is taken over, so the printed peak is that of the fastest run, not the
      // highest of the three.
      if (k == 0 || m.milliseconds < best.milliseconds) best = m;
    }
    std::error_code failure;
    // With the error code a missing file doesn't throw; the size is then meaningless and 0.0 is
    // printed instead.
    const auto size = std::filesystem::file_size(out, failure);
    std::printf("  %-8s %8.1f ms   Spitze des Speichers %6.1f MB   Ausgabe %7.1f kB   Exit-Code %d\n", run.name,
                best.milliseconds, best.peakKilobytes / 1024.0, failure ? 0.0 : size / 1024.0, best.code);
  }

  CategoryRules categoryRules;
  CategoryRulesFault fault;
  if (!readCategoryRules(root, categoryRules, fault)) {
    std::printf("%s", categoryRulesRefusal(root, fault).c_str());
    return 1;
  }
  ExportOptions options;
  options.archive = true;
  std::vector<ExportedAccount> accounts;
  std::string problem;
  char isoToday[16];
  // The last day of the year, because the bookings reach to 28 December and none should lie after
  // this date.
  std::snprintf(isoToday, sizeof isoToday, "%04d-12-31", year);
  if (!readExportBooks(root, options, isoToday, accounts, problem)) {
    std::printf("%s", problem.c_str());
    return 1;
  }
  size_t bookings = 0;
  for (const ExportedAccount& account : accounts) bookings += account.bookings.size();

  std::printf("Die Kategorien von %zu Buchungen (%d Konten zu %d) nach %d Regeln, bester von 5 L\xC3\xA4ufen:\n",
              bookings, AccountCount, BookingCount, RuleCount);
  size_t unmatched = 0;
  const double decided = bestOf(5, [&] {
    // Reset in each of the five runs, or the printed count would be five times too high.
    unmatched = 0;
    for (const ExportedAccount& account : accounts)
      for (const ExportedBooking& b : account.bookings)
        unmatched += categoryOf(categoryRules, b.booking) == unmatchedCategory(categoryRules);
  });
  std::printf("  categoryOf im Speicher           %8.2f ms   Ziel: unter 50 ms (%s); ohne Kategorie: %zu\n", decided,
              verdict(decided), unmatched);

  CategoryMonths sums;
  const std::vector<BookingPlace> allPlaces = placesOf(accounts);
  const BookingAt bookingAt = [&](const BookingPlace& place) {
    return accounts[static_cast<size_t>(place.account)].bookings[static_cast<size_t>(place.position)];
  };
  const double paired = bestOf(5, [&] {
    // Each run starts from its own copy of the places and from new sums, so none builds on the
    // result of the one before. Both are part of the measured time.
    std::vector<BookingPlace> places = allPlaces;
    // Months are written as year * 100 + month: for 2026, from 202601 to 202612.
    sums = categoryMonths(categoryRules, year * 100 + 1, year * 100 + 12);
    sortIntoCategories(places, bookingAt, categoryRules, sums, nullptr);
  });
  // Taken from the sums of the last run. Transfers are counted within the total, not beside it.
  int counted = 0;
  int transfers = 0;
  for (size_t c = 0; c < sums.categories; ++c)
    for (size_t k = 0; k < sums.months; ++k) {
      counted += bookingsOf(sums, c, k);
      if (c == transferCategory(categoryRules)) transfers += bookingsOf(sums, c, k);
    }
  std::printf("  mit den Umbuchungen gepaart      %8.2f ms   Ziel: unter 50 ms (%s); gez\xC3\xA4hlt: %d, Umbuchungen: %d\n",
              paired, verdict(paired), counted, transfers);

  // Each booking read must appear exactly once in the sums, 100 000 in all; a timing over fewer or
  // more would not be comparable.
  if (counted != static_cast<int>(bookings)) failed = true;
  if (failed) std::printf("ein Lauf ist gescheitert\n");
  return failed ? 1 : 0;
}
