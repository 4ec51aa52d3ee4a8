// The CP437 glyphs: 8 x 8 for the graphics screen, 8 x 16 for the text console.
// Each row is one byte, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

const uint8_t* glyph8(uint8_t code);   // 8 rows
const uint8_t* glyph16(uint8_t code);  // 16 rows
