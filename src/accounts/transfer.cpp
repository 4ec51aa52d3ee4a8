#include "accounts/transfer.hpp"

#include <string>
#include <vector>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "accounts/bookinglimit.hpp"
#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/today.hpp"
#include "store/booksnames.hpp"
#include "store/changeset.hpp"
#include "store/datetext.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "ui/draw.hpp"
#include "ui/lineinput.hpp"

namespace {

// The chooser's box has rows for 20 accounts; more are not offered.
constexpr int ChooserRows = 20;

// Index 0 is a filler, so the field number f (1 to 5) indexes the table directly.
const char* const Labels[6] = {"", "auf Konto :", "Empf\x84nger :", "Memo      :", "Datum     :", "Betrag    :"};

// The places the keys move between: the five fields, then the two buttons.
constexpr int OkStop = 6;
constexpr int CancelStop = 7;

// Field 1 lies at y 150 and field 5 at 230, just above the dividing line at 250.
int fieldY(int f) { return 20 * f + 130; }

// A field's label on the face colour, a button's caption in the dotted frame, shows where
// the keys stand.
void markStop(int stop, bool on) {
  if (stop < OkStop)
    drawLabel(160, fieldY(stop), 15, on ? 7 : 8, Labels[stop]);
  else if (stop == OkStop)
    frameButtonCaption(ButtonPlace{240, 260, "OK"}, on ? 0 : 7);
  else
    frameButtonCaption(ButtonPlace{340, 260, "Abbruch"}, on ? 0 : 7);
}

void markField(int previous, int current) {
  markStop(previous, false);
  markStop(current, true);
}

// Tab, Down and Right one place on, Up and Left one back; 0 for any other key.
int keyStep(int code, bool extended) {
  if (!extended) return code == 9 ? 1 : 0;
  if (code == 'P' || code == 'M') return 1;
  if (code == 'H' || code == 'K') return -1;
  return 0;
}

// These rectangles start at the corners where transferDialog draws the two buttons, so moving a
// button means changing both places.
bool onOk() { return mouseInRect(240, 260, 276, 290); }
bool onCancel() { return mouseInRect(340, 260, 416, 290); }

// Record 0 of a booking file is its header: its number field holds how many bookings follow.
int bookingCount(const std::string& fileName) {
  BookingFile file = openBookingFile(fileName);
  const int count = readRecord(file, 0).number;
  closeFile(file);
  return count;
}

// In the header record the payee field holds the account's name.
std::string accountName(const std::string& fileName) {
  BookingFile file = openBookingFile(fileName);
  const std::string name = readRecord(file, 0).payee;
  closeFile(file);
  return name;
}

// The count is read afresh on each call, so a transfer within one account inserts its second
// booking with the first already counted.
void storeBooking(const std::string& fileName, const BookingRecord& booking) {
  BookingFile file = openBookingFile(fileName);
  insertByDate(file, booking, readRecord(file, 0).number);
  closeFile(file);
}

}  // namespace

void transferCommand(EditorState& state) {
  drawButton(140, 430, state.c1, state.c3, "\x9A" "berweisung", false);
  setMouseCursor(false);
  // The editor's file stays open: it shares the one copy the dialog writes into.
  transferDialog(state.fileName);
  setMouseCursor(true);

  // A higher count in the header is the only sign that something was stored: one more normally,
  // two more when the account was its own target. After a cancelled dialog the list stays as
  // drawn.
  const BookingRecord header = readRecord(state.file, 0);
  if (header.number > state.bookingCount) {
    state.bookingCount = header.number;
    clearRows(state);
    state.lastShown = state.bookingCount;
    // Scrolls to the last seven bookings: with 10 the rows 4 to 10 show, with 7 or fewer the list
    // starts at 1.
    state.firstShown = static_cast<int16_t>(state.bookingCount > 7 ? state.bookingCount - 6 : 1);
    drawShownRows(state, 1);
  }
  state.balance = closingBalance(state.file);
  drawClosingLine(state);
}

// Opens prefix + 1, prefix + 2 and so on until one fails to open, so a name's place in the list is
// also its file number.
std::string chooseAccount(const std::string& prefix) {
  setMouseCursor(false);
  const Image saved = getImage(250, 150, 420, 380);
  setDrawColours(15, 8);
  bar(250, 150, 420, 380);
  rectangle(252, 152, 418, 378);

  std::vector<std::string> names;
  for (int n = 1; n <= ChooserRows; ++n) {
    BookingFile file;
    // Stopping at the first gap, rather than skipping it, keeps position s equal to the number in
    // the file name.
    if (!tryOpenRecordFile(prefix + std::to_string(n) + ".dat", BookingRecordSize, file.file)) break;
    names.push_back(readRecord(file, 0).payee);
    closeFile(file);
    if (n == 1) {
      drawLabel(254, 158, 15, 7, names[0]);
    } else {
      setDrawColours(15, 8);
      outTextXY(254, 11 * n + 147, names.back());
    }
  }
  const int count = static_cast<int>(names.size());

  int s = 1;
  bool chosen = false;
  for (;;) {
    bool extended = false;
    const int code = readKeyCode(extended);
    if (!extended && code == 13) {
      // Enter on an empty list counts as Escape, which also keeps names[s - 1] below from being
      // read without an entry.
      chosen = count > 0;
      break;
    }
    if (!extended && code == 27) break;
    // Extended codes 'H' and 'P' are the up and down arrows; at either end of the list the key
    // does nothing.
    if (extended && ((code == 'H' && s > 1) || (code == 'P' && s < count))) {
      drawLabel(254, 11 * s + 147, 15, 8, names[static_cast<size_t>(s - 1)]);
      s += code == 'P' ? 1 : -1;
      drawLabel(254, 11 * s + 147, 15, 7, names[static_cast<size_t>(s - 1)]);
    }
  }

  setMouseCursor(false);
  putImage(250, 150, saved);
  if (!chosen) return "";
  // Drawn only after the saved image is back, because that image covers this spot. It is the input
  // column of the dialog's first field, at y 150.
  drawLabel(260, 150, 15, 8, names[static_cast<size_t>(s - 1)]);
  return prefix + std::to_string(s) + ".dat";
}

void transferDialog(const std::string& sourceName) {
  setMouseCursor(false);
  const bool planning = !sourceName.empty() && sourceName[0] == 'v';
  const CalendarDate date = today();
  BookingRecord booking;
  booking.date = std::to_string(date.day) + "." + std::to_string(date.month) + "." + std::to_string(date.year % 100);
  booking.amount = 0;
  std::string target;
  const std::string sourceAccount = accountName(sourceName);

  const Image saved = getImage(150, 100, 550, 350);
  drawShadowWindow(150, 100, 500, 300, 15, 8, 7, "\x9A" "berweisung von : " + sourceAccount);
  for (int f = 1; f <= 5; ++f) drawLabel(160, fieldY(f), 15, 8, Labels[f]);
  drawLabel(160, 150, 15, 7, Labels[1]);
  setColor(15);
  line(152, 250, 498, 250);
  drawButton(240, 260, 15, 7, "OK", true);
  drawButton(340, 260, 15, 7, "Abbruch", true);
  setMouseCursor(true);

  enum { none, ok, cancel } result = none;
  int f = 1;
  bool autoOpen = false;
  const KeySet amountKeys = withKeys(NumberKeys, ",-");
  // Tab leaves every field for the next; J answers "OK" from the fields that take no letter.
  const KeySet textEnds = withKeys(KeySet{}, "\t");
  const KeySet numberEnds = withKeys(KeySet{}, "\tJj");
  for (;;) {
    bool enter = false;
    bool escape = false;
    if (autoOpen) {
      autoOpen = false;
      enter = true;
    } else {
      startWaiting();
      while (!enter && !escape && result == none) {
        if (nextUserInput(LeftClick).keyed) {
          bool extended = false;
          const int code = readKeyCode(extended);
          if (!extended && code == 13) enter = true;
          if (!extended && code == 27) escape = true;
          // Outside a field J and N answer as "OK" and "Abbruch" do.
          if (!extended && (code == 'J' || code == 'j')) result = ok;
          if (!extended && (code == 'N' || code == 'n')) result = cancel;
          const int step = keyStep(code, extended);
          if (step != 0 && f + step >= 1 && f + step <= CancelStop) {
            markField(f, f + step);
            f += step;
          }
          continue;
        }
        if (onOk()) result = ok;
        if (onCancel()) result = cancel;
      }
    }
    // Enter on a button is its click.
    if (enter && f == OkStop) result = ok;
    if (enter && f == CancelStop) result = cancel;
    if (result != none || escape) break;

    char marker = EndMarkerForward;
    const int y = fieldY(f);
    switch (f) {
      case 1: {
        const std::string chosen = chooseAccount(accountFilePrefix(planning ? FileKind::Vorl : FileKind::Konto));
        if (!chosen.empty()) target = chosen;
        setMouseCursor(true);
        break;
      }
      case 2:
      case 3: {
        std::string& text = f == 2 ? booking.payee : booking.memo;
        const std::string initial = text;
        const std::string typed = editLine(260, y, 15, 8, 7, 27, initial, TextKeys, textEnds);
        marker = endMarkerOf(typed, 27, initial);
        text = withoutEndMarker(typed, 27, initial);
        drawLabel(260, y, 15, 8, text);
        break;
      }
      case 4: {
        std::string typed;
        do {
          typed = editLine(260, y, 15, 8, 7, 8, booking.date, TextKeys, numberEnds);
        } while (!takenAsDate(withoutEndMarker(typed, 8, booking.date)));
        marker = endMarkerOf(typed, 8, booking.date);
        booking.date = withoutEndMarker(typed, 8, booking.date);
        // Shown whole: a longer date is the text that is stored.
        drawLabel(260, y, 15, 8, booking.date);
        break;
      }
      case 5: {
        const std::string initial = booking.amount != 0 ? amountEntryText(booking.amount) : "";
        const std::string typed = editLine(260, y, 15, 8, 7, 11, initial, amountKeys, numberEnds);
        marker = endMarkerOf(typed, 11, initial);
        const std::string text = withoutEndMarker(typed, 11, initial);
        booking.amount = parseAmountText(text);
        drawLabel(260, y, 15, 8, text);
        break;
      }
    }

    if (marker == 'J' || marker == 'j') {
      result = ok;
      break;
    }
    if (marker == EndMarkerBack && f > 1) {
      markField(f, f - 1);
      --f;
    } else if (marker == EndMarkerForward || marker == '\t') {
      // From "Betrag" on to "OK", where Enter books.
      markField(f, f + 1);
      ++f;
    } else if (marker == 0 && (onOk() || onCancel())) {
      // A click that ends a field on a button is that button's click, not a reason to reopen it.
      result = onOk() ? ok : cancel;
      break;
    }
    autoOpen = marker != EndMarkerCancel && f < OkStop;
  }

  setMouseCursor(false);
  if (result == ok)
    drawButton(240, 260, 15, 7, "OK", false);
  else
    drawButton(340, 260, 15, 7, "Abbruch", false);

  // Either account full: nothing is stored in either. A transfer within one account adds
  // both bookings to it.
  const int added = target == sourceName ? 2 : 1;
  if (result == ok && !target.empty() &&
      (!roomForBookings(bookingCount(target), added) || !roomForBookings(bookingCount(sourceName), added))) {
    showBookingLimit();
  } else if (result == ok && !target.empty()) {
    booking.frequency = Once;
    booking.posted = postedFor(booking.date, planning);
    // Both accounts change as one: no wait lies between them and a failure leaves both as they were.
    ChangeSet change;
    storeBooking(target, booking);
    booking.amount = -booking.amount;
    storeBooking(sourceName, booking);
    change.commit();
  }

  putImage(150, 100, saved);
}
