// The glyph tables that tools/fontgen generates at build time from the console fonts;
// only platform/font.cpp and its test look at them.
#pragma once

#include <cstdint>

extern const uint8_t Font8x8[256][8];
extern const uint8_t Font8x16[256][16];

// A CP437 code whose glyph the font lacks and the hand-drawn fallback table supplied.
struct FontFallbackUse {
  uint8_t code;
  char32_t codePoint;
};

extern const FontFallbackUse Font8x8Fallbacks[];  // Font8x8FallbackCount entries
extern const int Font8x8FallbackCount;
extern const FontFallbackUse Font8x16Fallbacks[];
extern const int Font8x16FallbackCount;
