#include "periodic/closing.hpp"

#include <algorithm>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "accounts/bookinglimit.hpp"
#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "reports/selection.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/datetext.hpp"
#include "ui/draw.hpp"
#include "ui/lineinput.hpp"
#include "ui/messagebox.hpp"

namespace {

int monthsOf(int frequency) {
  switch (frequency) {
    case Monthly: return 1;
    case Quarterly: return 3;
    case HalfYearly: return 6;
    case Yearly: return 12;
    default: return 0;
  }
}

int yearOf(const std::string& date) { return dateTextToNumber(date) / 10000; }

int baseYear(const CalendarDate& today) { return today.month > 3 ? today.year : today.year - 1; }

void drawProgress(int number) {
  drawLabel(120, 130, 15, 8, "Die einzelnen Konten werden nun durchsucht.");
  drawLabel(120, 150, 15, 8, "  Abgelaufenen Daten werden in der Datei");
  drawLabel(120, 170, 4, 8, "               " + accountFileName(FileKind::Ablage, number, ".dat"));
  drawLabel(120, 190, 15, 8, "zwischengespeichert. Hieraus k\x94nnen sie zur");
  drawLabel(120, 210, 15, 8, " Bilanz herangezogen oder gel\x94scht werden.");
}

// Asks, when the archive holds a record of the cutoff year or older, whether records before
// that year go; true only on "Ja". Changes nothing, so the wait commits nothing half done.
bool pruneWanted(int number, int cutoffYear) {
  BookingFile archive = openBookingFile(accountFileName(FileKind::Ablage, number, ".dat"));
  const int a = readRecord(archive, 0).number;
  bool old = false;
  for (int k = 1; k <= a && !old; ++k) old = yearOf(readRecord(archive, k).date) <= cutoffYear;
  closeFile(archive);
  if (!old) return false;
  const std::string prompt = "Sollen Daten vor " + std::to_string(cutoffYear) + " gel\x94scht werden ?";
  return messageBox(120, 150, 15, 8, 7, prompt, "Ja", "Nein", true, false) == 1;
}

// Removes the archive records before the cutoff year; only posted ones were ever counted in
// the archive amount, so only they leave it.
void pruneArchive(const BookingFile& archive, BookingRecord& header, int cutoffYear) {
  int kept = 0;
  for (int k = 1; k <= header.number; ++k) {
    BookingRecord record = readRecord(archive, k);
    if (yearOf(record.date) < cutoffYear) {
      if (record.posted == 1) header.amount -= record.amount;
      continue;
    }
    ++kept;
    if (kept != k) {
      record.number = static_cast<int16_t>(kept);
      writeRecord(archive, kept, record);
    }
  }
  header.number = static_cast<int16_t>(kept);
  truncateAfter(archive, kept);
}

// Moves the bookings whose period ended before the limit to the archive. A posted booking's
// amount goes into the opening balance (and the archive amount), so the balance value, the
// opening balance plus the posted bookings, stays as it was; an unposted one never counted,
// so it moves as it is. A full archive takes no more: the rest stay in the account, whole,
// for a later closing; the answer is false then.
bool archiveExpiredBookings(const BookingFile& account, const BookingFile& archive, BookingRecord& archiveHeader,
                            int limit) {
  BookingRecord header = readRecord(account, 0);
  int n = header.number;
  if (n <= 0) return true;
  bool room = true;
  double opening = decimalTextToNumber(header.memo);
  for (int k = 1; k <= n;) {
    BookingRecord booking = readRecord(account, k);
    if (periodEnd(booking.date, booking.frequency) >= limit) {
      ++k;
      continue;
    }
    if (!roomForBookings(archiveHeader.number)) {
      room = false;
      break;
    }
    archiveHeader.number = static_cast<int16_t>(archiveHeader.number + 1);
    booking.number = archiveHeader.number;
    writeRecord(archive, archiveHeader.number, booking);
    if (booking.posted == 1) {
      opening += booking.amount;
      archiveHeader.amount += booking.amount;
    }
    removeBooking(account, k, n, true);
    --n;
  }
  header.number = static_cast<int16_t>(n);
  header.memo = plainAmountText(opening, 11);
  writeBookingHeader(account, header);
  return room;
}

void closeAccount(int number, int limit, int cutoffYear) {
  setMouseCursor(false);
  drawProgress(number);
  const bool prune = pruneWanted(number, cutoffYear);

  // The account and its archive change together: no wait lies between them, and a failure
  // leaves both as they were.
  ChangeSet changes;
  BookingFile account = openBookingFile(accountFileName(FileKind::Konto, number, ".dat"));
  BookingFile archive = openBookingFile(accountFileName(FileKind::Ablage, number, ".dat"));
  BookingRecord archiveHeader = readRecord(archive, 0);
  if (prune) pruneArchive(archive, archiveHeader, cutoffYear);
  const bool room = archiveExpiredBookings(account, archive, archiveHeader, limit);
  writeRecord(archive, 0, archiveHeader);
  closeFile(account);
  closeFile(archive);
  changes.commit();
  if (!room) showBookingLimit();
}

}  // namespace

int periodEnd(const std::string& date, int frequency) {
  const int month = dateTextToNumber(date) / 100;
  int year = month / 100;
  int m = month % 100 + monthsOf(frequency);
  if (m > 12) {
    m -= 12;
    ++year;
  }
  return year * 100 + m;
}

int proposedMonth(const CalendarDate& today) { return today.month > 3 ? today.month - 3 : today.month + 9; }

int closingLimit(const std::string& answer, const CalendarDate& today) {
  int entered = 0;
  for (char c : answer)
    if (c >= '0' && c <= '9') entered = entered * 10 + (c - '0');
  const int current = today.year * 100 + today.month;
  int limit = baseYear(today) * 100 + entered;
  while (limit > current) limit -= 100;
  return limit;
}

void closeAccounts() {
  const int count = readAccountCount();
  if (count <= 0) {
    messageBox(200, 160, 15, 8, 7, "Keine Konten vorhanden !", "OK", "", true, false);
    return;
  }
  SelectionFlags flags{};
  bool started = false;
  selectAccounts("     Kontenabschlu\xE1 - Dateiauswahl    ", count, flags, started);
  const int listed = std::min(count, SelectionRows);
  const bool marked = std::any_of(flags.begin() + 1, flags.begin() + 1 + listed, [](uint8_t f) { return f == 1; });
  if (!started || !marked) return;

  setMouseCursor(false);
  const CalendarDate now = today();
  const Image saved = getImage(100, 80, 510, 270);
  drawShadowWindow(100, 80, 480, 240, 15, 8, 7, "         Konten - Abschlu\xE1      ");
  setMouseCursor(true);
  const std::string answer = inputDialog(200, 150, 15, 8, 7, 2, "Bis zu welchem Monat", "OK", "",
                                         std::to_string(proposedMonth(now)), NumberKeys, true, false);
  const int limit = closingLimit(answer, now);
  const int cutoffYear = limit / 100 - 4;

  for (int number = 1; number <= listed; ++number)
    if (flags[static_cast<size_t>(number)] == 1) closeAccount(number, limit, cutoffYear);

  setMouseCursor(false);
  putImage(100, 80, saved);
}
