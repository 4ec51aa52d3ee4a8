// Today's date as a button in the top right corner of the screen; a click on it lets the
// user type a new date, which the program then takes as today.
#pragma once

// The rectangle in which a left click opens the date entry, edges included.
struct DateCornerArea {
  static constexpr int x1 = 545;
  static constexpr int y1 = 1;
  static constexpr int x2 = 645;
  static constexpr int y2 = 31;
};

// Draws the corner ("5.3.1995" style); with interactive, runs the date entry and redraws
// the corner with the date then in force. backColour clears the corner before the redraw.
void showDateCorner(int x, int y, int textColour, int faceColour, int backColour, bool interactive);

// True when the pointer lies in DateCornerArea.
bool pointerInDateCorner();
