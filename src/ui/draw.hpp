// The drawing primitives every widget and screen is built from: colours, 3D push buttons,
// shadowed windows with a sunken title tab, text labels on a bar, and the screen wipe.
#pragma once

#include <string>

// The drawing colour and the solid fill colour of every bar.
void setDrawColours(int colour, int fillColour);

// A push button with its top left corner at (x, y), (caption length x 8) + 21 wide and 31 high.
// raisedOnly false plays the 100 ms press animation first. Leaves the pointer hidden.
void drawButton(int x, int y, int textColour, int faceColour, const std::string& caption, bool raisedOnly);

// Where a push button stands: its top left corner and caption.
struct ButtonPlace {
  int x;
  int y;
  std::string text;
};

// True when the pointer lies on the button's drawn area (x, y)-(x+W+20, y+30).
bool pointerOnButton(const ButtonPlace& button);

// The keyboard's mark on a push button, the one Enter would press: a dotted frame in colour
// round the caption, inside the bevel. The face colour takes it off again. Shows the pointer
// afterwards.
void frameButtonCaption(const ButtonPlace& button, int colour);

// The same box shown pressed in: an inset display of a value. Shows the pointer afterwards.
void drawSunkenButton(int x, int y, int textColour, int faceColour, const std::string& caption);

// A black shadow 15 pixels to the right and down, the body from (x1, y1) to (x2, y2) and a
// frame inset by 2 pixels. Leaves the pointer alone.
void drawShadowPanel(int x1, int y1, int x2, int y2, int frameColour, int bodyColour);

// A sunken tab from (x1, y1) to (x2, y2): filled, outlined in 0, bevelled 3 pixels inside.
void drawSunkenTab(int x1, int y1, int x2, int y2, int frameColour, int tabColour);

// The sunken tab at (x, y) holding text, as wide as the text needs.
void drawTitleTab(int x, int y, int frameColour, int tabColour, const std::string& text);

// A shadowed panel with, when the title is not empty, a title tab and a line under it.
// Leaves the pointer alone and saves nothing.
void drawShadowWindow(int x1, int y1, int x2, int y2, int frameColour, int bodyColour, int tabColour,
                      const std::string& title);

// Text at (x, y) on a bar covering just this text. Shows the pointer afterwards.
void drawLabel(int x, int y, int textColour, int backColour, const std::string& text);

// The whole screen in colour, with the pointer hidden meanwhile.
void safeWipeScreen(int colour);
