// The text console that reports shown on the screen write to: 80 x 30 cells of 8 x 16
// pixels over the whole graphics screen, light grey on black, scrolling up when full.
#pragma once

#include <string>

// Clears the whole screen to black and puts the cursor in the top left cell.
void clearConsole();

// Writes CP437 text at the cursor: carriage return goes to the line's start, line feed to the
// next line in the same column, every other code is a glyph; the 81st character wraps to the
// next line, and a line below the last scrolls everything up by one line.
void consoleWrite(const std::string& text);
