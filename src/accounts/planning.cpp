#include "accounts/planning.hpp"

#include <cctype>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "accounts/bookinglimit.hpp"
#include "accounts/editor.hpp"
#include "platform/screen.hpp"
#include "store/booksnames.hpp"
#include "store/changeset.hpp"
#include "store/recordfile.hpp"
#include "ui/draw.hpp"

namespace {

// The account number as written in a booking file's name: konto12.dat and vorl12.dat give "12".
std::string accountDigits(const std::string& fileName) {
  std::string digits;
  for (const char c : fileName)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  return digits;
}

}  // namespace

void openPlanningView(EditorState& state) {
  drawButton(260, 430, state.c1, state.c3, "  Planung  ", false);
  const std::string accountName = state.fileName;
  const std::string planName = accountFilePrefix(FileKind::Vorl) + accountDigits(state.fileName) + ".dat";

  // A booking marked for a full plan stays where it is, and so does the view.
  if (state.selection > 0) {
    BookingFile plan = openBookingFile(planName);
    const bool full = !roomForBookings(readRecord(plan, 0).number);
    closeFile(plan);
    if (full) {
      showBookingLimit();
      return;
    }
  }

  // Leaving the account and entering the plan is one change on disk.
  ChangeSet change;
  BookingFile plan = openBookingFile(planName);
  if (state.selection > 0) {
    --state.bookingCount;
    BookingRecord moved = readRecord(state.file, state.selection);
    removeBooking(state.file, state.selection, state.bookingCount + 1, true);
    BookingRecord header = readRecord(state.file, 0);
    header.number = state.bookingCount;
    writeBookingHeader(state.file, header);
    moved.posted = 1;
    insertByDate(plan, moved, readRecord(plan, 0).number);
  }
  state.balance = closingBalance(state.file);
  closeFile(state.file);

  // The plan starts from the account's balance as it is now; its closing line projects it.
  BookingRecord header = readRecord(plan, 0);
  header.memo = plainAmountText(state.balance, 13);
  writeBookingHeader(plan, header);
  closeFile(plan);
  change.commit();

  wipeScreen(5);
  runBookingEditor(state.c1, state.c2, state.c3, planName, false);
  wipeScreen(1);
  state.accountView = true;
  state.fileName = accountName;
  buildEditorScreen(state);
}

void takeOverPlanned(EditorState& state) {
  drawButton(260, 430, state.c1, state.c3, "\x9A" "bernehmen ", false);
  const std::string accountName = accountFilePrefix(FileKind::Konto) + accountDigits(state.fileName) + ".dat";

  BookingFile account = openBookingFile(accountName);
  if (!roomForBookings(readRecord(account, 0).number)) {
    closeFile(account);
    showBookingLimit();
    return;
  }
  closeFile(account);

  // Leaving the plan and entering the account is one change on disk. The booking keeps its
  // frequency and posted 1, so it counts in the account at once whatever its date.
  ChangeSet change;
  account = openBookingFile(accountName);
  const BookingRecord planned = readRecord(state.file, state.selection);
  insertByDate(account, planned, readRecord(account, 0).number);
  const double accountValue = closingBalance(account);
  closeFile(account);
  removeBooking(state.file, state.selection, state.bookingCount, true);
  // The plan starts from the account's balance, which gained what the plan lost: the
  // projected "Endsaldo:" stays, on the screen and in the header.
  BookingRecord header = readRecord(state.file, 0);
  header.number = static_cast<int16_t>(state.bookingCount - 1);
  header.memo = plainAmountText(accountValue, 13);
  writeBookingHeader(state.file, header);
  change.commit();

  drawOpeningLine(state, header.memo);
  setDrawColours(state.c1, state.c2);
  if (state.lastShown == state.bookingCount) --state.lastShown;
  if (state.lastShown < 8) state.firstShown = 1;
  --state.bookingCount;
  clearRows(state);
  drawShownRows(state, 1);
}
