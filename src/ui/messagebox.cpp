#include "ui/messagebox.hpp"

#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "ui/draw.hpp"

namespace {

constexpr int noKey = -1;

// An empty text has no hot letter: it matches no key.
int hotLetter(const std::string& text) { return text.empty() ? noKey : static_cast<unsigned char>(text[0]); }

int upperCase(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

void press(const ButtonPlace& button, int textColour, int tabColour) {
  drawButton(button.x, button.y, textColour, tabColour, button.text, false);
}

// Polls until Enter or Escape is typed or the buttons read as one of the wanted states.
// The last key read is noted in key, the button state that ended the poll in state.
void pollBox(bool rightEnds, int& key, int& state) {
  key = noKey;
  state = 0;
  startWaiting();
  for (;;) {
    const UserInput input = nextUserInput(rightEnds ? Clicks : LeftClick);
    if (!input.keyed) {
      state = input.buttons;
      return;
    }
    key = readKey();
    if (key == 13 || key == 27) return;
  }
}

}  // namespace

int messageBox(int x, int y, int textColour, int bodyColour, int tabColour, const std::string& prompt,
               const std::string& button1, const std::string& button2, bool saveBackground, bool reveal) {
  const int p = static_cast<int>(prompt.size()) * 8;
  const bool twoButtons = !button2.empty();

  setMouseCursor(false);
  Image saved;
  if (saveBackground) saved = getImage(x, y, x + p + 60, y + 115);

  drawShadowPanel(x, y, x + p + 45, y + 100, textColour, bodyColour);
  drawTitleTab(x, y, textColour, tabColour, prompt);
  // One button: the offset subtracts characters, not pixels, so it sits a little right of the middle.
  const ButtonPlace first{twoButtons ? x + 22 : x + p / 2 - static_cast<int>(button1.size()), y + 50, button1};
  const ButtonPlace second{x + p - static_cast<int>(button2.size()) * 8, y + 50, button2};
  if (twoButtons) drawButton(second.x, second.y, textColour, tabColour, button2, true);
  drawButton(first.x, first.y, textColour, tabColour, button1, true);

  if (reveal) {
    setScreenRefresh(true);
    fadePalette(normalPalette);
  }
  setMouseCursor(true);

  int result = -1;
  if (!mousePresent) {
    const int hot1 = hotLetter(button1);
    const int hot2 = hotLetter(button2);
    int key = noKey;
    if (!twoButtons) {
      do key = upperCase(readKey());
      while (key != 13 && key != 27 && key != hot1);
      result = 1;
      if (key != 27) press(first, textColour, tabColour);
    } else {
      do key = upperCase(readKey());
      while (key != hot2 && key != hot1 && key != 27);
      if (key == hot1) {
        result = 1;
        press(first, textColour, tabColour);
      }
      if (key == hot2) {
        result = 2;
        press(second, textColour, tabColour);
      }
      if (key == 27) result = 0;
    }
  } else if (!twoButtons) {
    int key = noKey;
    int state = 0;
    do {
      pollBox(false, key, state);
      if (pointerOnButton(first) || key == 27 || key == 13) result = 1;
    } while (result != 1);
    press(first, textColour, tabColour);
  } else {
    int key = noKey;
    int state = 0;
    do {
      pollBox(true, key, state);
      // Button 1 is tested last, so Enter always gives 1 and Escape gives 2 unless the
      // pointer rests on button 1.
      if (state == 1 || key == 13 || key == 27) {
        if (pointerOnButton(second) || key == 27) result = 2;
        if (pointerOnButton(first) || key == 13) result = 1;
      }
      if (state == 2) result = 0;
    } while (result == -1);
    if (result == 2) press(second, textColour, tabColour);
    if (result == 1) press(first, textColour, tabColour);
  }

  if (saveBackground) {
    setMouseCursor(false);
    putImage(x, y, saved);
  }
  setMouseCursor(true);
  return result;
}
