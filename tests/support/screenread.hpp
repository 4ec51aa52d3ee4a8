// Reads the graphics screen back for tests: text through the 8 x 8 font, single pixels,
// and the whole screen as a PNG picture to look at. Each also reads any other 640 x 480
// picture of palette indices, row by row (a window's screen read back under Xvfb).
#pragma once

#include <cstdint>
#include <string>

// `length` character cells from the pixel (x, y) on, as CP437 bytes: a cell of one colour
// reads as ' ', a cell whose pixels of one colour form a glyph reads as that glyph, any
// other cell as '?'.
std::string textAt(int x, int y, int length);
std::string textAt(const uint8_t* pixels, int x, int y, int length);

uint8_t pixelAt(int x, int y);
uint8_t pixelAt(const uint8_t* pixels, int x, int y);

// The framebuffer as an RGB PNG, each palette index through `colours` (256 x 3 values
// 0..63), every pixel blown up to scale x scale. Throws std::runtime_error on failure.
void saveScreenPng(const std::string& path, const uint8_t* colours, int scale);
void saveScreenPng(const std::string& path, const uint8_t* pixels, const uint8_t* colours, int scale);
