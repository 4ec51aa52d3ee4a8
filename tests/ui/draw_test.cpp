/*
 * Checks the drawing routines by reading single pixels and text cells back from a headless screen.
 * Where a test first wipes the screen to colour 1, a 1 just outside a shape proves that the shape
 * ends there, and black outlines and shadows stand out from the ground. The backend's clock and
 * pointer flag show what pixels cannot: how long a press lasts and whether the pointer is left
 * hidden.
 */
#include "ui/draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"

TEST(DrawButton, OutlineBevelsCaptionAndPressTime) {
  struct Case {
    const char* name;
    std::function<void()> draw;
    int caption;  // characters
    // Bevel colours once the call has returned. A pressed button ends with the same 15 and 8 as a
    // raised one, so only the 100 ms tell them apart; a sunken one has them swapped.
    int topLeft, bottomRight;
    uint32_t ms;
    bool pointerAfter;
  } cases[] = {
      {"raised", [] { drawButton(100, 50, 15, 7, "OK", true); }, 2, 15, 8, 0, false},
      {"pressed", [] { drawButton(100, 50, 15, 7, "OK", false); }, 2, 15, 8, 100, false},
      {"empty caption pressed", [] { drawButton(100, 50, 15, 7, "", false); }, 0, 15, 8, 100, false},
      {"sunken", [] { drawSunkenButton(100, 50, 15, 7, "OK"); }, 2, 8, 15, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run;
    safeWipeScreen(1);
    // The clock is read after the wipe, so that only the time spent in draw() is counted.
    const uint32_t start = run.backend.now;
    c.draw();
    EXPECT_EQ(run.backend.now - start, c.ms);
    EXPECT_EQ(run.backend.pointerVisible, c.pointerAfter);
    // Two characters give 100 + 16 + 20 = 136; an empty caption still leaves a button that ends at
    // 120.
    const int right = 100 + c.caption * 8 + 20;
    for (auto [x, y] : {std::pair{100, 50}, {right, 50}, {100, 80}, {right, 80}}) EXPECT_EQ(pixelAt(x, y), 0);
    EXPECT_EQ(pixelAt(99, 50), 1);
    EXPECT_EQ(pixelAt(right + 1, 80), 1);
    EXPECT_EQ(pixelAt(100, 81), 1);
    EXPECT_EQ(pixelAt(108, 53), c.topLeft);      // top bevel
    EXPECT_EQ(pixelAt(103, 70), c.topLeft);      // left bevel
    EXPECT_EQ(pixelAt(108, 77), c.bottomRight);  // bottom bevel
    EXPECT_EQ(pixelAt(right - 2, 60), c.bottomRight);
    EXPECT_EQ(pixelAt(105, 60), 7);  // face
    if (c.caption > 0) {
      EXPECT_EQ(textAt(110, 62, 2), "OK");
    }
  }
}

TEST(DrawShadowWindow, TitleTabAndSeparatorOnlyWithATitle) {
  for (const std::string title : {"", "Konten"}) {
    SCOPED_TRACE(title);
    HeadlessRun run;
    safeWipeScreen(1);
    // The last body pixel is (400, 300), so the shadow ends at (415, 315).
    drawShadowWindow(100, 100, 400, 300, 15, 8, 7, title);
    // Shadow: black, 15 pixels to the right and down.
    EXPECT_EQ(pixelAt(415, 315), 0);
    // The shadow starts at 115 in both directions: columns left of it and rows above it keep the
    // ground colour.
    EXPECT_EQ(pixelAt(115, 315), 0);
    EXPECT_EQ(pixelAt(114, 315), 1);
    EXPECT_EQ(pixelAt(416, 316), 1);
    EXPECT_EQ(pixelAt(415, 114), 1);
    // Body and the frame inset by 2.
    EXPECT_EQ(pixelAt(100, 100), 8);
    EXPECT_EQ(pixelAt(102, 200), 15);
    EXPECT_EQ(pixelAt(398, 298), 15);
    EXPECT_EQ(pixelAt(397, 297), 8);
    if (title.empty()) {
      EXPECT_EQ(pixelAt(110, 107), 8);
      EXPECT_EQ(pixelAt(120, 120), 8);
      EXPECT_EQ(pixelAt(250, 140), 8);
    } else {
      // Six characters of 8 pixels; the tab's right edge moves with the title, here to 100 + 48 +
      // 35 = 183.
      const int w = 48;
      EXPECT_EQ(pixelAt(110, 107), 0);
      EXPECT_EQ(pixelAt(100 + w + 35, 135), 0);
      EXPECT_EQ(pixelAt(100 + w + 36, 135), 8);
      EXPECT_EQ(pixelAt(120, 110), 8);            // sunken: dark top
      EXPECT_EQ(pixelAt(113, 120), 8);            // and left,
      EXPECT_EQ(pixelAt(120, 132), 15);           // light bottom
      EXPECT_EQ(pixelAt(100 + w + 32, 120), 15);  // and right
      EXPECT_EQ(pixelAt(116, 114), 7);
      EXPECT_EQ(textAt(122, 118, 6), "Konten");
      EXPECT_EQ(pixelAt(102, 140), 15);  // the separator line
      EXPECT_EQ(pixelAt(250, 140), 15);
      EXPECT_EQ(pixelAt(398, 140), 15);
      // The line runs from frame to frame, 102 to 398, and must not reach into the border outside.
      EXPECT_EQ(pixelAt(101, 140), 8);
    }
  }
}

TEST(DrawLabel, BarCoversTheTextWithItsMargins) {
  HeadlessRun run;
  safeWipeScreen(1);
  drawLabel(100, 100, 15, 4, "Saldo");
  // The five cells cover x 100 to 139. The bar adds one pixel on the left and above, and four on
  // the right.
  for (auto [x, y] : {std::pair{99, 99}, {143, 99}, {99, 107}, {143, 107}}) EXPECT_EQ(pixelAt(x, y), 4);
  for (auto [x, y] : {std::pair{98, 100}, {144, 100}, {100, 98}, {100, 108}}) EXPECT_EQ(pixelAt(x, y), 1);
  EXPECT_EQ(textAt(100, 100, 5), "Saldo");
  EXPECT_TRUE(run.backend.pointerVisible);
}

TEST(DrawLabel, AShorterLabelLeavesTheOldTail) {
  HeadlessRun run;
  drawLabel(100, 100, 15, 4, "Kontostand");
  drawLabel(100, 100, 15, 4, "Saldo");
  EXPECT_EQ(textAt(100, 100, 5), "Saldo");
  // The second bar ends at x 143, in the middle of the sixth cell, so the first old character
  // still whole is the seventh, at 100 + 6 * 8 = 148.
  EXPECT_EQ(textAt(148, 100, 4), "tand");
}

TEST(SafeWipeScreen, EveryPixelInItsColour) {
  HeadlessRun run;
  drawShadowWindow(100, 100, 400, 300, 15, 8, 7, "Konten");
  // Hidden beforehand, so that the last check proves the wipe itself shows the pointer again.
  setMouseCursor(false);
  safeWipeScreen(9);
  const std::vector<uint8_t> screen = screenCopy();
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 9), ScreenWidth * ScreenHeight);
  EXPECT_EQ(currentColor(), 9);
  EXPECT_TRUE(run.backend.pointerVisible);
}
