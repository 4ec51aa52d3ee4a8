#include "accounts/editor.hpp"

#include "accounts/amounttext.hpp"
#include "accounts/balanceadjust.hpp"
#include "accounts/bookingcommands.hpp"
#include "accounts/planning.hpp"
#include "accounts/transfer.hpp"
#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "platform/today.hpp"
#include "ui/datecorner.hpp"
#include "ui/draw.hpp"
#include "ui/messagebox.hpp"

namespace {

constexpr int noCommand = -100;

// The active list row under the pointer, 0 for none.
int rowUnderPointer(const EditorState& state) {
  for (int r = 1; r <= 7; ++r)
    if (state.firstShown + r - 1 <= state.lastShown && mouseInRect(25, 40 * r + 40, 610, 40 * r + 70)) return r;
  return 0;
}

void rowBand(int r, int colour) {
  setMouseCursor(false);
  setColor(colour);
  rectangle(25, 40 * r + 42, 610, 40 * r + 70);
  setMouseCursor(true);
}

// The second click after a left click on row r: edit, delete, or mark it for the third button.
int rowGesture(EditorState& state, int r) {
  const int k = state.firstShown + r - 1;
  rowBand(r, 4);
  setDrawColours(state.c2, state.c2);
  biosWait(300);
  // The first click's button still held after the pause counts as the second click.
  int buttons = 0;
  while ((buttons = getMouseButtons()) == 0) {
  }
  int result = noCommand;
  const bool sameRow = mouseInRect(25, 40 * r + 40, 610, 40 * r + 70);
  if (buttons == 1 && mouseInRect(260, 430, 368, 460)) {
    result = PlanningButton;
    state.selection = static_cast<int16_t>(k);
  } else if (buttons == 1 && sameRow) {
    result = r + 7;
  } else if (buttons == 2 && sameRow) {
    biosWait(300);
    if (messageBox(230, 300, 4, state.c2, state.c3, "Datensatz l\x94schen ?", "JA", "NEIN", true, false) == 1)
      result = -(r + 7);
  }
  rowBand(r, state.c2);
  setDrawColours(state.c1, state.c2);
  biosWait(100);
  return result;
}

}  // namespace

void runBookingEditor(int c1, int c2, int c3, const std::string& fileName, bool accountView) {
  EditorState state;
  state.c1 = c1;
  state.c2 = c2;
  state.c3 = c3;
  state.fileName = fileName;
  state.accountView = accountView;
  const CalendarDate date = today();
  state.defaultDate =
      std::to_string(date.day) + "." + std::to_string(date.month) + "." + std::to_string(date.year % 100);
  buildEditorScreen(state);
  int code = EndEditor;
  do {
    state.selection = 0;
    drawClosingLine(state);
    code = waitForEditorAction(state);
    switch (code) {
      case NewBookings:
        newBookings(state);
        break;
      case PageUp:
        pageUp(state);
        break;
      case PageDown:
        pageDown(state);
        break;
      case NewBalance:
        adjustBalance(state);
        break;
      case Transfer:
        transferCommand(state);
        break;
      case PlanningButton:
        // The account view opens the plan; the planning view takes over the booking marked first.
        if (state.accountView)
          openPlanningView(state);
        else if (state.selection > 0)
          takeOverPlanned(state);
        break;
      default:
        if (code >= EditRow && code <= EditRow + 6) editBooking(state, code - 7);
        if (code <= -EditRow && code >= -(EditRow + 6)) deleteBooking(state, -code - 7);
        break;
    }
  } while (code != EndEditor && code != LeaveEditor);
  if (code == LeaveEditor) drawButton(380, 430, state.c1, state.c3, "  Beenden  ", false);
  setMouseCursor(false);
  closeFile(state.file);
}

int waitForEditorAction(EditorState& state) {
  setMouseCursor(true);
  int result = noCommand;
  bool balanceShown = false;
  do {
    int key = ' ';
    int buttons = 0;
    startWaiting();
    for (;;) {
      if (keyPressed()) {
        key = readKey();
        if (key == 27) break;
      }
      buttons = getMouseButtons();
      if (buttons == 1 || buttons == 2) break;
    }
    if (buttons == 2) {
      if (const int r = rowUnderPointer(state)) {
        showRunningBalance(state, state.firstShown + r - 1, r);
        balanceShown = true;
      }
    }
    if (buttons == 1) {
      for (int p = 1; p <= 4; ++p)
        if (mouseInRect(120 * p - 100, 430, 120 * p + 8, 460) && (p != 3 || state.accountView)) result = p;
      if (mouseInRect(550, 410, 618, 440)) result = PageUp;
      if (mouseInRect(550, 445, 618, 475)) result = PageDown;
      if (mouseInRect(411, 357, 607, 387)) result = NewBalance;
      if (pointerInDateCorner()) showDateCorner(539, 0, 15, 7, 1, true);
      if (const int r = rowUnderPointer(state)) result = rowGesture(state, r);
    } else if (balanceShown) {
      balanceShown = false;
    } else {
      result = EndEditor;
    }
  } while (result == noCommand);
  setMouseCursor(false);
  return result;
}

void showRunningBalance(EditorState& state, int k, int r) {
  setMouseCursor(false);
  setColor(2);
  rectangle(25, 40 * r + 42, 610, 40 * r + 70);
  double sum = decimalTextToNumber(readRecord(state.file, 0).memo);
  for (int j = 1; j <= k; ++j) sum += readRecord(state.file, j).amount;
  messageBox(230, 300, state.c1, state.c2, state.c3, "Saldo : " + plainAmountText(sum, 11), "OK", "", true, false);
  setDrawColours(state.c2, state.c2);
  rectangle(25, 40 * r + 42, 610, 40 * r + 70);
  biosWait(100);
  setMouseCursor(true);
}

bool askContinue(const EditorState& state) {
  setMouseCursor(false);
  const Image saved = getImage(200, 150, 450, 220);
  setDrawColours(0, 0);
  bar(215, 165, 400, 215);
  setDrawColours(state.c1, state.c2);
  bar(200, 150, 385, 200);
  rectangle(202, 152, 383, 198);
  setDrawColours(state.c1, state.c3);
  drawButton(210, 160, state.c1, state.c3, "Weiter", true);
  drawButton(300, 160, state.c1, state.c3, "Abbruch", true);
  setMouseCursor(true);

  enum { none, further, stop, stopQuietly } answer = none;
  startWaiting();
  while (answer == none) {
    if (keyPressed()) {
      const int key = readKey();
      if (key == 13) answer = further;
      if (key == 27) answer = stop;
      continue;
    }
    const int buttons = getMouseButtons();
    if (buttons == 1 && mouseInRect(210, 160, 278, 190)) answer = further;
    if (buttons == 1 && mouseInRect(300, 160, 356, 190)) answer = stop;
    if (buttons == 2) answer = stopQuietly;
  }
  if (answer == further) drawButton(210, 160, state.c1, state.c3, "Weiter", false);
  if (answer == stop) drawButton(300, 160, state.c1, state.c3, "Abbruch", false);
  setMouseCursor(false);
  putImage(200, 150, saved);
  return answer == further;
}
