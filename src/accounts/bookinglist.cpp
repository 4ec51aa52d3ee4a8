/*
 * Draws the booking list and keeps EditorState in step with the screen. buildEditorScreen opens
 * the file and sets the count, the balance and the window of shown bookings, on which the other
 * functions rely. firstShown and lastShown bound that window of up to seven rows. Rows are read
 * from the file at each drawing, not held in memory, so a changed record appears once its row is
 * redrawn. Paging moves the window first and then has redrawPage paint it.
 */
#include "accounts/bookinglist.hpp"

#include <algorithm>

#include "accounts/amounttext.hpp"
#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "ui/datecorner.hpp"
#include "ui/draw.hpp"
#include "ui/refusal.hpp"

namespace {

std::string padRight(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A frequency outside the names of old files shows as blanks.
std::string frequencyShort(int frequency) {
  const std::string& name = frequency >= 0 && frequency <= 5 ? FrequencyNames[frequency] : FrequencyNames[0];
  return name.substr(0, 3);
}

// "Anf. Saldo:" and "Endsaldo:" put the grouped amount right-aligned in 14 characters.
std::string balanceText(const char* label, double amount) {
  const std::string a = groupedAmountText(amount);
  // "1.234,50" has 8 characters and gets 6 blanks before it. An amount of 14 or more characters
  // follows the label directly.
  return label + std::string(a.size() <= 13 ? 14 - a.size() : 0, ' ') + a;
}

void separator(int r) { line(22, 40 * r + 75, 616, 40 * r + 75); }

// The list area cleared and the shown bookings drawn with their separators, after paging.
void redrawPage(EditorState& state) {
  setDrawColours(state.c1, state.c2);
  // One bar over all seven rows, so a shorter page leaves nothing of the previous one. It also
  // wipes the separators of rows 1 to 6 (y 115 to 315), which is why they are drawn again; that of
  // row 7 lies below it at 355.
  bar(25, 82, 612, 350);
  for (int k = state.firstShown; k <= state.lastShown; ++k) {
    const int r = k - state.firstShown + 1;
    drawBookingRow(state, k, r);
    setColor(15);
    separator(r);
  }
}

}  // namespace

void buildEditorScreen(EditorState& state) {
  setMouseCursor(false);
  state.file = openBookingFile(state.fileName);
  const BookingRecord header = readRecord(state.file, 0);
  state.accountName = header.payee;
  state.bookingCount = header.number;
  // The balance is summed anew from the opening text and the posted bookings; the amount stored in
  // the header is not used.
  state.balance = decimalTextToNumber(header.memo);
  for (int k = 1; k <= state.bookingCount; ++k) {
    const BookingRecord booking = readRecord(state.file, k);
    if (booking.posted == 1) state.balance += booking.amount;
  }
  state.lastShown = state.bookingCount;
  // Starts at the end of the list: 20 bookings show 14..20. An empty file gives 1..0, so loops
  // over the window do nothing.
  state.firstShown = static_cast<int16_t>(state.bookingCount < 7 ? 1 : state.bookingCount - 6);

  std::string title;
  if (state.accountView)
    title = "Konto - Name : " + state.accountName;
  else
    title = "Planung : " + (state.accountName.empty() ? std::string("keine Konto angew\x84hlt") : state.accountName);
  setDrawColours(state.c1, state.c3);
  bar(20, 5, 305, 35);
  setColor(0);
  rectangle(20, 5, 305, 35);
  setColor(15);
  line(24, 32, 301, 32);
  line(301, 9, 301, 32);
  setColor(8);
  line(23, 8, 302, 8);
  line(23, 8, 23, 32);
  setDrawColours(state.c1, state.c3);
  outTextXY(30, 17, title);

  showDateCorner(539, 0, 15, 7, 1, false);
  drawButton(20, 430, state.c1, state.c3, "  Eingabe  ", true);
  drawButton(140, 430, state.c1, state.c3, "\x9A" "berweisung", true);
  drawButton(260, 430, state.c1, state.c3, state.accountView ? "  Planung  " : "\x9A" "bernehmen ", true);
  drawButton(380, 430, state.c1, state.c3, "  Beenden  ", true);
  drawButton(550, 410, state.c1, state.c3, " Hoch ", true);
  drawButton(550, 445, state.c1, state.c3, "Runter", true);

  drawShadowWindow(20, 40, 618, 390, state.c1, state.c2, state.c3,
                   "Nr  Datum        Empf\x84nger/Memo          H\x84uf.  Einzahlung Auszahlung");
  setDrawColours(1, 1);
  bar(240, 360, 450, 384);
  setDrawColours(state.c1, state.c2);
  outTextXY(277, 369, "ESC - Abbruch");
  for (int r = 1; r <= 7; ++r) separator(r);
  drawOpeningLine(state, header.memo);
  drawShownRows(state, 1);
  setMouseCursor(true);
}

void drawBookingRow(EditorState& state, int k, int r) {
  setMouseCursor(false);
  const BookingRecord booking = readRecord(state.file, k);
  const std::string number = std::to_string(booking.number);
  // The number is right-aligned in 4 characters and the date filled to 9, but the payee goes in as
  // stored: the columns after it line up only if it was saved padded to its full width.
  std::string text = std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number + " ";
  text += padRight(booking.date, 9) + booking.payee + " " + frequencyShort(booking.frequency) +
          listAmountColumns(booking.amount);
  setDrawColours(booking.amount >= 0 ? state.c1 : 4, state.c2);
  // Set after the colour for the sign so that it wins: an unposted booking shows in colour 2
  // whether its amount is positive or negative.
  if (booking.posted == 0) setDrawColours(2, state.c2);
  outTextXY(25, 40 * r + 50, text);
  outTextXY(137, 40 * r + 60, booking.memo);
  setMouseCursor(true);
}

void drawOpeningLine(EditorState& state, const std::string& text) {
  state.openingValue = decimalTextToNumber(text);
  drawSunkenButton(23, 357, state.openingValue >= 0 ? state.c1 : 4, state.c3,
                   balanceText("Anf. Saldo:", state.openingValue));
}

void drawClosingLine(EditorState& state) {
  // The text is kept because adjustBalance draws the same line again as a pressed button.
  state.closingLine = balanceText("Endsaldo:", state.balance);
  drawButton(411, 357, state.balance >= 0 ? state.c1 : 4, state.c3, state.closingLine, true);
}

void clearRows(const EditorState& state) {
  // Passing the current colour back changes only the fill. Each bar ends 5 pixels above its row's
  // separator, which therefore survives.
  setDrawColours(currentColor(), state.c2);
  for (int r = 1; r <= 7; ++r) bar(25, 40 * r + 50, 610, 40 * r + 70);
}

void drawShownRows(EditorState& state, int fromRow) {
  // A later fromRow moves the block down: editBooking draws bookings 1..4 from row 4, so that the
  // one being edited lands in row 7.
  for (int k = state.firstShown; k <= state.lastShown; ++k) drawBookingRow(state, k, fromRow + k - state.firstShown);
}

void freeEntryRow(EditorState& state) {
  setMouseCursor(false);
  // A window ending at booking 6 or earlier cannot reach row 7, so nothing has to move.
  if (state.lastShown <= 6) return;
  for (int r = 1; r <= 6; ++r) {
    setDrawColours(state.c1, state.c2);
    bar(25, 40 * r + 50, 610, 40 * r + 70);
    // Of 20 bookings, 15..20 go to rows 1..6. firstShown and lastShown keep their old values, so
    // the caller must set them before the list is drawn from them again.
    drawBookingRow(state, state.bookingCount - 6 + r, r);
  }
  setDrawColours(state.c1, state.c2);
  bar(25, 330, 610, 350);
}

bool turnPage(EditorState& state, bool up) {
  if (up) {
    if (state.firstShown <= 1) return false;
    // Less than a full page lies above, so the window snaps to the start and may overlap the old
    // one: from 5..11 it goes to 1..7.
    if (state.firstShown <= 7) {
      state.firstShown = 1;
      state.lastShown = 7;
    } else {
      state.firstShown = static_cast<int16_t>(state.firstShown - 7);
      state.lastShown = static_cast<int16_t>(state.firstShown + 6);
    }
    // After deletions fewer than seven may be left.
    state.lastShown = std::min(state.lastShown, state.bookingCount);
    redrawPage(state);
    return true;
  }
  if (state.lastShown >= state.bookingCount) return false;
  // Too few bookings are left for a full new page, so the last seven are shown: with 20 bookings,
  // 8..14 is followed by 14..20, while 1..7 is followed by 8..14.
  if (state.lastShown + 7 > state.bookingCount) {
    state.firstShown = static_cast<int16_t>(std::max(1, state.bookingCount - 6));
    state.lastShown = state.bookingCount;
  } else {
    state.firstShown = static_cast<int16_t>(state.lastShown + 1);
    state.lastShown = static_cast<int16_t>(state.lastShown + 7);
  }
  redrawPage(state);
  setColor(15);
  // redrawPage draws separators only under shown bookings; this continues down to row 7. Drawing
  // one twice changes nothing.
  for (int r = std::max(1, state.lastShown - state.firstShown); r <= 7; ++r) separator(r);
  return true;
}

void pageUp(EditorState& state) {
  drawButton(550, 410, state.c1, state.c3, " Hoch ", false);
  if (!turnPage(state, true)) refuse();
}

void pageDown(EditorState& state) {
  drawButton(550, 445, state.c1, state.c3, "Runter", false);
  if (!turnPage(state, false)) refuse();
}

void showFrom(EditorState& state, int first) {
  // The upper limit keeps the page full: with 20 bookings, first = 18 becomes 14. The inner max
  // holds that limit at 1 for short lists, since std::clamp needs a range that is not reversed.
  first = std::clamp(first, 1, std::max(1, state.bookingCount - 6));
  state.firstShown = static_cast<int16_t>(first);
  state.lastShown = static_cast<int16_t>(std::min(first + 6, static_cast<int>(state.bookingCount)));
  redrawPage(state);
  setColor(15);
  for (int r = 1; r <= 7; ++r) separator(r);
}
