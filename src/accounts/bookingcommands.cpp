#include "accounts/bookingcommands.hpp"

#include <algorithm>

#include "accounts/bookingfile.hpp"
#include "accounts/bookinglimit.hpp"
#include "accounts/editor.hpp"
#include "accounts/entryform.hpp"
#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "ui/draw.hpp"

namespace {

void drawRowsFromTop(EditorState& state) {
  clearRows(state);
  setMouseCursor(false);
  for (int k = state.firstShown; k <= state.lastShown; ++k) {
    setDrawColours(state.c1, state.c2);
    drawBookingRow(state, k, k - state.firstShown + 1);
  }
  setMouseCursor(true);
}

bool isBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The form can only end with an amount of 0 by Escape.
bool leftEmpty(const BookingRecord& booking) {
  return booking.amount == 0 && isBlank(booking.payee) && isBlank(booking.memo);
}

}  // namespace

void newBookings(EditorState& state) {
  drawButton(20, 430, state.c1, state.c3, "  Eingabe  ", false);
  do {
    if (!roomForBookings(state.bookingCount)) {
      showBookingLimit();
      return;
    }
    freeEntryRow(state);
    BookingRecord booking;
    booking.number = static_cast<int16_t>(state.bookingCount + 1);
    booking.frequency = Once;
    editBookingForm(state, booking);
    // Escape before anything was typed means "cancel": a row of 0,00 with no name is never
    // what was meant. The list comes back as it was and the series of new bookings ends.
    if (leftEmpty(booking)) {
      drawRowsFromTop(state);
      return;
    }
    if (booking.payee.empty()) booking.payee = std::string(27, ' ');
    if (booking.memo.empty()) booking.memo = std::string(27, ' ');
    setDrawColours(booking.amount >= 0 ? state.c1 : 4, state.c2);
    bar(25, 325, 610, 350);
    booking.posted = postedFor(booking.date, !state.accountView);
    if (booking.posted == 1) state.balance += booking.amount;
    insertByDate(state.file, booking, state.bookingCount);
    ++state.bookingCount;
    state.firstShown = static_cast<int16_t>(state.bookingCount > 6 ? state.bookingCount - 6 : 1);
    state.lastShown = state.bookingCount;
    drawRowsFromTop(state);
    drawClosingLine(state);
  } while (askContinue(state));
}

void editBooking(EditorState& state, int r) {
  const int k = state.firstShown + r - 1;
  state.lastShown = static_cast<int16_t>(k);
  state.firstShown = static_cast<int16_t>(k <= 7 ? 1 : k - 6);
  const int fromRow = state.firstShown <= 6 ? 7 - (state.lastShown - state.firstShown) : 1;
  clearRows(state);
  drawShownRows(state, fromRow);

  const BookingRecord old = readRecord(state.file, k);
  BookingRecord edited = old;
  setMouseCursor(false);
  setDrawColours(state.c1, state.c2);
  bar(25, 330, 610, 350);
  editBookingForm(state, edited);
  edited.posted = postedFor(edited.date, !state.accountView);

  // The file is changed only now, with no wait before the bookings follow the header.
  removeBooking(state.file, k, state.bookingCount, false);
  BookingRecord header = readRecord(state.file, 0);
  header.number = static_cast<int16_t>(state.bookingCount - 1);
  writeBookingHeader(state.file, header);
  insertByDate(state.file, edited, state.bookingCount - 1);

  if (state.firstShown == 1 && state.bookingCount >= 7) state.lastShown = 7;
  if (state.bookingCount < 8) state.lastShown = state.bookingCount;
  drawRowsFromTop(state);
  state.balance = closingBalance(state.file);
}

void deleteBooking(EditorState& state, int r) {
  --state.bookingCount;
  if (state.lastShown > state.bookingCount) --state.lastShown;
  const int k = state.firstShown + r - 1;
  removeBooking(state.file, k, state.bookingCount + 1, true);
  BookingRecord header = readRecord(state.file, 0);
  header.number = state.bookingCount;
  state.balance = writeBookingHeader(state.file, header);
  // The remaining bookings stay on screen, up to seven of them, and paging never reads
  // past the end.
  if (state.firstShown > 1) state.firstShown = static_cast<int16_t>(std::max(1, state.lastShown - 6));
  clearRows(state);
  if (state.bookingCount > 0) drawRowsFromTop(state);
}
