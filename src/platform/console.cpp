#include "platform/console.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/font.hpp"
#include "platform/graphics.hpp"

namespace {

constexpr int Columns = 80;
constexpr int Rows = 30;
constexpr int CellWidth = 8;
constexpr int CellHeight = 16;
constexpr uint8_t Foreground = 7;
constexpr uint8_t Background = 0;

// Column Columns means the line is full: the next glyph wraps first, so a full line ended by
// CR LF leaves no empty line behind it.
int cursorColumn = 0;
int cursorRow = 0;

void nextLine() {
  if (cursorRow + 1 < Rows)
    ++cursorRow;
  else
    scrollUp(CellHeight);
}

// The eight pixels of each possible glyph row.
using PixelRow = std::array<uint8_t, CellWidth>;
const std::array<PixelRow, 256>& pixelRows() {
  static const std::array<PixelRow, 256> rows = [] {
    std::array<PixelRow, 256> table{};
    for (int bits = 0; bits < 256; ++bits)
      for (int x = 0; x < CellWidth; ++x) table[bits][x] = (bits & (0x80 >> x)) ? Foreground : Background;
    return table;
  }();
  return rows;
}

// The glyphs of one run in a line, each cell whole with its background, put in one go: a
// report of many thousand lines spends its time here.
void drawRun(int column, int row, const std::string& codes) {
  Image image;
  image.width = CellWidth * static_cast<int>(codes.size());
  image.height = CellHeight;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < codes.size(); ++i) {
    const uint8_t* glyph = glyph16(static_cast<uint8_t>(codes[i]));
    for (int y = 0; y < CellHeight; ++y) {
      const PixelRow& pixels = pixelRows()[glyph[y]];
      std::copy(pixels.begin(), pixels.end(), image.pixels.begin() + y * image.width + i * CellWidth);
    }
  }
  putImage(column * CellWidth, row * CellHeight, image);
}

}  // namespace

void clearConsole() {
  clearViewPort();
  cursorColumn = 0;
  cursorRow = 0;
}

void consoleWrite(const std::string& text) {
  std::string run;  // glyphs waiting to be drawn from runColumn on in the cursor's line
  int runColumn = 0;
  const auto flush = [&] {
    if (!run.empty()) drawRun(runColumn, cursorRow, run);
    run.clear();
  };
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code == 13) {
      flush();
      cursorColumn = 0;
    } else if (code == 10) {
      flush();
      nextLine();
    } else {
      if (cursorColumn >= Columns) {
        flush();
        cursorColumn = 0;
        nextLine();
      }
      if (run.empty()) runColumn = cursorColumn;
      run += c;
      ++cursorColumn;
    }
  }
  flush();
}
