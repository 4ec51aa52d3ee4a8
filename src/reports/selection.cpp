#include "reports/selection.hpp"

#include <algorithm>

#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "store/accountfiles.hpp"
#include "store/records.hpp"
#include "ui/datecorner.hpp"
#include "ui/listinput.hpp"
#include "ui/draw.hpp"

namespace {

enum SelectionAction : int { NoAction = 0, Start = 1, MarkAll = 2, UnmarkAll = 3, Leave = 4, Toggle = 5 };

const char* const Captions[] = {"   Starten   ", " Alle w\x84hlen ", "  Abw\x84hlen   ", "   Beenden   "};

int rowTop(int row) { return 104 + 12 * row; }

// Every pass reads the names again, so a name changed elsewhere shows at once. The row the
// keys work on (0 for none) is framed in white over its fill.
void drawRows(const SelectionFlags& flags, int listed, int cursor) {
  setMouseCursor(false);
  for (int n = 1; n <= listed; ++n) {
    BookingFile file = openBookingFile(accountFileName(FileKind::Konto, n, ".dat"));
    const BookingRecord header = readRecord(file, 0);
    setDrawColours(15, flags[static_cast<size_t>(n)] == 1 ? 8 : 1);
    bar(119, rowTop(n), 281, rowTop(n) + 12);
    outTextXY(120, 108 + 12 * n, header.payee);
    closeFile(file);
  }
  if (cursor >= 1 && cursor <= listed) {
    setColor(15);
    rectangle(119, rowTop(cursor), 281, rowTop(cursor) + 12);
  }
}

bool isListKey(int key, bool extended) {
  return (extended && (key == 72 || key == 80)) || (!extended && (key == ' ' || key == 13));
}

}  // namespace

int readAccountCount() {
  leaveDataDirectory();
  SettingsFile settings = openSettingsFile(SettingsFileName);
  const SettingsRecord record = readRecord(settings, 1);
  closeFile(settings);
  enterDataDirectory();
  return record.int3;
}

void selectAccounts(const std::string& title, int count, SelectionFlags& flags, bool& started) {
  const int listed = std::clamp(count, 0, SelectionRows);

  setMouseCursor(false);
  const Image saved = getImage(100, 60, 470, 400);
  drawShadowWindow(100, 60, 450, 380, 15, 8, 7, title);
  for (int k = 0; k < 4; ++k) drawButton(300, 120 + 50 * k, 15, 7, Captions[k], true);
  showDateCorner(539, 0, 15, 7, 1, false);
  setDrawColours(7, 7);
  bar(110, 108, 290, 370);
  setFillColor(1);
  bar(118, 116, 282, 362);
  setColor(0);
  rectangle(110, 108, 290, 370);
  rectangle(118, 115, 282, 362);
  setMouseCursor(true);
  flags.fill(0);
  started = false;

  // The row Up, Down, the wheel, the space bar and Enter work on: it stands on the first
  // account from the start, with or without a mouse, and goes where a click marks.
  int cursor = listed == 0 ? 0 : 1;
  // The press that opened the list (or the date entry) is not one on the list.
  bool freshWait = true;
  for (;;) {
    drawRows(flags, listed, cursor);
    setMouseCursor(true);
    started = false;

    if (freshWait) startWaiting();
    freshWait = false;
    const ListInput input = nextListInput(isListKey);
    const int key = input.key;
    const bool extended = input.extended;
    const bool escape = input.escape;
    const int notches = input.notches;
    const int state = input.buttons;

    int action = escape ? Leave : NoAction;
    int row = 0;
    if (listed > 0 && (notches != 0 || (extended && (key == 72 || key == 80)) || (!extended && key == ' '))) {
      // A notch away from the user moves up, as the list would scroll.
      const int steps = notches != 0 ? -notches : extended ? (key == 72 ? -1 : 1) : 0;
      cursor = cursor == 0 ? 1 : std::clamp(cursor + steps, 1, listed);
      if (!extended && key == ' ') flags[static_cast<size_t>(cursor)] ^= 1;
    }
    if (!extended && key == 13) {
      action = Start;
      // With nothing marked Enter starts on the framed account.
      const bool marked = std::any_of(flags.begin() + 1, flags.begin() + 1 + listed, [](uint8_t f) { return f == 1; });
      if (!marked && cursor >= 1) flags[static_cast<size_t>(cursor)] = 1;
    }
    if (state == 1) {
      if (pointerInDateCorner()) {
        showDateCorner(539, 0, 15, 7, 1, true);
        freshWait = true;
      }
      for (int k = 0; k < 4; ++k)
        if (mouseInRect(300, 120 + 50 * k, 424, 150 + 50 * k)) action = Start + k;
      biosWait(100);
      // Neighbouring rows share an edge line; the lower row takes it.
      for (int n = 1; n <= listed; ++n)
        if (mouseInRect(120, rowTop(n), 280, rowTop(n) + 12)) {
          action = Toggle;
          row = n;
        }
      biosWait(100);
    }

    switch (action) {
      case Start:
        started = true;
        drawButton(300, 120, 15, 7, Captions[0], false);
        break;
      case MarkAll:
        flags.fill(1);
        flags[0] = 0;
        drawButton(300, 170, 15, 7, Captions[1], false);
        break;
      case UnmarkAll:
        flags.fill(0);
        drawButton(300, 220, 15, 7, Captions[2], false);
        break;
      case Leave:
        started = false;
        drawButton(300, 270, 15, 7, Captions[3], false);
        break;
      case Toggle:
        biosWait(100);
        flags[static_cast<size_t>(row)] = static_cast<uint8_t>(1 - flags[static_cast<size_t>(row)]);
        cursor = row;
        break;
      default:
        break;
    }
    setMouseCursor(false);
    if (action == Leave || state == 2 || started) break;
  }

  setMouseCursor(false);
  putImage(100, 60, saved);
  if (started) safeWipeScreen(1);
  setMouseCursor(true);
}
