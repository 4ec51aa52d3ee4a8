/*
 * Draws buttons, panels, tabs and labels by setting the current drawing and fill colours and then
 * painting bars, lines and text over each other. Later strokes cover earlier ones, so fills come
 * before outlines and bevels. The current colours and the pointer's visibility are shared with the
 * callers: a function here may leave either changed, so a caller sets what it needs before drawing
 * on.
 */
#include "ui/draw.hpp"

#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"

namespace {

int textWidth(const std::string& text) { return static_cast<int>(text.size()) * 8; }

void buttonBody(int x, int y, int textColour, int faceColour, const std::string& caption) {
  const int w = textWidth(caption);
  setDrawColours(textColour, faceColour);
  // Edges are inclusive: the caption OK is 16 pixels wide, so the box runs from x to x + 36 and is
  // 37 wide.
  bar(x, y, x + w + 20, y + 30);
  setColor(0);
  rectangle(x, y, x + w + 20, y + 30);
  // The outline changed the drawing colour to 0, so the caption needs textColour set again.
  setDrawColours(textColour, faceColour);
  outTextXY(x + 10, y + 12, caption);
}

void topLeftBevel(int x, int y, int w) {
  line(x + 3, y + 3, x + w + 18, y + 3);
  line(x + 3, y + 3, x + 3, y + 27);
}

void bottomRightBevel(int x, int y, int w) {
  line(x + 3, y + 27, x + w + 18, y + 27);
  line(x + w + 18, y + 3, x + w + 18, y + 27);
}

// The two bevel parts share the bottom left and top right corner pixels; the part drawn last owns
// them.
void raisedBevel(int x, int y, int w) {
  setColor(15);
  topLeftBevel(x, y, w);
  setColor(8);
  bottomRightBevel(x, y, w);
}

}  // namespace

void setDrawColours(int colour, int fillColour) {
  setColor(colour);
  setFillColor(fillColour);
}

void drawButton(int x, int y, int textColour, int faceColour, const std::string& caption, bool raisedOnly) {
  const int w = textWidth(caption);
  setMouseCursor(false);
  buttonBody(x, y, textColour, faceColour, caption);
  if (raisedOnly) {
    raisedBevel(x, y, w);
    return;
  }
  // Pressed look: the dark edge moves to the top left and the other vanishes into the face. After
  // 100 ms the raised bevel is drawn over both.
  setColor(8);
  topLeftBevel(x, y, w);
  setColor(faceColour);
  bottomRightBevel(x, y, w);
  biosWait(100);
  raisedBevel(x, y, w);
  setColor(textColour);
}

bool pointerOnButton(const ButtonPlace& button) {
  // Same extent as the bar in buttonBody; the two must change together.
  return mouseInRect(button.x, button.y, button.x + textWidth(button.text) + 20, button.y + 30);
}

void frameButtonCaption(const ButtonPlace& button, int colour) {
  // Every other pixel, corners included: x and y spans are both even.
  const int x1 = button.x + 6;
  // For the caption OK this is x + 30, so the row from x + 6 holds 13 dots and ends on the corner.
  const int x2 = button.x + textWidth(button.text) + 14;
  const int y1 = button.y + 9;
  const int y2 = button.y + 23;
  setMouseCursor(false);
  for (int x = x1; x <= x2; x += 2) {
    putPixel(x, y1, colour);
    putPixel(x, y2, colour);
  }
  for (int y = y1; y <= y2; y += 2) {
    putPixel(x1, y, colour);
    putPixel(x2, y, colour);
  }
  setMouseCursor(true);
}

void drawSunkenButton(int x, int y, int textColour, int faceColour, const std::string& caption) {
  const int w = textWidth(caption);
  setMouseCursor(false);
  buttonBody(x, y, textColour, faceColour, caption);
  setColor(8);
  topLeftBevel(x, y, w);
  setColor(15);
  bottomRightBevel(x, y, w);
  setColor(textColour);
  setMouseCursor(true);
}

void drawShadowPanel(int x1, int y1, int x2, int y2, int frameColour, int bodyColour) {
  // The shadow goes first: the body then covers it except for a strip of 15 pixels at the right
  // and bottom.
  setDrawColours(0, 0);
  bar(x1 + 15, y1 + 15, x2 + 15, y2 + 15);
  setDrawColours(frameColour, bodyColour);
  bar(x1, y1, x2, y2);
  rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2);
}

void drawSunkenTab(int x1, int y1, int x2, int y2, int frameColour, int tabColour) {
  setDrawColours(frameColour, tabColour);
  bar(x1, y1, x2, y2);
  setColor(0);
  rectangle(x1, y1, x2, y2);
  // Dark top and left edges with light bottom and right ones make the tab look sunken.
  setColor(15);
  line(x1 + 3, y2 - 3, x2 - 3, y2 - 3);
  line(x2 - 3, y1 + 3, x2 - 3, y2 - 3);
  setColor(8);
  line(x1 + 3, y1 + 3, x2 - 3, y1 + 3);
  line(x1 + 3, y1 + 3, x1 + 3, y2 - 3);
}

void drawTitleTab(int x, int y, int frameColour, int tabColour, const std::string& text) {
  drawSunkenTab(x + 10, y + 7, x + textWidth(text) + 35, y + 35, frameColour, tabColour);
  // drawSunkenTab ends with drawing colour 8, so the text's colour is set again.
  setDrawColours(frameColour, tabColour);
  outTextXY(x + 22, y + 18, text);
}

void drawShadowWindow(int x1, int y1, int x2, int y2, int frameColour, int bodyColour, int tabColour,
                      const std::string& title) {
  drawShadowPanel(x1, y1, x2, y2, frameColour, bodyColour);
  if (title.empty()) return;
  drawTitleTab(x1, y1, frameColour, tabColour, title);
  setColor(frameColour);
  line(x1 + 2, y1 + 40, x2 - 2, y1 + 40);
}

void drawLabel(int x, int y, int textColour, int backColour, const std::string& text) {
  setMouseCursor(false);
  setDrawColours(textColour, backColour);
  bar(x - 1, y - 1, x + textWidth(text) + 3, y + 7);
  outTextXY(x, y, text);
  setMouseCursor(true);
}

void safeWipeScreen(int colour) {
  setMouseCursor(false);
  wipeScreen(colour);
  // Shown even when the caller had hidden it before.
  setMouseCursor(true);
}
