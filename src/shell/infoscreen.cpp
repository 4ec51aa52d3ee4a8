#include "shell/infoscreen.hpp"

#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/random.hpp"
#include "platform/screen.hpp"
#include "ui/draw.hpp"

namespace {

struct Choice {
  int key = -1;     // the key typed, -1 for none
  bool extended = false;
  int buttons = 0;  // 1 or 2 when a mouse button ended the wait
};

// Waits until a key other than the space bar is typed or the button state is 1 or 2.
Choice waitForChoice() {
  // Begun once, ahead of the loop, so a swallowed space bar continues the same wait.
  startWaiting();
  for (;;) {
    const UserInput input = nextUserInput();
    if (!input.keyed) return Choice{-1, false, input.buttons};
    bool extended = false;
    const int key = readKeyCode(extended);
    // Extended keys have codes of their own in the same number range, so an extended code 32 is
    // not the space bar and ends the wait.
    if (key != ' ' || extended) return Choice{key, extended, 0};
  }
}

void drawTunnel() {
  setMouseCursor(false);
  // Frames 120 to 130 keep colour 1, because the colour first changes after frame 130 is drawn.
  // Each frame is centred on (320, 240): i = 120 runs from (120, 120) to (520, 360).
  int colour = 1;
  for (int i = 120; i <= 250; ++i) {
    setColor(colour);
    rectangle(i, i, 640 - i, 480 - i);
    if (i >= 130) colour = randomBelow(15);
  }
}

// The page of operating hints behind the INFO button: the mouse gestures of the booking
// editor, and below them the keys of every screen.
void showHintsPage() {
  setMouseCursor(false);
  wipeScreen(1);
  drawShadowWindow(30, 100, 610, 462, 15, 8, 7, "   Wichtige Bedienungsm\x94glichkeiten ...  ");
  drawLabel(155, 150, 14, 8, "   Unter \"Bearbeiten\" auf einer Buchung : ");
  setColor(15);
  line(175, 160, 485, 160);
  line(175, 163, 485, 163);
  drawLabel(155, 175, 15, 8, "     Doppelklick Links     - EDITIEREN");
  drawLabel(155, 190, 15, 8, "   Links 1x und Rechts 1x  - L\x99SCHEN");
  drawLabel(155, 205, 15, 8, "          Rechts 1x        - SALDO");
  // The literal is split after \x9A because B is a hex digit and would otherwise be read as part
  // of the escape.
  drawLabel(155, 220, 15, 8, "  Links 1x, dann \"Planung\" - \x9A" "BERNEHMEN");
  setColor(15);
  line(32, 240, 608, 240);
  drawLabel(155, 250, 14, 8, "         Mit der Tastatur :");
  setColor(15);
  line(175, 260, 485, 260);
  line(175, 263, 485, 263);
  const char* const keys[] = {
      "Men\x81s        : Ziffer w\x84hlt, \x18 \x19 und Enter",
      "Konten       : \x18 \x19 Konto, Enter Bearbeiten, Einfg Neues Konto,",
      "               F2 Name \x84ndern, Entf Konto l\x94schen",
      "Dateiauswahl : \x18 \x19 Konto, Leertaste w\x84hlt an/ab, Enter Starten",
      "Bearbeiten   : \x18 \x19 Zeile, Bild\x18 Bild\x19 Seite, Pos1/Ende erste/letzte",
      "               Einfg Eingabe, Enter Editieren, Entf L\x94schen,",
      "               F2 Saldoangleich, F3 \x9A" "berweisung, F4 Planung,",
      "               S Saldo bis zur Zeile, F5 Zeile in die Planung",
      "Bilanz       : \x1B \x1A oder Bild\x18 Bild\x19 Jahr, S Saldo",
      "F\x84llig       : J Ja, N Nein;  \x9A" "berweisung : Tab Feld, J OK, N Abbruch",
      "Fragen       : J Ja, N/Esc Nein, \x1B \x1A Tab Knopf, Enter dr\x81" "ckt ihn",
      "\x9A" "berall      : Esc Ende, das Mausrad bl\x84ttert;   Info : I INFO",
  };
  // The bound must match the number of entries in keys. The last line lands at y = 275 + 11 * 11 =
  // 396, just above the rule at 410.
  for (int i = 0; i < 12; ++i) drawLabel(50, 275 + 11 * i, 15, 8, keys[i]);
  setColor(15);
  line(32, 410, 608, 410);
  drawButton(300, 420, 15, 7, "OK", true);
  setMouseCursor(true);
  // The result is not needed: either mouse button closes the page wherever the pointer is.
  waitForChoice();
  drawButton(300, 420, 15, 7, "OK", false);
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
    // Codes 27 and 13 mean Escape and Enter only for keys that are not extended. The right button
    // counts anywhere, the left one only inside the OK button.
    const bool ok = (!choice.extended && (choice.key == 27 || choice.key == 13)) || choice.buttons == 2 ||
                    (choice.buttons == 1 && mouseInRect(200, 275, 246, 305));
    if (ok) {
      drawButton(200, 275, 15, 7, "OK", false);
      break;
    }
    const bool info = !choice.extended && (choice.key == 'I' || choice.key == 'i');
    if (info || (choice.buttons == 1 && mouseInRect(360, 275, 422, 305))) {
      drawButton(360, 275, 15, 7, "INFO", false);
      showHintsPage();
      break;
    }
  }
  wipeScreen(1);
}
