#include "accounts/editor.hpp"

#include <algorithm>
#include <cstdlib>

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
#include "ui/refusal.hpp"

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

// The keys of the editor screen: the scan codes of extended keys.
constexpr int upKey = 72;
constexpr int downKey = 80;
constexpr int pageUpKey = 73;
constexpr int pageDownKey = 81;
constexpr int homeKey = 71;
constexpr int endKey = 79;
constexpr int insKey = 82;
constexpr int delKey = 83;
constexpr int f2Key = 60;
constexpr int f3Key = 61;
constexpr int f4Key = 62;
constexpr int f5Key = 63;

bool confirmDeletion(const EditorState& state) {
  return messageBox(230, 300, 4, state.c2, state.c3, "Datensatz l\x94schen ?", "JA", "NEIN", true, false) == 1;
}

// The keyboard's highlight is drawn as the mouse marks a row: a red frame on its band.
void frameHighlight(const EditorState& state, int colour) {
  const int k = state.highlighted;
  if (k >= state.firstShown && k <= state.lastShown) rowBand(k - state.firstShown + 1, colour);
}

// The highlight onto booking `to`, the list scrolled one booking at a time to keep it in view.
// The first key that moves it only shows it, on the last booking shown; past either end of
// the file it beeps as the page buttons do.
void moveHighlight(EditorState& state, int to) {
  if (state.bookingCount == 0 || to < 1 || to > state.bookingCount) {
    refuse();
    return;
  }
  frameHighlight(state, state.c2);
  if (to < state.firstShown) showFrom(state, to);
  if (to > state.lastShown) showFrom(state, to - 6);
  state.highlighted = static_cast<int16_t>(to);
  frameHighlight(state, 4);
}

// The row a key acts on: the highlighted one, shown first if it was not.
int highlightedRow(EditorState& state) {
  if (state.highlighted == 0) {
    if (state.bookingCount > 0) moveHighlight(state, state.lastShown);
    return 0;
  }
  return state.highlighted - state.firstShown + 1;
}

// A key on the editor screen: a command, or noCommand when it only moved the highlight.
int keyCommand(EditorState& state, int key, bool extended) {
  if (!extended) {
    if (key == 27) return EndEditor;
    if (key == 13) {
      const int r = highlightedRow(state);
      return r > 0 ? r + 7 : noCommand;
    }
    // S stands for the right click on a row: the balance up to the highlighted booking.
    if (key == 'S' || key == 's') {
      if (const int r = highlightedRow(state)) {
        showRunningBalance(state, state.highlighted, r);
        frameHighlight(state, 4);
      }
    }
    return noCommand;
  }
  const int from = state.highlighted;
  switch (key) {
    case upKey:
      moveHighlight(state, from == 0 ? state.lastShown : from - 1);
      return noCommand;
    case downKey:
      moveHighlight(state, from == 0 ? state.lastShown : from + 1);
      return noCommand;
    case homeKey:
      if (state.bookingCount > 0) moveHighlight(state, 1);
      return noCommand;
    case endKey:
      if (state.bookingCount > 0) moveHighlight(state, state.bookingCount);
      return noCommand;
    case pageUpKey:
      return PageUp;
    case pageDownKey:
      return PageDown;
    case insKey:
      return NewBookings;
    case delKey: {
      const int r = highlightedRow(state);
      return r > 0 && confirmDeletion(state) ? -(r + 7) : noCommand;
    }
    case f2Key:
      return NewBalance;
    case f3Key:
      return Transfer;
    case f4Key:
      // The plan opens with nothing moved; in the plan the highlighted booking is taken over.
      if (state.accountView) return PlanningButton;
      if (state.highlighted == 0) return noCommand;
      state.selection = state.highlighted;
      return PlanningButton;
    case f5Key:
      // The highlighted booking into the plan, as a click on it and then "  Planung  " moves it.
      if (!state.accountView || highlightedRow(state) == 0) return noCommand;
      state.selection = state.highlighted;
      return PlanningButton;
    default:
      return noCommand;
  }
}

// The wheel pages the list, one page a notch, quietly at its ends; the highlight keeps its row.
void wheelPages(EditorState& state, int notches) {
  const int row = state.highlighted - state.firstShown;
  frameHighlight(state, state.c2);
  for (int i = 0; i < std::abs(notches); ++i) turnPage(state, notches > 0);
  if (state.highlighted != 0)
    state.highlighted = static_cast<int16_t>(std::min(state.firstShown + row, static_cast<int>(state.lastShown)));
  frameHighlight(state, 4);
}

// The second click after a left click on row r: edit, delete, or mark it for the third button.
// Keys stand in for the second click: Enter edits, Del deletes, F4 is the third button; any
// other key ends the marking.
int rowGesture(EditorState& state, int r) {
  const int k = state.firstShown + r - 1;
  rowBand(r, 4);
  setDrawColours(state.c2, state.c2);
  biosWait(300);
  // The first click's button still held after the pause counts as the second click.
  int buttons = 0;
  int key = 0;
  bool extended = false;
  for (;;) {
    if ((buttons = getMouseButtons()) != 0) break;
    if (keyPressed()) {
      key = readKeyCode(extended);
      break;
    }
    waitForUser(Clicks);
  }
  int result = noCommand;
  const bool sameRow = buttons != 0 && mouseInRect(25, 40 * r + 40, 610, 40 * r + 70);
  if ((buttons == 1 && mouseInRect(260, 430, 368, 460)) || (extended && key == f4Key)) {
    result = PlanningButton;
    state.selection = static_cast<int16_t>(k);
  } else if ((buttons == 1 && sameRow) || (!extended && key == 13)) {
    result = r + 7;
  } else if ((buttons == 2 && sameRow) || (extended && key == delKey)) {
    biosWait(300);
    if (confirmDeletion(state)) result = -(r + 7);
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
    // The highlight goes with the command; paging and deleting leave it on its row.
    frameHighlight(state, state.c2);
    const int rowOfHighlight = state.highlighted == 0 ? 0 : state.highlighted - state.firstShown + 1;
    state.highlighted = 0;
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
    const bool keepsRow = code == PageUp || code == PageDown || (code <= -EditRow && code >= -(EditRow + 6));
    if (keepsRow && rowOfHighlight > 0 && state.bookingCount > 0)
      state.highlighted =
          static_cast<int16_t>(std::min(state.firstShown + rowOfHighlight - 1, static_cast<int>(state.lastShown)));
  } while (code != EndEditor && code != LeaveEditor);
  if (code == LeaveEditor) drawButton(380, 430, state.c1, state.c3, "  Beenden  ", false);
  setMouseCursor(false);
  closeFile(state.file);
}

int waitForEditorAction(EditorState& state) {
  frameHighlight(state, 4);
  setMouseCursor(true);
  int result = noCommand;
  bool balanceShown = false;
  do {
    int key = 0;
    bool extended = false;
    bool keyed = false;
    int buttons = 0;
    int notches = 0;
    startWaiting();
    const UserInput input = nextUserInput(Clicks | WheelTurn);
    if (input.keyed) {
      key = readKeyCode(extended);
      keyed = true;
    }
    buttons = input.buttons;
    notches = input.notches;
    if (keyed) {
      result = keyCommand(state, key, extended);
      continue;
    }
    if (notches != 0) {
      wheelPages(state, notches);
      continue;
    }
    // The mouse takes over from the keyboard: its marking and boxes draw on the rows.
    frameHighlight(state, state.c2);
    state.highlighted = 0;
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
    const UserInput input = nextUserInput();
    if (input.keyed) {
      const int key = readKey();
      if (key == 13) answer = further;
      if (key == 27) answer = stop;
      continue;
    }
    const int buttons = input.buttons;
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
