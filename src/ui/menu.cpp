#include "ui/menu.hpp"

#include <algorithm>

#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "ui/datecorner.hpp"
#include "ui/draw.hpp"

MenuItems menuItems;

namespace {

constexpr int noKey = -1;

// The menu's measures: n lines (title and items) and 10 pixels per character of the widest.
struct MenuShape {
  int x;
  int y;
  int lines;
  int widest;
  int k;
};

MenuShape measure(int x, int y, const MenuItems& items) {
  MenuShape shape{x, y, 0, 0, 0};
  while (shape.lines < static_cast<int>(items.size()) && !items[shape.lines].empty()) {
    shape.widest = std::max(shape.widest, static_cast<int>(items[shape.lines].size()));
    ++shape.lines;
  }
  shape.k = shape.widest * 10;
  return shape;
}

int rowTop(const MenuShape& m, int row) { return m.y + 35 * row + 10; }

int indentedX(const MenuShape& m, const std::string& text) {
  const int indent = (m.widest - static_cast<int>(text.size()) + 2) / 2;
  return m.x + 25 + 9 * indent;
}

void rowTopLeft(const MenuShape& m, int t) {
  line(m.x + 13, t + 3, m.x + m.k + 22, t + 3);
  line(m.x + 13, t + 3, m.x + 13, t + 22);
}

void rowBottomRight(const MenuShape& m, int t) {
  line(m.x + 13, t + 22, m.x + m.k + 22, t + 22);
  line(m.x + m.k + 22, t + 3, m.x + m.k + 22, t + 22);
}

void drawMenu(const MenuShape& m, int textColour, int bodyColour, int itemColour, const MenuItems& items) {
  const int x = m.x;
  const int y = m.y;
  const int k = m.k;
  drawShadowPanel(x, y, x + k + 35, y + 35 * m.lines + 15, textColour, bodyColour);

  // The menu's title tab is lower than the boxes' title tabs.
  drawSunkenTab(x + 10, y + 7, x + k + 25, y + 29, textColour, itemColour);
  setDrawColours(textColour, itemColour);
  outTextXY(indentedX(m, items[0]), y + 15, items[0]);
  line(x + 2, y + 35, x + k + 33, y + 35);

  for (int row = 1; row < m.lines; ++row) {
    const int t = rowTop(m, row);
    setDrawColours(textColour, itemColour);
    bar(x + 10, t, x + k + 25, t + 25);
    setColor(0);
    rectangle(x + 10, t, x + k + 25, t + 25);
    setColor(15);
    rowTopLeft(m, t);
    setColor(8);
    rowBottomRight(m, t);
    setColor(textColour);
    outTextXY(indentedX(m, items[row]), t + 10, items[row]);
  }
}

// The row sinks in for 100 ms and ends raised as before.
void menuPress(const MenuShape& m, int row, int textColour, int itemColour) {
  const int t = rowTop(m, row);
  setMouseCursor(false);
  setColor(8);
  rowTopLeft(m, t);
  setColor(itemColour);
  rowBottomRight(m, t);
  setColor(15);
  biosWait(100);
  rowTopLeft(m, t);
  setColor(8);
  rowBottomRight(m, t);
  setColor(textColour);
  setMouseCursor(true);
}

// The keyboard's highlight: the row's black frame drawn red, as a marked list row is.
void frameRow(const MenuShape& m, int row, int colour) {
  if (row < 1) return;
  const int t = rowTop(m, row);
  setMouseCursor(false);
  setColor(colour);
  rectangle(m.x + 10, t, m.x + m.k + 25, t + 25);
  setMouseCursor(true);
}

// One key as both paths take it: a digit chooses its item, Up and Down move the highlight
// (it appears at the first of them, Down from the top, Up from the bottom, and wraps round),
// Enter takes the highlighted item. The item chosen, 0 for the digit 0, or -1 for none yet.
int keyChoice(const MenuShape& m, int key, bool extended, int& highlight, int textColour, int itemColour) {
  const int items = m.lines - 1;
  int chosen = -1;
  if (!extended && key == '0') return 0;
  if (!extended && key >= '1' && key <= '9' && key - '0' <= items) chosen = key - '0';
  if (!extended && key == 13 && highlight > 0) chosen = highlight;
  if (extended && (key == 'H' || key == 'P') && items > 0) {
    frameRow(m, highlight, 0);
    if (key == 'P') highlight = highlight >= items ? 1 : highlight + 1;
    if (key == 'H') highlight = highlight <= 1 ? items : highlight - 1;
    frameRow(m, highlight, 4);
  }
  if (chosen > 0) menuPress(m, chosen, textColour, itemColour);
  return chosen;
}

int chooseByKey(const MenuShape& m, int textColour, int itemColour) {
  int highlight = 0;
  for (;;) {
    bool extended = false;
    const int key = readKeyCode(extended);
    if (key == 27 && !extended) break;
    const int chosen = keyChoice(m, key, extended, highlight, textColour, itemColour);
    if (chosen >= 0) {
      frameRow(m, highlight, 0);
      return chosen;
    }
  }
  frameRow(m, highlight, 0);
  return 0;
}

// Polls until a key is typed or the buttons read as left or right alone.
void pollMenu(int& key, bool& extended, int& state) {
  key = noKey;
  extended = false;
  state = 0;
  startWaiting();
  const UserInput input = nextUserInput();
  if (input.keyed)
    key = readKeyCode(extended);
  else
    state = input.buttons;
}

int chooseByMouse(const MenuShape& m, int textColour, int itemColour) {
  int result = -1;
  int highlight = 0;
  do {
    int key = noKey;
    bool extended = false;
    int state = 0;
    pollMenu(key, extended, state);
    if (key != noKey && !(key == 27 && !extended)) {
      result = keyChoice(m, key, extended, highlight, textColour, itemColour);
      continue;
    }
    if (state == 2) {
      result = 0;
    } else {
      for (int row = 1; row < m.lines; ++row) {
        const int t = rowTop(m, row);
        if (mouseInRect(m.x + 10, t, m.x + m.k + 25, t + 25)) result = row;
      }
    }
    // The menu stays open behind the date entry.
    if (pointerInDateCorner()) showDateCorner(539, 0, 15, 7, 1, true);
    if (result > 0) menuPress(m, result, textColour, itemColour);
    // Every menu ends with its exit item, which Escape chooses.
    if (key == 27) result = m.lines - 1;
  } while (result == -1);
  // A menu left on screen shows no highlight.
  frameRow(m, highlight, 0);
  setMouseCursor(false);
  return result;
}

}  // namespace

void setMenuItems(const std::string& title, std::initializer_list<std::string> items) {
  menuItems.fill(std::string());
  menuItems[0] = title;
  size_t entry = 1;
  for (const std::string& item : items) {
    if (entry == menuItems.size()) break;
    menuItems[entry++] = item;
  }
}

int popupMenu(int x, int y, int textColour, int bodyColour, int itemColour, const MenuItems& items,
              bool saveBackground, bool reveal) {
  const MenuShape m = measure(x, y, items);

  setMouseCursor(false);
  Image saved;
  if (saveBackground) saved = getImage(x, y, x + m.k + 50, y + 35 * m.lines + 30);
  drawMenu(m, textColour, bodyColour, itemColour, items);
  if (reveal) {
    setScreenRefresh(true);
    fadePalette(normalPalette);
  }
  setMouseCursor(true);

  const int result =
      mousePresent ? chooseByMouse(m, textColour, itemColour) : chooseByKey(m, textColour, itemColour);

  if (saveBackground) {
    setMouseCursor(false);
    putImage(x, y, saved);
    setMouseCursor(true);
  }
  return result;
}
