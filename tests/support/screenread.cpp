/*
 * Recognises text by turning each 8 x 8 cell into 64-bit masks, one for each colour in it, and
 * looking for a glyph with the same mask. No colours need to be named by the caller: textAt works
 * out the likely background from the whole run of cells and tries it last. The overloads without a
 * pixel pointer use the framebuffer. saveScreenPng takes the same palette indices and writes them
 * through libpng.
 */
#include "support/screenread.hpp"

#include <array>
#include <stdexcept>
#include <vector>

#include <png.h>

#include "platform/font.hpp"
#include "platform/graphics.hpp"

namespace {

using CellMask = uint64_t;  // bit row * 8 + col

// Pixels are stored row by row, so index i here is bit i of a CellMask, and masks of cells and
// glyphs can be compared directly.
struct Cell {
  std::array<uint8_t, 64> pixels{};
};

// 0 outside the screen, as getPixel.
uint8_t pixelOf(const uint8_t* pixels, int x, int y) {
  if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) return 0;
  return pixels[y * ScreenWidth + x];
}

Cell readCell(const uint8_t* pixels, int x, int y) {
  Cell cell;
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) cell.pixels[row * 8 + col] = pixelOf(pixels, x + col, y + row);
  return cell;
}

CellMask maskOf(const Cell& cell, uint8_t colour) {
  CellMask mask = 0;
  for (int i = 0; i < 64; ++i)
    if (cell.pixels[i] == colour) mask |= CellMask{1} << i;
  return mask;
}

CellMask glyphMask(int code) {
  const uint8_t* rows = glyph8(static_cast<uint8_t>(code));
  CellMask mask = 0;
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col)
      if (rows[row] & (0x80 >> col)) mask |= CellMask{1} << (row * 8 + col);
  return mask;
}

// Printable codes first, so that a letter never reads as a look-alike control symbol; the
// German sharp s before the Greek alpha, which the 8 x 8 font draws alike.
const std::vector<int>& codesInOrder() {
  static const std::vector<int> codes = [] {
    std::vector<int> list{0xE1};
    for (int code = 0x20; code <= 0xFE; ++code)
      if (code != 0xE1) list.push_back(code);
    for (int code = 0x01; code < 0x20; ++code) list.push_back(code);
    list.push_back(0x00);
    list.push_back(0xFF);
    return list;
  }();
  return codes;
}

int matchingCode(CellMask mask) {
  static const std::array<CellMask, 256> glyphs = [] {
    std::array<CellMask, 256> masks{};
    for (int code = 0; code < 256; ++code) masks[code] = glyphMask(code);
    return masks;
  }();
  // The search goes in order of preference, not by number, so among codes with equal glyphs the
  // preferred one is returned; -1 means that no glyph fits.
  for (int code : codesInOrder())
    if (glyphs[code] == mask) return code;
  return -1;
}

bool printable(int code) { return code >= 0x20 && code <= 0xFE; }

}  // namespace

std::string textAt(int x, int y, int length) { return textAt(framebufferPixels(), x, y, length); }

std::string textAt(const uint8_t* pixels, int x, int y, int length) {
  std::vector<Cell> cells;
  for (int i = 0; i < length; ++i) cells.push_back(readCell(pixels, x + 8 * i, y));

  // Some glyph pairs are each other's inverse (the shades, the half blocks), so the colour
  // tried first decides. Text stands on one background: the commonest colour of the
  // non-uniform cells is tried last.
  std::array<int, 256> counts{};
  for (const Cell& cell : cells) {
    bool uniform = true;
    for (uint8_t p : cell.pixels) uniform = uniform && p == cell.pixels[0];
    // Uniform cells are left out, as they say nothing about which colour is ink and which is
    // ground.
    if (!uniform)
      for (uint8_t p : cell.pixels) ++counts[p];
  }
  int background = 0;
  // On a tie the lower colour index stays the background, and with no mixed cell at all it is 0.
  for (int c = 1; c < 256; ++c)
    if (counts[c] > counts[background]) background = c;

  std::string text;
  for (const Cell& cell : cells) {
    std::vector<int> colours;
    for (int c = 0; c < 256; ++c)
      if (c != background && maskOf(cell, static_cast<uint8_t>(c)) != 0) colours.push_back(c);
    if (maskOf(cell, static_cast<uint8_t>(background)) != 0) colours.push_back(background);

    // One colour fills all 64 pixels. The cell reads as a blank whatever the colour, so a full
    // block does too.
    if (colours.size() == 1) {
      text += ' ';
      continue;
    }
    int best = -1;
    for (int colour : colours) {
      const int code = matchingCode(maskOf(cell, static_cast<uint8_t>(colour)));
      if (code < 0) continue;
      // A match with a control code is only kept in reserve: a later colour that gives a printable
      // code replaces it, and the first printable match ends the search.
      if (best < 0 || (printable(code) && !printable(best))) best = code;
      if (printable(best)) break;
    }
    text += best < 0 ? '?' : static_cast<char>(best);
  }
  return text;
}

uint8_t pixelAt(int x, int y) { return getPixel(x, y); }

uint8_t pixelAt(const uint8_t* pixels, int x, int y) { return pixelOf(pixels, x, y); }

void saveScreenPng(const std::string& path, const uint8_t* colours, int scale) {
  saveScreenPng(path, framebufferPixels(), colours, scale);
}

void saveScreenPng(const std::string& path, const uint8_t* pixels, const uint8_t* colours, int scale) {
  if (scale < 1) throw std::runtime_error("saveScreenPng: scale must be at least 1");
  const int width = ScreenWidth * scale;
  const int height = ScreenHeight * scale;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Integer division repeats source pixels: at scale 2, columns 4 and 5 of the picture both
      // come from column 2.
      const uint8_t index = pixels[(y / scale) * ScreenWidth + x / scale];
      uint8_t* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // Stretches 0..63 to 0..255, rounding down: 63 gives 255 and 32 gives 129. The product is
      // computed as int, so it does not overflow a byte.
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(colours[index * 3 + c] * 255 / 63);
    }

  // The simplified write interface reports errors by its return value, so no longjmp
  // crosses C++ frames.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("saveScreenPng: cannot write " + path + ": " + message);
  }
}
