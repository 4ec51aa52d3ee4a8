#include "accounts/balanceadjust.hpp"

#include <cmath>
#include <string>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "accounts/bookinglimit.hpp"
#include "platform/today.hpp"
#include "ui/draw.hpp"
#include "ui/lineinput.hpp"

namespace {

// Today as d.m.yy without leading zeros, padded to the 8 characters of a typed date.
std::string adjustmentDate() {
  const CalendarDate date = today();
  std::string text =
      std::to_string(date.day) + "." + std::to_string(date.month) + "." + std::to_string(date.year % 100);
  if (text.size() < 8) text.append(8 - text.size(), ' ');
  return text;
}

}  // namespace

void adjustBalance(EditorState& state) {
  drawButton(411, 357, state.balance >= 0 ? state.c1 : 4, state.c3, state.closingLine, false);
  // The adjustment is a booking of its own.
  if (!roomForBookings(state.bookingCount)) {
    showBookingLimit();
    return;
  }
  // A balance out of the amount range is not taken: the dialog asks again, with an empty
  // field, as the entry form blanks an amount it refuses.
  std::string initial = plainAmountText(state.balance, 11);
  double newBalance = 0;
  for (;;) {
    const std::string answer = inputDialog(250, 150, 15, 8, 7, 12, "Neuer Endsaldo : ", "OK", "Abbruch", initial,
                                           withKeys(NumberKeys, ",-"), true, false);
    if (answer.find_first_not_of(' ') == std::string::npos) return;
    newBalance = parseAmountText(answer);
    if (inAmountRange(newBalance)) break;
    initial.clear();
  }

  // The balance is a floating-point sum and the dialog offers it rounded to cents: taking
  // that text back must not book the remainder.
  const double diff = newBalance - state.balance;
  if (std::fabs(diff) < 0.005) return;
  state.balance = newBalance;

  freeEntryRow(state);
  ++state.bookingCount;
  state.firstShown = static_cast<int16_t>(state.bookingCount > 7 ? state.bookingCount - 6 : 1);
  state.lastShown = state.bookingCount;

  // Appended behind all bookings whatever their dates: it closes the list as it stands.
  const BookingRecord adjustment{state.bookingCount, adjustmentDate(), "Saldoangleich" + std::string(14, ' '),
                                 std::string(16, ' '), Once, diff, 1};
  writeRecord(state.file, state.bookingCount, adjustment);
  BookingRecord header = readRecord(state.file, 0);
  header.number = state.bookingCount;
  writeBookingHeader(state.file, header);

  drawBookingRow(state, state.bookingCount, state.bookingCount <= 6 ? state.lastShown : 7);
}
