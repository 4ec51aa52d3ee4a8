// How long the booking editor takes on a large account: opening an account of 5 000
// bookings, paging from its end to its start, and inserting one booking in front of all of
// them; and what the atomic writing of each change costs, over 1 000 insertions. Headless,
// on the virtual clock: the figures are the program's own work, in real time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "accounts/bookingfile.hpp"
#include "accounts/editor.hpp"
#include "store/accountfiles.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/headless.hpp"
#include "support/tempdir.hpp"

namespace {

constexpr int bookingCount = 5000;

double millisecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The editor on konto1.dat with the given input, which must end it.
double editorRun(Script script) {
  script.key(27);
  HeadlessRun run(script);
  return millisecondsOf([] { runBookingEditor(15, 8, 7, "konto1.dat", true); });
}

}  // namespace

int main() {
  ScratchDir dir;
  installInto(dir.path.substr(0, dir.path.size() - 1));
  InstallPath = dir.path;
  enterDataDirectory();
  createAccount("GROSS", "0.00", 0);
  {
    BookingFile file = openBookingFile("konto1.dat");
    double balance = 0;
    for (int k = 1; k <= bookingCount; ++k) {
      BookingRecord b;
      b.number = static_cast<int16_t>(k);
      b.date = std::to_string(1 + k % 28) + "." + std::to_string(1 + (k / 28) % 12) + "." +
               std::to_string(90 + k / 400);
      b.payee = "EMPF\x8eNGER " + std::to_string(k);
      b.memo = "MEMO";
      b.frequency = 1;
      b.amount = (k % 3 == 0 ? -1 : 1) * (k % 1000) / 7.0;
      balance += b.amount;
      writeRecord(file, k, b);
    }
    BookingRecord header = readRecord(file, 0);
    header.number = bookingCount;
    header.amount = balance;
    writeRecord(file, 0, header);
    closeFile(file);
  }

  const double open = editorRun(Script());
  Script paging;
  for (int i = 0; i < bookingCount / 7 + 1; ++i) paging.click(580, 425);
  const double paged = editorRun(paging) - open;
  Script insert;
  insert.click(70, 445).extended(83).type("1.1.80").key(13).key(13).key(13).key(13).type("12,34").key(13).key(27);
  const double inserted = editorRun(insert) - open;

  // 1 000 bookings one by one, each written to disk as its own atomic change (the whole
  // file to a temporary one, flushed, renamed over the old one, the directory flushed).
  double slowest = 0;
  double total = 0;
  for (int i = 0; i < 1000; ++i) {
    const double each = millisecondsOf([i] {
      BookingFile file = openBookingFile("konto1.dat");
      BookingRecord b;
      b.date = std::to_string(1 + i % 28) + ".6.95";
      b.payee = "NACHTRAG";
      b.amount = 1.25;
      insertByDate(file, b, readRecord(file, 0).number);
      closeFile(file);
    });
    total += each;
    slowest = std::max(slowest, each);
  }

  std::printf("editor on an account of %d bookings (headless, real time):\n", bookingCount);
  std::printf("  open and draw:                      %8.1f ms\n", open);
  std::printf("  page from the end to the start:     %8.1f ms (%d pages)\n", paged, bookingCount / 7 + 1);
  std::printf("  insert one booking in front of all: %8.1f ms\n", inserted);
  std::printf("1 000 bookings inserted one by one, each an atomic change of the file on disk:\n");
  std::printf("  per booking: %.2f ms on average, %.2f ms at most (aim: well under 16 ms)\n", total / 1000, slowest);
  leaveDataDirectory();
  return 0;
}
