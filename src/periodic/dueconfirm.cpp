/*
 * Shows one booking in a window, lets its fields be walked and edited, and waits until it is
 * accepted or refused. Edits go to a local copy that reaches the caller's record only on
 * acceptance, so a refusal changes nothing. The main loop takes a key or click, hands Enter to
 * editField and lets the end marker it returns choose the next field. On acceptance with an
 * account file given, postBooking also writes the record there. The screen area is saved before
 * drawing and put back last.
 */
#include "periodic/dueconfirm.hpp"

#include <algorithm>
#include <string>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "store/datetext.hpp"
#include "ui/draw.hpp"
#include "ui/lineinput.hpp"

namespace {

const char* const labels[6] = {"", "Datum     :", "Empf\x84nger :", "Memo      :", "Betrag    :", "F\x84lligkeit:"};
// Indexed by field number, so entry 0 is a filler; 1 to 4 must match the lengths editField passes
// to editLine.
const int widths[5] = {0, 8, 27, 27, 11};

int fieldY(int k) { return 200 + 20 * k; }

// Old files may hold a code without a name; it shows as blanks.
std::string frequencyText(int frequency) {
  return frequency >= 0 && frequency <= 5 ? FrequencyNames[frequency] : std::string();
}

// Good for fields 1 to 4 only: 5 would fall to the default and show the amount, so the frequency
// goes through frequencyText.
std::string fieldText(const BookingRecord& b, int k) {
  switch (k) {
    case 1: return b.date;
    case 2: return b.payee;
    case 3: return b.memo;
    default: return amountEntryText(b.amount);
  }
}

// The value after an edit: the field's width in the body colour, then the text.
void redrawValue(const BookingRecord& b, int k) {
  setFillColor(8);
  // The stored text can be longer than the entry width: a date of nine characters clears 72
  // pixels, 260 to 331, where the width of 8 would leave its last cell standing.
  bar(260, fieldY(k), 260 + std::max<int>(widths[k], static_cast<int>(fieldText(b, k).size())) * 8 - 1,
      fieldY(k) + 7);
  setColor(15);
  outTextXY(260, fieldY(k), fieldText(b, k));
}

// Edits field k; answers editLine's end marker, 0 after a click.
char editField(BookingRecord& b, int k) {
  const int y = fieldY(k);
  std::string initial;
  std::string result;
  if (k == 1) {
    // A refused date opens again with the refused text as its initial value; the loop ends only on
    // one that takenAsDate accepts.
    do {
      initial = b.date;
      result = editLine(260, y, 15, 8, 7, 8, initial, TextKeys);
      b.date = withoutEndMarker(result, 8, initial);
    } while (!takenAsDate(b.date));
  } else if (k == 4) {
    initial = b.amount == 0 ? "" : amountEntryText(b.amount);
    result = editLine(260, y, 15, 8, 7, 11, initial, withKeys(NumberKeys, ",-"));
    b.amount = parseAmountText(withoutEndMarker(result, 11, initial));
  } else {
    std::string& text = k == 2 ? b.payee : b.memo;
    initial = text;
    result = editLine(260, y, 15, 8, 7, 27, initial, TextKeys);
    text = withoutEndMarker(result, 27, initial);
  }
  redrawValue(b, k);
  return endMarkerOf(result, widths[k], initial);
}

void markField(int from, int to) {
  drawLabel(160, fieldY(from), 15, 8, labels[from]);
  drawLabel(160, fieldY(to), 15, 7, labels[to]);
}

// "Ja" in post-in-place mode: the booking counts from now on, where it is or by its new date.
void postBooking(BookingRecord& b, int position, const std::string& titleDate, const PostInPlace& place,
                 bool& moved) {
  const BookingFile& file = *place.file;
  if (dateCompare(b.date, titleDate, true)) {
    b.posted = 1;
    writeRecord(file, position, b);
    writeBookingHeader(file, readRecord(file, 0));
    moved = false;
    return;
  }
  // A pending booking was never in the balance: taking it out leaves the amount alone.
  removeBooking(file, position, place.count, true);
  // Record 0 carries the booking count. With 12 bookings it must say 11 here, matching the count
  // insertByDate is given, because the record has just been taken out.
  BookingRecord header = readRecord(file, 0);
  header.number = static_cast<int16_t>(place.count - 1);
  writeBookingHeader(file, header);
  b.posted = postedFor(b.date, false);
  insertByDate(file, b, place.count - 1);
  moved = true;
}

}  // namespace

bool confirmDueBooking(BookingRecord& booking, int position, const std::string& titleDate,
                       const PostInPlace& place, bool& moved) {
  moved = false;
  BookingRecord b = booking;
  setMouseCursor(false);
  // Larger than the window, whose corner is 500, 380; whatever the dialog paints has to stay
  // inside this area, or it would remain after putImage.
  const Image saved = getImage(150, 170, 550, 400);
  drawShadowWindow(150, 170, 500, 380, 15, 8, 7,
                   "  Datensatz - Nr. : " + std::to_string(b.number) + " vom " + titleDate + "  ");
  setColor(15);
  for (int k = 1; k <= 5; ++k) outTextXY(160, fieldY(k), labels[k]);
  for (int k = 1; k <= 4; ++k) outTextXY(260, fieldY(k), fieldText(b, k));
  outTextXY(260, fieldY(5), frequencyText(b.frequency));
  int field = 1;
  drawLabel(160, fieldY(1), 15, 7, labels[1]);
  setColor(15);
  line(152, 320, 498, 320);
  drawButton(230, 335, 15, 7, "Ja", true);
  drawButton(350, 335, 15, 7, "Nein", true);
  setMouseCursor(true);

  bool editing = false;  // Enter and the arrows inside the fields walk on by themselves
  int answer = 0;        // 1 "Ja", 2 "Nein"
  while (answer == 0) {
    int key = 0;
    bool extended = false;
    if (!editing) {
      startWaiting();
      for (;;) {
        if (nextUserInput(LeftClick).keyed) {
          key = readKeyCode(extended);
          if (key != ' ' || extended) break;
          continue;
        }
        if (mouseInRect(230, 335, 266, 365)) answer = 1;
        if (mouseInRect(350, 335, 400, 365)) answer = 2;
        if (answer != 0) break;
      }
      if (answer != 0) break;
    } else {
      key = 13;
    }

    if (extended && key == 80 && field < 4) {
      markField(field, field + 1);
      ++field;
    } else if (extended && key == 72 && field > 1) {
      markField(field, field - 1);
      --field;
    } else if (!extended && key == 13) {
      const char marker = editField(b, field);
      // Back in field 1 and forward in field 4 keep the field but leave editing on, so the same
      // field opens again at once. Any other marker, such as 0 after a click, returns to waiting
      // for a key.
      int next = field;
      if (marker == EndMarkerBack) next = std::max(1, field - 1);
      if (marker == EndMarkerForward) next = std::min(4, field + 1);
      if (next != field) markField(field, next);
      field = next;
      editing = marker == EndMarkerBack || marker == EndMarkerForward;
    } else if (!extended && (key == 27 || key == '~' || key == 'N' || key == 'n')) {
      answer = 2;
    } else if (!extended && (key == 'J' || key == 'j')) {
      answer = 1;
    }
  }

  if (answer == 1) {
    drawButton(230, 335, 15, 7, "Ja", false);
    booking = b;
    // The copy back comes first, since postBooking sets the posted mark on the caller's record and
    // writes that one.
    if (place.file != nullptr) postBooking(booking, position, titleDate, place, moved);
  } else {
    drawButton(350, 335, 15, 7, "Nein", false);
  }
  setMouseCursor(false);
  putImage(150, 170, saved);
  setMouseCursor(true);
  return answer == 1;
}
