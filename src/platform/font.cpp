/*
 * Finds glyph rows by code; a uint8_t stays within the 256 entries.
 */
#include "platform/font.hpp"

#include "platform/fontdata.hpp"

const uint8_t* glyph8(uint8_t code) { return Font8x8[code]; }

const uint8_t* glyph16(uint8_t code) { return Font8x16[code]; }
