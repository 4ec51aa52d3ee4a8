#include "platform/graphics.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/font.hpp"

namespace {

std::array<uint8_t, ScreenWidth * ScreenHeight> screen{};
int drawColour = 15;
int fillColour = 15;
int penX = 0;
int penY = 0;
// Starts set so that the very first frame is shown.
bool changed = true;

// The 16-colour mode has four bit planes; higher bits of a colour are lost there as well.
uint8_t paletteIndex(int colour) { return static_cast<uint8_t>(colour & 0x0F); }

bool onScreen(int x, int y) { return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight; }

void plot(int x, int y, uint8_t colour) {
  if (onScreen(x, y)) screen[y * ScreenWidth + x] = colour;
}

// Fills the rectangle between two corners (both included, in any order), clipped.
void fillArea(int x1, int y1, int x2, int y2, uint8_t colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, ScreenWidth - 1);
  y2 = std::min(y2, ScreenHeight - 1);
  if (x1 > x2) return;  // wholly off the screen
  for (int y = y1; y <= y2; ++y)
    std::fill(screen.begin() + y * ScreenWidth + x1, screen.begin() + y * ScreenWidth + x2 + 1, colour);
}

void drawText(int x, int y, const std::string& text) {
  const uint8_t colour = paletteIndex(drawColour);
  for (unsigned char code : text) {
    const uint8_t* rows = glyph8(code);
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (rows[row] & (0x80 >> col)) plot(x + col, y + row, colour);
    x += 8;
  }
}

}  // namespace

void setColor(int colour) { drawColour = paletteIndex(colour); }

void setFillColor(int colour) { fillColour = paletteIndex(colour); }

int currentColor() { return drawColour; }

void bar(int x1, int y1, int x2, int y2) {
  changed = true;
  fillArea(x1, y1, x2, y2, paletteIndex(fillColour));
}

void rectangle(int x1, int y1, int x2, int y2) {
  changed = true;
  const uint8_t colour = paletteIndex(drawColour);
  // Four one-pixel strips; for a flat rectangle they collapse into a single line.
  fillArea(x1, y1, x2, y1, colour);
  fillArea(x1, y2, x2, y2, colour);
  fillArea(x1, y1, x1, y2, colour);
  fillArea(x2, y1, x2, y2, colour);
}

void line(int x1, int y1, int x2, int y2) {
  changed = true;
  const uint8_t colour = paletteIndex(drawColour);
  // Bresenham over the whole line, clipped pixel by pixel: coordinates are 16-bit, so the
  // longest line is short enough to walk.
  const int dx = x2 > x1 ? x2 - x1 : x1 - x2;
  const int dy = y2 > y1 ? y1 - y2 : y2 - y1;  // negative
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  int x = x1;
  int y = y1;
  for (;;) {
    plot(x, y, colour);
    if (x == x2 && y == y2) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

void putPixel(int x, int y, int colour) {
  changed = true;
  plot(x, y, paletteIndex(colour));
}

uint8_t getPixel(int x, int y) { return onScreen(x, y) ? screen[y * ScreenWidth + x] : 0; }

void outTextXY(int x, int y, const std::string& text) {
  changed = true;
  drawText(x, y, text);
}

void moveTo(int x, int y) {
  penX = x;
  penY = y;
}

void outText(const std::string& text) {
  changed = true;
  drawText(penX, penY, text);
  penX += 8 * static_cast<int>(text.size());
}

size_t imageSize(int x1, int y1, int x2, int y2) {
  const size_t width = static_cast<size_t>(x1 > x2 ? x1 - x2 : x2 - x1) + 1;
  const size_t height = static_cast<size_t>(y1 > y2 ? y1 - y2 : y2 - y1) + 1;
  // Plus a small header for the two dimensions, as a saved block carries them.
  return width * height + 4;
}

Image getImage(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Image image;
  image.width = x2 - x1 + 1;
  image.height = y2 - y1 + 1;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  // Pixels off the screen are saved as 0, like getPixel reads them.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.pixels[static_cast<size_t>(y) * image.width + x] = getPixel(x1 + x, y1 + y);
  return image;
}

void putImage(int x, int y, const Image& image) {
  changed = true;
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<size_t>(image.width) * image.height)
    return;
  // Clipped once, then copied a row at a time: the text console puts a line of glyphs per
  // call. 64-bit bounds, so that no coordinate overflows.
  const long long left = std::max(0LL, -static_cast<long long>(x));
  const long long right = std::min<long long>(image.width, static_cast<long long>(ScreenWidth) - x);
  const long long top = std::max(0LL, -static_cast<long long>(y));
  const long long bottom = std::min<long long>(image.height, static_cast<long long>(ScreenHeight) - y);
  for (long long row = top; row < bottom && left < right; ++row) {
    const auto from = image.pixels.begin() + row * image.width;
    std::copy(from + left, from + right, screen.begin() + (y + row) * ScreenWidth + x + left);
  }
}

void clearViewPort() {
  changed = true;
  screen.fill(0);
  // Clearing puts the current position back at the origin.
  penX = 0;
  penY = 0;
}

void clearDevice() { clearViewPort(); }

void scrollUp(int pixels) {
  if (pixels <= 0) return;
  changed = true;
  const int kept = std::max(ScreenHeight - pixels, 0);
  std::copy(screen.begin() + (ScreenHeight - kept) * ScreenWidth, screen.end(), screen.begin());
  std::fill(screen.begin() + kept * ScreenWidth, screen.end(), uint8_t{0});
}

const uint8_t* framebufferPixels() { return screen.data(); }

bool framebufferChanged() { return changed; }

void markPresented() { changed = false; }
