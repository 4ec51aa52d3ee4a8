// The graphics screen: 640 x 480 palette indices (0..15) and the drawing operations the
// screens use, with the results they rely on. Drawing outside the screen is clipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

void setColor(int colour);       // for line, rectangle and text
void setFillColor(int colour);   // for bar (solid fill)
int currentColor();

void bar(int x1, int y1, int x2, int y2);        // filled, both corners included, no outline
void rectangle(int x1, int y1, int x2, int y2);  // one-pixel outline, corners included
void line(int x1, int y1, int x2, int y2);       // both end points drawn
void putPixel(int x, int y, int colour);
uint8_t getPixel(int x, int y);                  // 0 outside the screen

// Text in the 8 x 8 font, CP437: only glyph pixels are set.
void outTextXY(int x, int y, const std::string& text);
void moveTo(int x, int y);
void outText(const std::string& text);  // at the current position, which advances 8 per character

// A saved screen area.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};
size_t imageSize(int x1, int y1, int x2, int y2);
Image getImage(int x1, int y1, int x2, int y2);
void putImage(int x, int y, const Image& image);  // copy mode, clipped

void clearViewPort();  // the whole screen to colour 0
// The whole screen moves up by `pixels` rows; the rows freed at the bottom become colour 0.
// One block move, as the text console scrolls a line at a time.
void scrollUp(int pixels);
void clearDevice();

// The pixels, row by row, for presenting and for tests.
const uint8_t* framebufferPixels();
// True when something was drawn since the last call of markPresented.
bool framebufferChanged();
void markPresented();
