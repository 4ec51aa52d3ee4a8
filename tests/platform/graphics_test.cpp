/*
 * Draws with the graphics calls and reads the result back from the framebuffer, as single pixels,
 * small pictures, colour counts or text. The framebuffer and the current colours are shared by all
 * calls, so the fixture resets them before each test, and loops over several cases clear the
 * screen between them. Further tests cover clipping at the screen edges, saved images, the mark
 * that tells whether anything was drawn, and the PNG export, which is read back with libpng.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

#include <png.h>

#include "platform/font.hpp"
#include "platform/graphics.hpp"
#include "support/screenread.hpp"

namespace {

// The area as rows of characters: '.' for colour 0, otherwise the colour as a hex digit.
std::vector<std::string> picture(int x, int y, int width, int height) {
  std::vector<std::string> rows;
  for (int row = 0; row < height; ++row) {
    std::string text;
    for (int col = 0; col < width; ++col) {
      const int colour = getPixel(x + col, y + row);
      text += colour == 0 ? '.' : "0123456789ABCDEF"[colour & 15];
    }
    rows.push_back(text);
  }
  return rows;
}

// A copy, so it can serve as the "before" state while drawing goes on.
std::vector<uint8_t> screenPixels() {
  return std::vector<uint8_t>(framebufferPixels(), framebufferPixels() + ScreenWidth * ScreenHeight);
}

int countColour(uint8_t colour) {
  int count = 0;
  for (uint8_t p : screenPixels()) count += p == colour;
  return count;
}

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override {
    clearDevice();
    setColor(15);
    setFillColor(15);
  }
};

// Two opposite corners, both inclusive and in either order.
struct Corners {
  int x1, y1, x2, y2;
};

}  // namespace

TEST_F(Graphics, RectangleIsTheOutlineOnlyWithItsCorners) {
  const std::vector<std::string> expected = {
      ".......",
      ".EEEEE.",
      ".E...E.",
      ".E...E.",
      ".EEEEE.",
      ".......",
  };
  // The same rectangle from three corner orders: top left first, bottom right first, and bottom
  // left first.
  for (const Corners& c : {Corners{1, 1, 5, 4}, Corners{5, 4, 1, 1}, Corners{1, 4, 5, 1}}) {
    clearDevice();
    setColor(14);
    rectangle(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(picture(0, 0, 7, 6), expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(Graphics, BarFillsBothCornersWithoutOutline) {
  const std::vector<std::string> expected = {
      "......",
      "..999.",
      "..999.",
      "..999.",
      "......",
  };
  for (const Corners& c : {Corners{2, 1, 4, 3}, Corners{4, 3, 2, 1}}) {
    clearDevice();
    // The drawing colour differs from the fill colour on purpose: an outline would show up as E in
    // the picture.
    setColor(14);
    setFillColor(9);
    bar(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(picture(0, 0, 6, 5), expected);
    EXPECT_EQ(countColour(9), 9);
  }
}

TEST_F(Graphics, LineDrawsBothEndPointsOnePixelThick) {
  for (const Corners& c : {Corners{1, 1, 9, 1}, Corners{3, 9, 3, 2}, Corners{2, 2, 2, 2}, Corners{9, 8, 1, 1},
                           Corners{0, 7, 6, 0}, Corners{1, 1, 4, 9}, Corners{8, 0, 0, 3}}) {
    clearDevice();
    setColor(12);
    line(c.x1, c.y1, c.x2, c.y2);
    // A line has one pixel per step along its longer axis, plus the starting one. From (1,1) to
    // (4,9) that is 8 steps and 9 pixels; a line from a point to itself has 0 steps and 1 pixel.
    const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
    EXPECT_EQ(getPixel(c.x1, c.y1), 12);
    EXPECT_EQ(getPixel(c.x2, c.y2), 12);
    EXPECT_EQ(countColour(12), steps + 1) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  clearDevice();
  setColor(12);
  line(3, 3, 0, 0);
  EXPECT_EQ(picture(0, 0, 5, 4), (std::vector<std::string>{"C....", ".C...", "..C..", "...C."}));
}

TEST_F(Graphics, TextSetsOnlyGlyphPixels) {
  // The coloured ground spans four cells and the letter stands in the second. Its clear pixels
  // must keep colour 1, and so must the cells on both sides.
  setFillColor(1);
  bar(0, 0, 31, 7);
  setColor(15);
  outTextXY(8, 0, "A");
  const uint8_t* rows = glyph8('A');
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) {
      EXPECT_EQ(getPixel(8 + col, row), (rows[row] & (0x80 >> col)) ? 15 : 1) << col << "," << row;
      EXPECT_EQ(getPixel(col, row), 1);
      EXPECT_EQ(getPixel(16 + col, row), 1);
    }
}

TEST_F(Graphics, OutTextAdvancesEightPixelsPerCharacter) {
  moveTo(16, 32);
  outText("Ab");
  outText("c");
  outText("");
  outText("D");
  // Reading starts one cell before the text and ends one after it, so the outer blanks show that
  // nothing was drawn there. The empty string must not move the position, or a gap would stand
  // before the D.
  EXPECT_EQ(textAt(8, 32, 6), " AbcD ");
}

TEST_F(Graphics, TextAtReadsTextBackFromTheScreen) {
  setFillColor(1);
  bar(0, 0, 100, 20);
  setColor(15);
  outTextXY(8, 8, "Endsaldo:");
  EXPECT_EQ(textAt(8, 8, 9), "Endsaldo:");
  EXPECT_EQ(textAt(0, 8, 11), " Endsaldo: ");
  putPixel(15, 15, 15);  // a stray pixel in the last row of the 'E' cell
  EXPECT_EQ(textAt(8, 8, 2), "?n");
}

// The wiped bar reaches beyond the saved area on every side. After putImage the inside must match
// the old screen, the rim must still be colour 4, and the rest must be untouched.
TEST_F(Graphics, SavedAreaComesBackPixelForPixel) {
  setFillColor(3);
  bar(90, 40, 300, 120);
  setColor(14);
  line(80, 30, 310, 130);
  outTextXY(100, 60, "Saldo");
  const std::vector<uint8_t> before = screenPixels();

  EXPECT_GT(imageSize(5, 5, 5, 5), 0u);
  // Corners are inclusive: 100 to 199 is 100 pixels wide and 50 to 89 is 40 high.
  EXPECT_GE(imageSize(100, 50, 199, 89), 100u * 40u);
  EXPECT_EQ(imageSize(199, 89, 100, 50), imageSize(100, 50, 199, 89));
  const Image saved = getImage(100, 50, 199, 89);
  EXPECT_EQ(saved.width, 100);
  EXPECT_EQ(saved.height, 40);

  setFillColor(4);
  bar(95, 45, 205, 95);
  putImage(100, 50, saved);
  const std::vector<uint8_t> after = screenPixels();
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      const bool wiped = x >= 95 && x <= 205 && y >= 45 && y <= 95;
      const bool restored = x >= 100 && x <= 199 && y >= 50 && y <= 89;
      // ASSERT stops at the first wrong pixel; otherwise a shifted image would report thousands.
      ASSERT_EQ(after[y * ScreenWidth + x], wiped && !restored ? 4 : before[y * ScreenWidth + x]) << x << "," << y;
    }
}

TEST_F(Graphics, DrawingPartlyOffScreenDrawsTheVisiblePart) {
  struct Case {
    Corners bar;
    Corners visible;
  };
  const Case cases[] = {
      {{-5, -5, 2, 2}, {0, 0, 2, 2}},
      {{636, 10, 700, 12}, {636, 10, 639, 12}},
      {{10, 478, 12, 900}, {10, 478, 12, 479}},
      {{-30000, 476, 30000, 30000}, {0, 476, 639, 479}},
  };
  for (const Case& c : cases) {
    clearDevice();
    setFillColor(6);
    bar(c.bar.x1, c.bar.y1, c.bar.x2, c.bar.y2);
    // The count catches stray pixels, the two corners a wrong place. For the first case x and y
    // run from 0 to 2, which leaves 9 pixels.
    const int area = (c.visible.x2 - c.visible.x1 + 1) * (c.visible.y2 - c.visible.y1 + 1);
    EXPECT_EQ(countColour(6), area);
    EXPECT_EQ(getPixel(c.visible.x1, c.visible.y1), 6);
    EXPECT_EQ(getPixel(c.visible.x2, c.visible.y2), 6);
  }

  // Wholly off the screen, and lines, rectangles and text across the edges.
  clearDevice();
  setColor(5);
  setFillColor(5);
  bar(-20, -20, -1, -1);
  bar(640, 0, 700, 10);
  rectangle(-10, -10, -2, -2);
  EXPECT_EQ(countColour(5), 0);
  line(-10, 5, 10, 5);
  // Of x from -10 to 10, only 0 to 10 is on the screen: 11 pixels.
  EXPECT_EQ(countColour(5), 11);
  // A 45 degree line: nine steps from (630,470) lead to the last visible pixel, (639,479).
  line(630, 470, 700, 540);
  EXPECT_EQ(getPixel(639, 479), 5);
  // The left and right sides lie just off the screen and must not be pulled in to its edge, so
  // (0,150) stays blank. The top and bottom rows still cross the whole width.
  rectangle(-1, 100, 640, 200);
  EXPECT_EQ(getPixel(0, 150), 0);
  EXPECT_EQ(getPixel(0, 100), 5);
  EXPECT_EQ(getPixel(639, 200), 5);
  outTextXY(636, 476, "WW");
  outTextXY(-4, -4, "WW");
  EXPECT_EQ(getPixel(-1, -1), 0);
  EXPECT_EQ(getPixel(640, 480), 0);
}

TEST_F(Graphics, PutImagePartlyOffScreenCopiesTheVisiblePart) {
  // Colours run from 1 to 15, never 0, and neighbours differ, so a copy shifted by one pixel is
  // noticed.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) putPixel(x, y, (x + 3 * y) % 15 + 1);
  const Image tile = getImage(0, 0, 9, 9);
  clearDevice();

  putImage(635, 475, tile);
  putImage(-5, -5, tile);
  putImage(-5, 300, tile);
  putImage(300, -5, tile);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(getPixel(635 + x, 475 + y), tile.pixels[y * 10 + x]);
      // At (-5,-5) the tile's first five rows and columns are cut off, so screen pixel (0,0) shows
      // tile pixel 5 * 10 + 5 = 55.
      EXPECT_EQ(getPixel(x, y), tile.pixels[(y + 5) * 10 + x + 5]);
    }
  EXPECT_EQ(getPixel(0, 300), tile.pixels[5]);
  EXPECT_EQ(getPixel(300, 0), tile.pixels[50]);

  // The image keeps its full 6 by 6 size, with 0 for what lies off the screen. Screen pixel (0,0)
  // is then at row 3, column 3.
  const Image corner = getImage(-3, -3, 2, 2);
  ASSERT_EQ(corner.width, 6);
  ASSERT_EQ(corner.height, 6);
  EXPECT_EQ(corner.pixels[0], 0);
  EXPECT_EQ(corner.pixels[3 * 6 + 3], getPixel(0, 0));
}

TEST_F(Graphics, ShrinkingRectanglesWipeEveryPixel) {
  setColor(14);
  rectangle(240, 240, 400, 240);
  EXPECT_EQ(countColour(14), 161);
  EXPECT_EQ(getPixel(240, 240), 14);
  EXPECT_EQ(getPixel(400, 240), 14);

  clearDevice();
  setColor(14);
  // Each step moves the outline one pixel inwards until it is the single row of the case above, at
  // i = 240. A missed side or corner in any step would leave a pixel of colour 0.
  for (int i = 0; i <= 240; ++i) rectangle(i, i, 640 - i, 480 - i);
  EXPECT_EQ(countColour(14), ScreenWidth * ScreenHeight);
}

TEST_F(Graphics, ClearingBlanksTheScreen) {
  const std::vector<std::function<void()>> clears = {clearViewPort, clearDevice};
  for (const auto& clear : clears) {
    setFillColor(7);
    bar(0, 0, 639, 479);
    clear();
    EXPECT_EQ(countColour(0), ScreenWidth * ScreenHeight);
  }
}

TEST_F(Graphics, EveryDrawingCallMarksTheFramebufferChanged) {
  // Setting colours, moving the position and reading a pixel draw nothing, so they must leave the
  // mark clear.
  markPresented();
  setColor(3);
  setFillColor(3);
  moveTo(10, 10);
  getPixel(1, 1);
  EXPECT_FALSE(framebufferChanged());

  const Image image = getImage(0, 0, 3, 3);
  const std::vector<std::function<void()>> draws = {
      [] { bar(1, 1, 2, 2); },           [] { rectangle(1, 1, 5, 5); }, [] { line(0, 0, 9, 9); },
      [] { putPixel(4, 4, 2); },         [] { outTextXY(0, 0, "x"); }, [] { outText("y"); },
      [&image] { putImage(0, 0, image); }, clearViewPort,              clearDevice};
  for (size_t i = 0; i < draws.size(); ++i) {
    // Cleared before each call, so one call's mark cannot pass for the next one's.
    markPresented();
    draws[i]();
    EXPECT_TRUE(framebufferChanged()) << i;
  }
}

TEST_F(Graphics, ScreenPngHasTheScaledColours) {
  std::array<uint8_t, 256 * 3> colours{};
  // Palette components run from 0 to 63 and are scaled to 0 to 255: 42 becomes 42 * 255 / 63 =
  // 170, and 63 becomes 255.
  colours[1 * 3 + 2] = 42;
  colours[15 * 3 + 0] = colours[15 * 3 + 1] = colours[15 * 3 + 2] = 63;
  setFillColor(1);
  bar(0, 0, 639, 479);
  putPixel(1, 0, 15);
  const std::string path = ::testing::TempDir() + "graphics_test_screen.png";
  saveScreenPng(path, colours.data(), 2);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, 1280u);
  EXPECT_EQ(image.height, 960u);
  // The format must be set before the buffer is sized, since PNG_IMAGE_SIZE depends on it. RGB
  // gives three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // Five pixels of the top row at scale 2: the blue screen pixel twice, the white one twice, then
  // the first half of the next blue one.
  EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 15),
            (std::vector<uint8_t>{0, 0, 170, 0, 0, 170, 255, 255, 255, 255, 255, 255, 0, 0, 170}));

  EXPECT_THROW(saveScreenPng("/nonexistent-dir/screen.png", colours.data(), 1), std::runtime_error);
}
