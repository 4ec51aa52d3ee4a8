#include "accounts/overview.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "accounts/editor.hpp"
#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "store/accountfiles.hpp"
#include "store/records.hpp"
#include "ui/datecorner.hpp"
#include "ui/draw.hpp"
#include "ui/lineinput.hpp"
#include "ui/listinput.hpp"
#include "ui/messagebox.hpp"

namespace {

// The list area holds 20 rows; accounts above them stay on disk but are not listed.
constexpr int ListRows = 20;
constexpr int NameLength = 20;

enum OverviewAction : int { NoAction = 0, Edit = 1, NewAccount = 2, Delete = 3, Rename = 4, Leave = 5 };

struct Overview {
  int textColour;
  int highlightColour;
  int panelColour;
  int listColour;
  std::string stem;       // "konto"
  std::string extension;  // ".dat"
  int selected = -1;
  int previous = -1;
  bool secondClick = false;
  int resume = 1;  // the row the highlight comes back to once the selection is cleared
};

std::string accountFile(const Overview& o, int number) { return o.stem + std::to_string(number) + o.extension; }

BookingRecord readHeader(const Overview& o, int number) {
  BookingFile file = openBookingFile(accountFile(o, number));
  const BookingRecord header = readRecord(file, 0);
  closeFile(file);
  return header;
}

void writeHeader(const Overview& o, int number, const BookingRecord& header) {
  BookingFile file = openBookingFile(accountFile(o, number));
  writeBookingHeader(file, header);
  closeFile(file);
}

std::string padded(std::string text, int length) {
  if (static_cast<int>(text.size()) < length) text.append(static_cast<size_t>(length - text.size()), ' ');
  return text;
}

// What the input dialog shows of an initial text, and so what it answers when cancelled:
// up to a double blank, without a trailing blank, padded to the field.
std::string shownInitial(const std::string& text, int length) {
  std::string shown = text.substr(0, std::min(text.find("  "), text.size()));
  if (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return padded(shown, length);
}

int rowTop(int row) { return 104 + 12 * row; }

void drawListPanel(const Overview& o) {
  setMouseCursor(false);
  setDrawColours(o.textColour, o.panelColour);
  bar(110, 108, 290, 370);
  setFillColor(o.listColour);
  bar(118, 116, 282, 362);
  setColor(0);
  rectangle(110, 108, 290, 370);
  rectangle(118, 115, 282, 362);
}

void drawRow(const Overview& o, int row, int fillColour) {
  setMouseCursor(false);
  setDrawColours(o.textColour, fillColour);
  bar(119, rowTop(row), 281, rowTop(row) + 12);
  outTextXY(120, 108 + 12 * row, readHeader(o, row).payee);
}

void drawSelection(const Overview& o) {
  if (o.selected < 1 || o.selected == o.previous) return;
  drawRow(o, o.selected, o.highlightColour);
  if (o.previous >= 1) drawRow(o, o.previous, o.listColour);
}

void drawNoAccountsNotice(const Overview& o) {
  setMouseCursor(false);
  setDrawColours(0, o.panelColour);
  bar(130, 120, 268, 151);
  rectangle(130, 120, 268, 151);
  setColor(15);
  line(133, 148, 265, 148);
  line(265, 123, 265, 148);
  setColor(8);
  line(133, 123, 265, 123);
  line(133, 123, 133, 148);
  setColor(o.textColour);
  outTextXY(135, 127, "  Keine Konten  ");
  outTextXY(135, 138, "   vorhanden !");
}

void noAccountChosen() {
  setMouseCursor(false);
  messageBox(200, 180, 15, 8, 7, "Keine Konto gew\x84hlt", "OK", "", true, false);
  setMouseCursor(true);
}

void editAccount(const Overview& o, int count) {
  if (o.selected < 1 || count == 0) {
    noAccountChosen();
    return;
  }
  setMouseCursor(false);
  const Image saved = getImage(100, 60, 470, 400);
  backupAccount(o.selected);
  runBookingEditor(15, 8, 7, accountFile(o, o.selected), true);
  setMouseCursor(false);
  wipeScreen(1);
  putImage(100, 60, saved);
  // The wipe took the date corner too, and a click there still opens the date entry.
  showDateCorner(539, 0, 15, 7, 1, false);
}

// Returns true when an account was created.
bool newAccount(Overview& o, int count) {
  if (count >= ListRows) {
    setMouseCursor(false);
    messageBox(200, 180, 15, 8, 7, "Maximal 20 Konten !", "OK", "", true, false);
    setMouseCursor(true);
    return false;
  }
  setMouseCursor(false);
  const std::string name = inputDialog(200, 150, o.textColour, o.highlightColour, o.panelColour, NameLength,
                                       "Neuer Kontenname : ", "OK", "Abbruch", "", TextKeys, true, false);
  if (name == std::string(NameLength, ' ')) return false;
  // Nothing is written before both answers are in, so no wait lies between a raised count
  // and a missing account file.
  // A balance out of the amount range is not taken: the dialog asks again, so the header's
  // text and value always agree.
  OpeningBalance opening;
  do {
    opening = parseOpeningBalance(inputDialog(200, 150, 15, 8, 7, 12, "Anfangssaldo : ", "OK", "", "",
                                              withKeys(NumberKeys, ",-"), true, false));
  } while (!opening.inRange);
  setMouseCursor(true);
  const int number = createAccount(name, opening.text, opening.value);

  o.selected = number;
  o.previous = -1;
  drawListPanel(o);
  drawRow(o, number, o.highlightColour);
  return true;
}

// Returns true when the account was deleted.
bool deleteSelected(Overview& o, int count) {
  if (o.selected < 1 || count == 0) {
    noAccountChosen();
    return false;
  }
  setMouseCursor(false);
  const int answer = messageBox(108, 200, 4, 8, 7, "Konto l\x94schen ?", "Ja", "Nein", true, false);
  setMouseCursor(true);
  if (answer != 1) return false;
  deleteAccount(o.selected);
  o.selected = -1;
  o.previous = -1;
  return true;
}

// Returns true when the account got a new name.
bool renameSelected(Overview& o, int count) {
  if (o.selected < 1 || count < 1) {
    noAccountChosen();
    return false;
  }
  BookingRecord header = readHeader(o, o.selected);
  setMouseCursor(false);
  const std::string answer =
      inputDialog(100, 200, o.textColour, o.highlightColour, o.panelColour, NameLength, "Neue Kontenbezeichnung :",
                  "OK", "Abbruch", header.payee, TextKeys, true, false);
  setMouseCursor(true);
  // A cancelled dialog answers the name as it showed it, which for a name with a double
  // blank is only its first part: that answer must not cut the name.
  if (answer == shownInitial(header.payee, NameLength) || answer == std::string(NameLength, ' ')) return false;
  header.payee = answer;
  writeHeader(o, o.selected, header);
  o.selected = -1;
  o.previous = -1;
  return true;
}

// A click on list row j: the selected row again opens it, any other row becomes selected.
int clickRow(Overview& o, int row) {
  int action = NoAction;
  if (o.secondClick && row == o.selected) {
    biosWait(100);
    action = Edit;
  } else {
    o.secondClick = false;
  }
  o.secondClick = true;
  o.previous = o.selected;
  o.selected = row;
  return action;
}

// Up, Down and the wheel: the highlight goes from row to row, from none to the first.
void moveHighlight(Overview& o, int listed, int steps) {
  if (listed == 0) return;
  const int to = o.selected < 1 ? 1 : std::clamp(o.selected + steps, 1, listed);
  // A click on a row the keys reached selects it first, as a click on any other row does.
  o.secondClick = false;
  if (to == o.selected) return;
  o.previous = o.selected;
  o.selected = to;
}

// The button a key stands for: Enter, Ins, Del and F2; NoAction for any other.
int keyAction(int key, bool extended) {
  if (!extended) return key == 13 ? Edit : NoAction;
  if (key == 82) return NewAccount;
  if (key == 83) return Delete;
  if (key == 60) return Rename;
  return NoAction;
}

bool isUpOrDown(int key, bool extended) { return extended && (key == 72 || key == 80); }

void pressButton(const Overview& o, int action) {
  static const char* const captions[] = {" Bearbeiten  ", " Neues Konto ", "Konto l\x94schen", " Name \x84ndern ",
                                         "   Beenden   "};
  drawButton(300, 70 + 50 * action, o.textColour, o.panelColour, captions[action - 1], false);
}

}  // namespace

void showAccountOverview(int textColour, int highlightColour, int panelColour, int listColour,
                         const std::string& baseFileName, bool saveScreen) {
  const size_t dot = baseFileName.rfind('.');
  Overview o{textColour, highlightColour, panelColour, listColour, baseFileName.substr(0, dot),
             dot == std::string::npos ? "" : baseFileName.substr(dot)};

  setMouseCursor(false);
  Image saved;
  if (saveScreen) saved = getImage(100, 60, 470, 400);
  drawShadowWindow(100, 60, 450, 380, textColour, highlightColour, panelColour, " Konto - \x9A" "bersicht ");
  drawButton(300, 120, textColour, panelColour, " Bearbeiten  ", true);
  drawButton(300, 170, textColour, panelColour, " Neues Konto ", true);
  drawButton(300, 220, textColour, panelColour, "Konto l\x94schen", true);
  drawButton(300, 270, textColour, panelColour, " Name \x84ndern ", true);
  drawButton(300, 320, textColour, panelColour, "   Beenden   ", true);
  showDateCorner(539, 0, 15, 7, 1, false);
  setDrawColours(textColour, panelColour);
  rectangle(118, 116, 282, 362);

  bool redrawList = true;
  // A button held on from the click that opened this screen or a dialog belongs to that
  // click; one held on from selecting a row is the same press here and opens the row.
  bool freshWait = true;
  for (;;) {
    if (redrawList) drawListPanel(o);
    redrawList = false;

    const std::vector<std::string> names = countAccounts();
    const int count = static_cast<int>(names.size());
    const int listed = std::min(count, ListRows);
    setMouseCursor(false);
    setColor(textColour);
    for (int i = 1; i <= listed; ++i) outTextXY(120, 108 + 12 * i, names[static_cast<size_t>(i - 1)]);
    if (count == 0) drawNoAccountsNotice(o);

    // A row is always highlighted, so that Enter and the buttons' keys have an account to
    // act on, with or without a mouse; a click moves the highlight as it selects.
    if (o.selected < 1 && listed > 0) {
      o.selected = std::min(o.resume, listed);
      o.previous = -1;
      drawRow(o, o.selected, highlightColour);
    }

    setMouseCursor(true);
    if (freshWait) startWaiting();
    const ListInput input = nextListInput(
        [](int key, bool extended) { return isUpOrDown(key, extended) || keyAction(key, extended) != NoAction; });
    const int key = input.key;
    const bool extended = input.extended;
    const bool escape = input.escape;
    const int notches = input.notches;
    const int state = input.buttons;

    int action = keyAction(key, extended);
    bool dateEntry = false;
    if (isUpOrDown(key, extended)) moveHighlight(o, listed, key == 72 ? -1 : 1);
    // A notch away from the user moves the highlight up, as the list would scroll.
    if (notches != 0) moveHighlight(o, listed, -notches);
    if (state == 1) {
      if (pointerInDateCorner()) {
        showDateCorner(539, 0, 15, 7, 1, true);
        dateEntry = true;
      }
      for (int k = Edit; k <= Leave; ++k)
        if (mouseInRect(300, 70 + 50 * k, 424, 100 + 50 * k)) action = k;
      // Neighbouring rows share an edge line; it belongs to the upper row.
      for (int j = 1; j <= listed; ++j) {
        if (mouseInRect(120, rowTop(j), 280, rowTop(j) + 12)) {
          action = clickRow(o, j);
          break;
        }
      }
    }

    // The pause lets a held button on a row open it; a key has nothing to wait for.
    if (state != 0) biosWait(300);
    if (count > 0) drawSelection(o);

    freshWait = dateEntry || action != NoAction;
    if (o.selected >= 1) o.resume = o.selected;
    if (action == Edit) {
      pressButton(o, Edit);
      editAccount(o, count);
    } else if (action == NewAccount) {
      pressButton(o, NewAccount);
      newAccount(o, count);
    } else if (action == Delete) {
      pressButton(o, Delete);
      redrawList = deleteSelected(o, count);
    } else if (action == Rename) {
      pressButton(o, Rename);
      redrawList = renameSelected(o, count);
    }

    if (state == 2 || action == Leave || escape) break;
  }

  setMouseCursor(false);
  drawButton(300, 320, textColour, panelColour, "   Beenden   ", false);
  if (saveScreen) putImage(100, 60, saved);
}
