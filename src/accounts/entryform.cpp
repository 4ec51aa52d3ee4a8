#include "accounts/entryform.hpp"

#include <string>

#include "accounts/amounttext.hpp"
#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "store/datetext.hpp"
#include "ui/draw.hpp"
#include "ui/lineinput.hpp"

namespace {

void blocks(int x, int y, int count) { outTextXY(x, y, std::string(static_cast<size_t>(count), '\xDB')); }

// Old files may hold a code without a name; it shows as blanks.
std::string frequencyShort(int frequency) {
  return frequency >= 0 && frequency <= 5 ? FrequencyNames[frequency].substr(0, 3) : "   ";
}

// The text of the last field left, without its end marker, and the marker (0 when a click
// ended it).
struct Entered {
  std::string text;
  char marker = 0;
};

Entered fieldResult(const std::string& result, int maxLength, const std::string& initial) {
  return Entered{withoutEndMarker(result, maxLength, initial), endMarkerOf(result, maxLength, initial)};
}

void frequencyEntry(const EditorState& state, int i, int fillColour) {
  setDrawColours(state.c1, fillColour);
  bar(363, 15 * i + 329, 459, 15 * i + 338);
  outTextXY(368, 15 * i + 330, FrequencyNames[i]);
}

}  // namespace

int chooseFrequency(const EditorState& state, int n) {
  if (n < 1 || n > 5) n = 1;
  const Image saved = getImage(360, 340, 477, 435);
  setDrawColours(0, 0);
  bar(375, 355, 477, 435);
  setDrawColours(state.c1, state.c2);
  bar(360, 340, 462, 420);
  rectangle(362, 342, 460, 418);
  for (int i = 1; i <= 5; ++i) outTextXY(368, 15 * i + 330, FrequencyNames[i]);
  frequencyEntry(state, n, state.c3);

  // Only the arrow keys themselves move or end the list, never the capitals H, K, M, P
  // that share their codes; keys typed ahead stay for the field that follows.
  for (;;) {
    bool extended = false;
    const int code = readKeyCode(extended);
    if (!extended && (code == 13 || code == 27)) break;
    if (!extended) continue;
    if (code == 'K' || code == 'M') break;
    if ((code == 'P' && n < 5) || (code == 'H' && n > 1)) {
      frequencyEntry(state, n, state.c2);
      n += code == 'P' ? 1 : -1;
      frequencyEntry(state, n, state.c3);
    }
  }

  putImage(360, 340, saved);
  return n;
}

void editBookingForm(EditorState& state, BookingRecord& booking) {
  setMouseCursor(false);
  int f = 2;
  bool amountTyped = false;
  Entered last;

  setDrawColours(state.c3, state.c2);
  blocks(33, 330, 3);
  blocks(65, 330, 8);
  blocks(136, 330, 27);
  blocks(136, 340, 27);
  blocks(368, 330, 3);
  blocks(410, 330, 11);
  blocks(515, 330, 11);

  setDrawColours(state.c1, state.c2);
  outTextXY(33, 330, std::to_string(booking.number));
  outTextXY(65, 330, booking.date);
  outTextXY(136, 330, booking.payee);
  outTextXY(136, 340, booking.memo);
  outTextXY(368, 330, frequencyShort(booking.frequency));
  const std::string shown = plainAmountText(booking.amount, 11);
  if (booking.amount >= 0)
    outTextXY(410, 330, shown);
  else
    outTextXY(515, 330, shown.substr(1));
  biosWait(100);

  const KeySet amountKeys = withKeys(NumberKeys, ",");
  do {
    switch (f) {
      case 2:
        do {
          const std::string initial = booking.date.empty() ? state.defaultDate : booking.date;
          last = fieldResult(editLine(65, 330, 15, 8, 7, 8, initial, withKeys(NumberKeys, ".")), 8, initial);
          booking.date = last.text;
        } while (!takenAsDate(booking.date));
        state.defaultDate = booking.date;
        break;
      case 3:
        last = fieldResult(editLine(136, 330, 15, 8, 7, 27, booking.payee, TextKeys), 27, booking.payee);
        booking.payee = last.text;
        break;
      case 4:
        last = fieldResult(editLine(136, 340, 15, 8, 7, 27, booking.memo, TextKeys), 27, booking.memo);
        booking.memo = last.text;
        break;
      case 5:
        // The list has no end marker: the way on is the one the previous field was left by.
        booking.frequency = static_cast<int16_t>(chooseFrequency(state, booking.frequency));
        setDrawColours(state.c2, state.c2);
        blocks(368, 330, 3);
        setDrawColours(state.c1, state.c2);
        outTextXY(368, 330, frequencyShort(booking.frequency));
        break;
      case 6: {
        const std::string s = amountEntryText(booking.amount);
        setColor(7);
        blocks(515, 330, 11);
        blocks(410, 330, 11);
        const std::string initial = booking.amount > 0 ? s : "";
        last = fieldResult(editLine(410, 330, 15, 8, 7, 11, initial, amountKeys), 11, initial);
        amountTyped = true;
        break;
      }
      case 7:
        // Offered only when "Einzahlung" was left empty.
        if (last.text == std::string(11, ' ')) {
          // In the text colour: the field left before leaves the colour at the body's.
          setColor(state.c1);
          outTextXY(508, 330, "-");
          const std::string s = amountEntryText(booking.amount);
          setColor(7);
          blocks(515, 330, 11);
          const std::string initial = booking.amount < 0 ? s.substr(1) : "";
          last = fieldResult(editLine(515, 330, 15, 8, 7, 11, initial, amountKeys), 11, initial);
          last.text.insert(last.text.begin(), '-');
          amountTyped = true;
        }
        break;
    }

    if (f >= 6 && amountTyped) {
      double v = parseAmountText(last.text);
      if (!inAmountRange(v)) {
        v = 0;
        f = 6;
        last = Entered{};
        setColor(state.c3);
        blocks(410, 330, 11);
        blocks(515, 330, 11);
        setColor(state.c1);
      }
      if (v != 0) {
        booking.amount = v;
        amountTyped = false;
      }
    }

    if (last.marker == EndMarkerBack && f > 2)
      --f;
    else
      ++f;
    // Only Escape leaves the form without an amount.
    if (f == 8 && booking.amount == 0) f = 6;
  } while (f != 8 && last.marker != EndMarkerCancel);

  setMouseCursor(true);
}
