#include "ui/messagebox.hpp"

#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "ui/draw.hpp"

namespace {

constexpr int noKey = -1;
constexpr int leftKey = 'K';  // scan codes
constexpr int rightKey = 'M';

int upperCase(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// A button's hot letter is its caption's first, in capitals; an empty text has none: it
// matches no key.
int hotLetter(const std::string& text) { return text.empty() ? noKey : upperCase(static_cast<unsigned char>(text[0])); }

void press(const ButtonPlace& button, int textColour, int tabColour) {
  drawButton(button.x, button.y, textColour, tabColour, button.text, false);
}

// Polls until Enter or Escape is typed or the left button is pressed. The last key read is
// noted in key, the button state that ended the poll in state.
void pollBox(int& key, int& state) {
  key = noKey;
  state = 0;
  startWaiting();
  for (;;) {
    const UserInput input = nextUserInput(LeftClick);
    if (!input.keyed) {
      state = input.buttons;
      return;
    }
    key = readKey();
    if (key == 13 || key == 27) return;
  }
}

// The two buttons of a question and the one of them Enter answers.
struct Question {
  ButtonPlace buttons[2];
  int faceColour;
  int highlighted = 1;
};

void highlight(Question& q, int button) {
  frameButtonCaption(q.buttons[q.highlighted - 1], q.faceColour);
  q.highlighted = button;
  frameButtonCaption(q.buttons[button - 1], 0);
}

// The button a key answers, -1 for none: a button's hot letter answers it (J the yes-button,
// N the no-button, in whichever order they stand), Escape the button whose caption begins
// with N, the answer that changes nothing (0 when neither does), Enter the highlighted one.
// Left and Right move the highlight onto their button, Tab onto the other.
int keyAnswer(Question& q, int key, bool extended) {
  if (extended) {
    if (key == leftKey) highlight(q, 1);
    if (key == rightKey) highlight(q, 2);
    return -1;
  }
  if (key == 9) highlight(q, 3 - q.highlighted);
  if (key == 13) return q.highlighted;
  for (int b = 1; b <= 2; ++b)
    if (upperCase(key) == hotLetter(q.buttons[b - 1].text)) return b;
  if (key == 27) {
    for (int b = 1; b <= 2; ++b)
      if (hotLetter(q.buttons[b - 1].text) == 'N') return b;
    return 0;
  }
  return -1;
}

// Waits for the answer to a question: a key as keyAnswer takes it, with or without a mouse;
// a left click on a button, the right button for 0.
int answerQuestion(Question& q) {
  for (;;) {
    startWaiting();
    const UserInput input = nextUserInput(Clicks);
    int answer = -1;
    if (input.keyed) {
      bool extended = false;
      const int key = readKeyCode(extended);
      answer = keyAnswer(q, key, extended);
    } else if (input.buttons == 2) {
      answer = 0;
    } else {
      if (pointerOnButton(q.buttons[1])) answer = 2;
      if (pointerOnButton(q.buttons[0])) answer = 1;
    }
    if (answer >= 0) return answer;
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
  Question question{{first, second}, tabColour};
  if (twoButtons) highlight(question, 1);

  if (reveal) {
    setScreenRefresh(true);
    fadePalette(normalPalette);
  }
  setMouseCursor(true);

  int result = -1;
  if (twoButtons) {
    result = answerQuestion(question);
    if (result > 0) press(question.buttons[result - 1], textColour, tabColour);
  } else if (!mousePresent) {
    const int hot1 = hotLetter(button1);
    int key = noKey;
    do key = upperCase(readKey());
    while (key != 13 && key != 27 && key != hot1);
    result = 1;
    if (key != 27) press(first, textColour, tabColour);
  } else {
    int key = noKey;
    int state = 0;
    do {
      pollBox(key, state);
      if (pointerOnButton(first) || key == 27 || key == 13) result = 1;
    } while (result != 1);
    press(first, textColour, tabColour);
  }

  if (saveBackground) {
    setMouseCursor(false);
    putImage(x, y, saved);
  }
  setMouseCursor(true);
  return result;
}
