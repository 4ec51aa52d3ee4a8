#include "periodic/adjustment.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "accounts/bookinglimit.hpp"
#include "periodic/dueconfirm.hpp"
#include "periodic/occurrences.hpp"
#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "platform/today.hpp"
#include "store/accountfiles.hpp"
#include "store/records.hpp"
#include "store/datetext.hpp"
#include "ui/draw.hpp"
#include "ui/messagebox.hpp"

namespace {

// One account while it is brought up to date. The bookings are held in memory beside the
// files, kept equal to them, so no scan reads the files again.
struct Account {
  BookingFile konto;
  BookingFile plan;
  std::vector<BookingRecord> bookings;  // [0] is the header
  std::vector<BookingRecord> planned;   // [0] is the header
  int n = 0;
  int p = 0;
  bool full = false;  // the account took its last booking: nothing more is offered for it
};

// False, once with the box, when the account has no room for the booking about to be
// offered; the adjustment then adds nothing more to it, and what it added stays whole.
bool roomInAccount(Account& a) {
  if (a.full) return false;
  if (roomForBookings(a.n)) return true;
  a.full = true;
  showBookingLimit();
  return false;
}

std::vector<BookingRecord> readAll(const BookingFile& file, int& count) {
  std::vector<BookingRecord> records{readRecord(file, 0)};
  count = records[0].number;
  for (int k = 1; k <= count; ++k) records.push_back(readRecord(file, k));
  return records;
}

// The place insertByDate gives b: behind every booking of the same or an earlier date.
int placeInAccount(const Account& a, const BookingRecord& b) { return static_cast<int>(placeByDate(a.bookings, 1, b)); }

void insertIntoAccount(Account& a, BookingRecord b) {
  const int at = placeInAccount(a, b);
  insertByDate(a.konto, b, a.n);
  b.number = static_cast<int16_t>(at);
  a.bookings.insert(a.bookings.begin() + at, b);
  ++a.n;
  for (int j = at + 1; j <= a.n; ++j) a.bookings[j].number = static_cast<int16_t>(j);
}

bool dueToday(const std::string& date) { return dateCompare(date, "", false); }

void showStep(const std::string& name) { drawLabel(160, 130, 15, 8, name); }
void clearStep(const std::string& cover) { drawLabel(160, 130, 8, 8, cover); }

void updateBookings(Account& a) {
  const int count = a.n;
  for (int j = 1; j <= count; ++j) {
    BookingRecord b = a.bookings[j];
    if (b.posted == 1 || !dueToday(b.date)) continue;
    bool moved = false;
    if (!confirmDueBooking(b, j, b.date, PostInPlace{&a.konto, a.n}, moved)) continue;
    if (!moved) {
      a.bookings[j] = b;
      continue;
    }
    a.bookings.erase(a.bookings.begin() + j);
    --a.n;
    for (int k = j; k <= a.n; ++k) a.bookings[k].number = static_cast<int16_t>(k);
    const int at = placeInAccount(a, b);
    b.number = static_cast<int16_t>(at);
    a.bookings.insert(a.bookings.begin() + at, b);
    ++a.n;
    for (int k = at + 1; k <= a.n; ++k) a.bookings[k].number = static_cast<int16_t>(k);
    // Position j now holds the booking behind the moved one.
    --j;
  }
}

// The planning view starts from the account's balance: the header says so, and adds the
// plan to it. Written after every change, so the plan is whole at each question.
void writePlanHeader(Account& a) {
  double balance = decimalTextToNumber(a.bookings[0].memo);
  for (int k = 1; k <= a.n; ++k)
    if (a.bookings[k].posted == 1) balance += a.bookings[k].amount;
  BookingRecord& header = a.planned[0];
  header.number = static_cast<int16_t>(a.p);
  header.payee = a.bookings[0].payee;
  header.memo = plainAmountText(balance, 11);
  header.amount = writeBookingHeader(a.plan, header);
}

void takeOverPlans(Account& a) {
  int j = 0;
  while (j < a.p) {
    ++j;
    BookingRecord b = a.planned[j];
    if (!dueToday(b.date)) continue;
    if (!roomInAccount(a)) break;
    bool moved = false;
    if (!confirmDueBooking(b, j, b.date, PostInPlace{}, moved)) continue;
    if (!dueToday(b.date)) {
      a.planned[j] = b;
      writeRecord(a.plan, j, b);
      writePlanHeader(a);
      continue;
    }
    // Out of the plan and into the account before the next question: one change.
    removeBooking(a.plan, j, a.p, true);
    a.planned.erase(a.planned.begin() + j);
    --a.p;
    for (int k = j; k <= a.p; ++k) a.planned[k].number = static_cast<int16_t>(k);
    b.posted = postedFor(b.date, false);
    insertIntoAccount(a, b);
    writePlanHeader(a);
    // Plans declined before are offered once more.
    j = 0;
  }
  writePlanHeader(a);
}

void checkPaymentDates(Account& a) {
  Occurrences existing;
  for (int k = 1; k <= a.n; ++k) addOccurrence(existing, a.bookings[k]);
  const DateNumber today = comparableDateNumber(todayDateText());
  // The occurrences confirmed in this pass are examined too, so every overdue period of a
  // series comes up in one run; each lies later than the one before, so the pass ends.
  for (int j = 1; j <= a.n; ++j) {
    const BookingRecord b = a.bookings[j];
    const std::string next = nextDueDate(b.date, b.frequency);
    if (next.empty() || comparableDateNumber(next) > today) continue;
    BookingRecord copy = b;
    copy.date = next;
    if (occurrenceExists(existing, copy)) continue;
    if (!roomInAccount(a)) break;
    bool moved = false;
    if (!confirmDueBooking(copy, j, b.date, PostInPlace{}, moved)) continue;
    // Moved into the future it waits unposted for its day.
    copy.posted = b.posted == 1 && dueToday(copy.date) ? 1 : 0;
    insertIntoAccount(a, copy);
    addOccurrence(existing, copy);
  }
}

void adjustAccount(int number) {
  Account a;
  a.konto = openBookingFile(accountFileName(FileKind::Konto, number, ".dat"));
  a.plan = openBookingFile(accountFileName(FileKind::Vorl, number, ".dat"));
  a.bookings = readAll(a.konto, a.n);
  a.planned = readAll(a.plan, a.p);
  drawLabel(160, 110, 15, 8, "Kontoname : " + a.bookings[0].payee);

  showStep("Buchungen aktualisieren");
  updateBookings(a);
  clearStep(std::string(28, '\xDB'));
  if (a.p >= 1) {
    showStep("Planungen \x81" "bernehmen");
    takeOverPlans(a);
  }
  clearStep(std::string(23, '\xDB'));
  showStep("Zahlungsdatum \x81" "berpr\x81" "fen");
  checkPaymentDates(a);
  clearStep(std::string(24, ' '));
  closeFile(a.konto);
  closeFile(a.plan);
}

}  // namespace

void runAccountAdjustment() {
  leaveDataDirectory();
  SettingsFile settings = openSettingsFile(SettingsFileName);
  const int count = readRecord(settings, 1).int3;
  const SettingsRecord last = readRecord(settings, 0);
  closeFile(settings);
  enterDataDirectory();

  const CalendarDate date = today();
  const int16_t year = static_cast<int16_t>(date.year % 100);
  if (count <= 0 || (last.int1 == date.day && last.int2 == date.month && last.int3 == year)) return;
  const bool reveal = firstWindowFades;
  firstWindowFades = false;
  if (messageBox(210, 180, 15, 8, 7, "  Konten anpassen  ", "Ja", "Nein", true, reveal) != 1) return;

  setMouseCursor(false);
  const Image saved = getImage(150, 60, 530, 180);
  drawShadowWindow(150, 60, 500, 150, 15, 8, 7, "           Konten - Anpassung         ");
  setMouseCursor(true);
  for (int number = 1; number <= count; ++number) adjustAccount(number);
  setMouseCursor(false);
  putImage(150, 60, saved);
  setMouseCursor(true);

  leaveDataDirectory();
  settings = openSettingsFile(SettingsFileName);
  SettingsRecord record = readRecord(settings, 0);
  record.int1 = static_cast<int16_t>(date.day);
  record.int2 = static_cast<int16_t>(date.month);
  record.int3 = year;
  writeRecord(settings, 0, record);
  closeFile(settings);
  enterDataDirectory();
}
