// How long the account adjustment takes over 20 accounts of 5 000 bookings each, with every
// pending booking, due plan and next occurrence confirmed by script. Headless, on the
// virtual clock: the figure is the program's own work, in real time, each confirmation an
// atomic change of the files on disk.
#include <chrono>
#include <cstdio>
#include <string>

#include "accounts/amounttext.hpp"
#include "shell/mainsequence.hpp"
#include "store/accountfiles.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/tempdir.hpp"

namespace {

constexpr int accountCount = 20;
constexpr int bookingCount = 5000;
constexpr int pendingCount = 10;    // unposted, their day has come
constexpr int recurringCount = 5;   // monthly, one period overdue
constexpr int planCount = 5;        // due

void writeAccount(int n) {
  const std::string name = "KONTO " + std::to_string(n);
  std::vector<BookingRecord> bookings;
  // Old bookings in date order, 2000 to 2014.
  for (int i = 0; static_cast<int>(bookings.size()) < bookingCount - recurringCount - pendingCount; ++i)
    bookings.push_back(bookingOf(std::to_string(i % 28 + 1) + "." + std::to_string(i / 28 % 12 + 1) + "." +
                                     std::to_string(i / 336),
                                 "EMPF\x8eNGER " + std::to_string(i), (i % 3 == 0 ? -1 : 1) * (i % 1000) / 7.0));
  for (int i = 1; i <= recurringCount; ++i) bookings.push_back(bookingOf(std::to_string(i) + ".11.26", "ABO", -10.0 * i, 2));
  for (int i = 0; i < pendingCount; ++i)
    bookings.push_back(bookingOf(std::to_string(10 + i) + ".12.26", "TERMIN", -1.5 * i, 1, 0));
  writeBookingFile("daten/konto" + std::to_string(n) + ".dat", name, ".00", 0, bookings, true);

  BookingFile plan = createBookingFile("daten/vorl" + std::to_string(n) + ".dat");
  BookingRecord planHeader;
  planHeader.payee = name;
  planHeader.number = planCount;
  writeRecord(plan, 0, planHeader);
  for (int i = 1; i <= planCount; ++i) {
    BookingRecord b = bookingOf(std::to_string(i) + ".12.26", "PLAN", -100.0 * i);
    b.number = static_cast<int16_t>(i);
    writeRecord(plan, i, b);
  }
  closeFile(plan);
  writeBookingFile("daten/ablage" + std::to_string(n) + ".dat", "", "", 0, {}, false);
}

}  // namespace

int main() {
  ScratchDir dir;
  installInto(dir.path.substr(0, dir.path.size() - 1));
  writeSettingsInt3("tv.ini", 4, LauncherMarker);
  for (int n = 1; n <= accountCount; ++n) writeAccount(n);
  InstallPath = dir.path;

  const int confirmations = accountCount * (pendingCount + recurringCount + planCount);
  Script script;
  script.step = 400;  // a press at a time, each dialog drawn before the next
  script.at(3000).key(13);  // "Ja" to "Konten anpassen"
  for (int i = 0; i < confirmations; ++i) script.click(245, 350);
  HeadlessRun run(script, true, CalendarDate{23, 12, 2026});

  const auto start = std::chrono::steady_clock::now();
  bool reachedMenu = false;
  try {
    runTalvero();
  } catch (const ScriptEnded&) {
    reachedMenu = true;  // the script ends in the main menu, everything confirmed on disk
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  changeDirectory(dir.path);

  BookingFile last = openBookingFile("daten/konto" + std::to_string(accountCount) + ".dat");
  const int count = readRecord(last, 0).number;
  closeFile(last);
  const int expected = bookingCount + recurringCount + planCount;
  std::printf("adjustment of %d accounts of %d bookings, %d confirmations (headless, real time):\n",
              accountCount, bookingCount, confirmations);
  std::printf("  whole run: %8.1f ms, %.2f ms per confirmation\n", ms, ms / confirmations);
  if (!reachedMenu || count != expected) {
    std::printf("  FAILED: the last account holds %d bookings, not %d\n", count, expected);
    return 1;
  }
  return 0;
}
