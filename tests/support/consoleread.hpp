// Reads the text console back from the framebuffer for tests: each 8 x 16 cell as the CP437
// code whose glyph it shows.
#pragma once

#include <string>
#include <vector>

// Console row 0..29: a cell all black reads ' ', a cell of grey on black that is a glyph reads
// as its code, any other cell as '?'; trailing blanks are trimmed.
std::string consoleLine(int row);
std::string consoleLine(const uint8_t* pixels, int row);  // of any 640 x 480 picture
// All 30 rows, top to bottom.
std::vector<std::string> consoleLines();
