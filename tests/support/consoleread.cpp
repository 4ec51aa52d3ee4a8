/*
 * Turns pixels back into text by looking up each 8 x 16 cell in a table made from the font's own
 * glyphs. A line is read cell by cell from left to right, and the whole console is its lines from
 * top to bottom. The table is built at the first lookup and shared by all later ones.
 */
#include "support/consoleread.hpp"

#include <array>
#include <cstdint>
#include <map>

#include "platform/font.hpp"
#include "platform/graphics.hpp"

namespace {

constexpr int Columns = 80;
constexpr int Rows = 30;
constexpr uint8_t Foreground = 7;
constexpr uint8_t Background = 0;

using Pattern = std::array<uint8_t, 16>;  // one byte a pixel row, bit 7 leftmost

// Printable codes first, so that a letter never reads as a look-alike control symbol.
const std::map<Pattern, char>& codesByPattern() {
  static const std::map<Pattern, char> patterns = [] {
    std::map<Pattern, char> map;
    const auto add = [&](int code) {
      Pattern pattern;
      const uint8_t* rows = glyph16(static_cast<uint8_t>(code));
      for (int row = 0; row < 16; ++row) pattern[row] = rows[row];
      // emplace leaves an entry that is already there, so the order of the loops below decides
      // which code a shared shape reads as.
      map.emplace(pattern, static_cast<char>(code));  // the first code of a shape stays
    };
    for (int code = 0x20; code <= 0xFE; ++code) add(code);
    for (int code = 0x01; code < 0x20; ++code) add(code);
    add(0x00);
    add(0xFF);
    return map;
  }();
  return patterns;
}

char readCell(const uint8_t* pixels, int column, int row) {
  Pattern pattern{};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      // With a width of 640, column 2, row 1, y 3 and x 5 give (16 + 3) * 640 + 16 + 5 = 12181.
      const uint8_t p = pixels[(row * 16 + y) * ScreenWidth + column * 8 + x];
      if (p == Foreground)
        pattern[y] |= static_cast<uint8_t>(0x80 >> x);
      else if (p != Background)
        return '?';
    }
  if (pattern == Pattern{}) return ' ';
  const auto found = codesByPattern().find(pattern);
  return found == codesByPattern().end() ? '?' : found->second;
}

}  // namespace

std::string consoleLine(int row) { return consoleLine(framebufferPixels(), row); }

std::string consoleLine(const uint8_t* pixels, int row) {
  if (row < 0 || row >= Rows) return "";
  std::string text;
  for (int column = 0; column < Columns; ++column) text += readCell(pixels, column, row);
  // On a line of blanks the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> consoleLines() {
  std::vector<std::string> lines;
  for (int row = 0; row < Rows; ++row) lines.push_back(consoleLine(row));
  return lines;
}
