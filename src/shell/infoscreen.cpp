#include "shell/infoscreen.hpp"

#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/random.hpp"
#include "platform/screen.hpp"
#include "ui/draw.hpp"

namespace {

struct Choice {
  int key = -1;     // the key typed, -1 for none
  int buttons = 0;  // 1 or 2 when a mouse button ended the wait
};

// Waits until a key other than the space bar is typed or the button state is 1 or 2.
Choice waitForChoice() {
  startWaiting();
  for (;;) {
    if (keyPressed()) {
      const int key = readKey();
      if (key != ' ') return Choice{key, 0};
    }
    const int buttons = getMouseButtons();
    if (buttons == 1 || buttons == 2) return Choice{-1, buttons};
  }
}

void drawTunnel() {
  setMouseCursor(false);
  int colour = 1;
  for (int i = 120; i <= 250; ++i) {
    setColor(colour);
    rectangle(i, i, 640 - i, 480 - i);
    if (i >= 130) colour = randomBelow(15);
  }
}

// The page of operating hints behind the INFO button.
void showHintsPage() {
  setMouseCursor(false);
  wipeScreen(1);
  drawShadowWindow(135, 100, 505, 290, 15, 8, 7, "   Wichtige Bedienungsm\x94glichkeiten ...  ");
  drawLabel(155, 150, 14, 8, "   Unter \"Bearbeiten\" auf einer Buchung : ");
  setColor(15);
  line(175, 160, 485, 160);
  line(175, 163, 485, 163);
  drawLabel(155, 175, 15, 8, "     Doppelklick Links     - EDITIEREN");
  drawLabel(155, 190, 15, 8, "   Links 1x und Rechts 1x  - L\x99SCHEN");
  drawLabel(155, 205, 15, 8, "          Rechts 1x        - SALDO");
  drawLabel(155, 220, 15, 8, "  Links 1x, dann \"Planung\" - \x9A" "BERNEHMEN");
  setColor(15);
  line(137, 240, 503, 240);
  drawButton(300, 250, 15, 7, "OK", true);
  setMouseCursor(true);
  waitForChoice();
  drawButton(300, 250, 15, 7, "OK", false);
}

}  // namespace

void showInfoScreen() {
  wipeScreen(1);
  for (;;) {
    drawTunnel();
    biosWait(200);
    drawShadowWindow(140, 140, 480, 320, 15, 8, 7, "            ...\x9A" "BER...             ");
    drawLabel(210, 190, 4, 8, "   *TALVERO*");
    drawLabel(210, 250, 9, 8, "V2.01");
    setColor(15);
    line(142, 265, 478, 265);
    drawButton(200, 275, 15, 7, "OK", true);
    drawButton(360, 275, 15, 7, "INFO", true);
    setMouseCursor(true);

    const Choice choice = waitForChoice();
    const bool ok = choice.key == 27 || choice.key == 13 || choice.buttons == 2 ||
                    (choice.buttons == 1 && mouseInRect(200, 275, 246, 305));
    if (ok) {
      drawButton(200, 275, 15, 7, "OK", false);
      break;
    }
    if (choice.buttons == 1 && mouseInRect(360, 275, 422, 305)) {
      drawButton(360, 275, 15, 7, "INFO", false);
      showHintsPage();
      break;
    }
  }
  wipeScreen(1);
}
