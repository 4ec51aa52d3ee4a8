#include "ui/lineinput.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "platform/cp437.hpp"
#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "ui/draw.hpp"
#include "ui/refusal.hpp"

namespace {

KeySet keysOf(std::initializer_list<std::pair<int, int>> ranges) {
  KeySet keys;
  for (const auto& [first, last] : ranges)
    for (int code = first; code <= last; ++code) keys.set(static_cast<size_t>(code));
  return keys;
}

int length(const std::string& text) { return static_cast<int>(text.size()); }

// Free cells; a text longer than the field leaves none.
void outBlocks(int count) { outText(std::string(static_cast<size_t>(std::max(count, 0)), '\xDB')); }

bool inSet(const KeySet& keys, int code) {
  return code >= 0 && code < 256 && keys[static_cast<size_t>(code)];
}

char upperCase(int code) { return editorCapital(static_cast<char>(code)); }

// Trailing blanks of an earlier result go (a single one too, so a full text re-offered can
// be extended), a single inner blank stays, a double one cuts the rest.
std::string startingText(const std::string& initial) {
  std::string text;
  for (size_t i = 0; i < initial.size(); ++i) {
    if (initial[i] == ' ' && i + 1 < initial.size() && initial[i + 1] == ' ') break;
    text += initial[i];
  }
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string padded(std::string text, int maxLength) {
  if (length(text) < maxLength) text.append(static_cast<size_t>(maxLength - length(text)), ' ');
  return text;
}

// The length a result's text is padded to. A text longer than the field can only have come
// in as the initial text (typing stops at the field's end), and it must never be cut: a date
// "1.10.2026" in the 8-character date field cut to "1.10.202" is another year.
int resultLength(int maxLength, const std::string& start) { return std::max(maxLength, length(start)); }

bool isArrowCode(int code) { return code == 'H' || code == 'K' || code == 'M' || code == 'P'; }

// A key, or a left or right button state, as the editors wait for them.
struct FieldEvent {
  int code = 0;
  bool extended = false;
  int buttons = 0;  // 1 or 2 for a mouse event, else 0
};

// Keys for which `accepts` is false are read and refused, so that nothing typed is lost unseen.
template <typename Accepts>
FieldEvent nextEvent(Accepts accepts) {
  startWaiting();
  for (;;) {
    FieldEvent event;
    const UserInput input = nextUserInput();
    if (!input.keyed) {
      event.buttons = input.buttons;
      return event;
    }
    event.code = readKeyCode(event.extended);
    if (accepts(event.code)) return event;
    refuse();
  }
}

// Mouse-mode editing: the typed text in fieldColour on free cells of textColour; ends on Enter,
// Escape, the right button, or a click on a button.
std::string pointerEditor(int x, int y, int textColour, int fieldColour, int maxLength,
                          const std::string& initial, const KeySet& allowedKeys, const ButtonPlace& first,
                          const ButtonPlace* second) {
  const int fx = x + 22;
  const int fy = y + 60;
  const std::string start = startingText(initial);
  std::string text = start;

  moveTo(fx, fy);
  setColor(textColour);
  outText(text);
  outBlocks(maxLength - length(text));
  biosWait(100);
  setMouseCursor(true);

  bool clicked = false;
  for (;;) {
    const FieldEvent event = nextEvent([&](int code) { return inSet(allowedKeys, code); });
    const bool leftClick = event.buttons == 1;
    if (!leftClick) setMouseCursor(false);
    const bool escape = event.buttons == 2 || (event.buttons == 0 && event.code == 27) ||
                        (leftClick && second != nullptr && pointerOnButton(*second));
    const bool enter = event.buttons == 0 && event.code == 13;
    if (escape) {
      text = start;
    } else if (event.buttons == 0) {
      if (event.extended && event.code == 'S') {
        setColor(textColour);
        moveTo(fx, fy);
        outBlocks(maxLength);
        text.clear();
      } else if (event.code == 8) {
        setColor(fieldColour);
        if (!text.empty()) text.pop_back();
        moveTo(fx, fy);
        outText(text);
        setColor(textColour);
        outBlocks(maxLength - length(text));
      } else if (!enter && length(text) < maxLength) {
        setColor(fieldColour);
        text += upperCase(event.code);
        moveTo(fx, fy);
        outText(text);
        setColor(textColour);
        outBlocks(maxLength - length(text));
      } else if (!enter) {
        refuse();
      }
    }
    setMouseCursor(true);
    if (escape || enter) break;
    if (leftClick && pointerOnButton(first)) {
      clicked = true;
      break;
    }
  }

  setColor(textColour);
  moveTo(fx, fy);
  outBlocks(maxLength);
  moveTo(fx, fy);
  setColor(fieldColour);
  outText(text);
  if (clicked) drawButton(first.x, first.y, textColour, fieldColour, first.text, false);
  setMouseCursor(false);
  return padded(text, resultLength(maxLength, start));
}

}  // namespace

// ß is typed every day ("Straße", "Größe"); upper-casing leaves it as it is.
const KeySet TextKeys = keysOf({{8, 8}, {13, 13}, {27, 27}, {' ', '>'}, {'A', 'Z'}, {'a', 'z'},
                                {129, 129}, {132, 132}, {142, 142}, {148, 148}, {153, 154}, {225, 225}});
const KeySet NumberKeys = keysOf({{8, 8}, {13, 13}, {27, 27}, {'0', '9'}, {'S', 'S'}});

KeySet withKeys(KeySet keys, const std::string& extra) {
  for (char c : extra) keys.set(static_cast<unsigned char>(c));
  return keys;
}

std::string editLine(int x, int y, int textColour, int bodyColour, int fieldColour, int maxLength,
                     const std::string& initial, const KeySet& allowedKeys, const KeySet& endingKeys) {
  const std::string start = startingText(initial);
  std::string text = start;

  moveTo(x, y);
  setColor(textColour);
  outText(text);
  outBlocks(maxLength - length(text));
  setColor(4);
  rectangle(x - 2, y - 2, x + maxLength * 8, y + 9);

  char marker = 0;
  for (;;) {
    // The arrow codes are let through in every field, so typed capitals H, K, M, P are too.
    const FieldEvent event = nextEvent(
        [&](int code) { return inSet(allowedKeys, code) || isArrowCode(code) || inSet(endingKeys, code); });
    if (event.buttons == 0 && !event.extended && inSet(endingKeys, event.code)) {
      marker = static_cast<char>(event.code);
      break;
    }
    int code = event.buttons != 0 ? ' ' : event.code;
    // A typed capital must never be taken for Del or an arrow; it is upper-cased again below.
    if (event.buttons == 0 && !event.extended && (code == 'S' || isArrowCode(code))) code = code - 'A' + 'a';

    if (code == 'S') {
      setColor(textColour);
      moveTo(x, y);
      outBlocks(maxLength);
      text.clear();
    } else if (code == 8) {
      setDrawColours(textColour, fieldColour);
      if (!text.empty()) text.pop_back();
      moveTo(x, y);
      outText(text);
      setColor(textColour);
      outBlocks(maxLength - length(text));
    } else if (code == 27) {
      text = start;
      marker = EndMarkerCancel;
      break;
    } else if (code == 13 || code == 'M' || code == 'P') {
      marker = EndMarkerForward;
      break;
    } else if (code == 'H' || code == 'K') {
      marker = EndMarkerBack;
      break;
    } else if (length(text) < maxLength) {
      setColor(fieldColour);
      moveTo(x + length(text) * 8, y);
      outText("\xDB");
      setColor(textColour);
      text += upperCase(code);
      moveTo(x, y);
      outText(text);
      outBlocks(maxLength - length(text));
    } else if (event.buttons == 0) {
      refuse();
    }
    // A click ends editing so the calling screen can act on where it was; a click already
    // released when it is handled ends it too, so that a short click is never lost.
    if (event.buttons != 0 || getMouseButtons() != 0) break;
  }

  setColor(fieldColour);
  moveTo(x, y);
  outBlocks(maxLength);
  setDrawColours(textColour, bodyColour);
  moveTo(x, y);
  outText(text);
  std::string result = padded(text, resultLength(maxLength, start));
  if (marker != 0) result += marker;
  setColor(8);
  rectangle(x - 2, y - 2, x + maxLength * 8, y + 9);
  return result;
}

std::string withoutEndMarker(const std::string& result, int maxLength, const std::string& initial) {
  return result.substr(0, static_cast<size_t>(resultLength(maxLength, startingText(initial))));
}

char endMarkerOf(const std::string& result, int maxLength, const std::string& initial) {
  const int textLength = resultLength(maxLength, startingText(initial));
  return length(result) > textLength ? result[static_cast<size_t>(textLength)] : '\0';
}

std::string inputDialog(int x, int y, int textColour, int bodyColour, int tabColour, int maxLength,
                        const std::string& prompt, const std::string& button1, const std::string& button2,
                        const std::string& initial, const KeySet& allowedKeys, bool saveBackground,
                        bool reveal) {
  const int n = std::max(length(prompt), maxLength) * 8;
  const bool twoButtons = !button2.empty();

  setMouseCursor(false);
  Image saved;
  if (saveBackground) saved = getImage(x, y, x + n + 60, y + 215);

  drawShadowPanel(x, y, x + n + 45, y + 150, textColour, bodyColour);
  // Blanks draw nothing, so padding the prompt widens the tab to the field's width.
  drawTitleTab(x, y, textColour, tabColour, padded(prompt, n / 8));
  // One button: the offset subtracts characters, not pixels.
  const ButtonPlace first{twoButtons ? x + 22 : x + n / 2 - length(button1), y + 100, button1};
  const ButtonPlace second{x + n - length(button2) * 8, y + 100, button2};
  if (twoButtons) drawButton(second.x, second.y, textColour, tabColour, button2, true);
  drawButton(first.x, first.y, textColour, tabColour, button1, true);
  setColor(textColour);
  rectangle(x + 12, y + 52, x + maxLength * 8 + 32, y + 75);

  setMouseCursor(true);
  if (reveal) {
    setScreenRefresh(true);
    fadePalette(normalPalette);
  }

  std::string result;
  if (!mousePresent) {
    const std::string edited =
        editLine(x + 22, y + 60, textColour, bodyColour, tabColour, maxLength, initial, allowedKeys);
    result = withoutEndMarker(edited, maxLength, initial);
  } else {
    result = pointerEditor(x, y, textColour, tabColour, maxLength, initial, allowedKeys, first,
                           twoButtons ? &second : nullptr);
  }

  if (saveBackground) {
    setMouseCursor(false);
    putImage(x, y, saved);
    setMouseCursor(true);
  }
  return result;
}
