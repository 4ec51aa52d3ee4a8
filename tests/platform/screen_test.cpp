/*
 * Checks the palette, its fades, timed waits and screen refresh. Each test first sets up a
 * HeadlessRun, then calls the screen functions and reads the result back from the palette, the
 * pixels or the frames its backend recorded. Durations are differences of the backend's clock, so
 * they are compared in its units.
 */
#include <gtest/gtest.h>

#include "platform/graphics.hpp"
#include "platform/screen.hpp"
#include "support/headless.hpp"

TEST(Screen, EgaColoursAtStart) {
  HeadlessRun run;
  const ColourTable& table = currentPalette();
  // Each row is a colour number, then red, green and blue: colour 6 is checked at table entries 18
  // to 20.
  const uint8_t expected[][4] = {{0, 0, 0, 0}, {1, 0, 0, 42}, {6, 42, 21, 0}, {7, 42, 42, 42}, {8, 21, 21, 21},
                                 {14, 63, 63, 21}, {15, 63, 63, 63}};
  for (const auto& e : expected)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(table[e[0] * 3 + c], e[c + 1]) << int(e[0]);
  // Sixteen colours of three components fill entries 0 to 47.
  for (size_t i = 48; i < table.size(); ++i) ASSERT_EQ(table[i], 0);
}

TEST(Screen, FadeTakesSixtyFourStepsAndEndsOnTheTarget) {
  HeadlessRun run;
  ColourTable normal{};
  getPalette(normal);
  ColourTable target = normal;
  target[0] = 63;   // black's red climbs all the way
  target[45] = 0;   // white's red falls all the way
  presentScreen();
  const uint32_t start = run.backend.now;
  // Dropping earlier frames makes the count below that of the fade's steps alone.
  run.backend.frames.clear();
  fadePalette(target);
  EXPECT_EQ(currentPalette(), target);
  ASSERT_EQ(run.backend.frames.size(), 64u);
  // One unit a step: 63 units take 63 of the 64 steps.
  EXPECT_EQ(run.backend.frames[61].colours[0], 62);
  EXPECT_EQ(run.backend.frames[62].colours[0], 63);
  // Frame 61 is step 62, so white's red stands at 63 - 62 = 1.
  EXPECT_EQ(run.backend.frames[61].colours[45], 1);
  EXPECT_EQ(run.backend.frames[62].colours[45], 0);
  EXPECT_EQ(run.backend.frames[63].colours, target);
  const uint32_t took = run.backend.now - start;
  // 64 steps of 20 give at least 1280; up to 17 more a step allows 2368.
  EXPECT_GE(took, 64u * 20);
  EXPECT_LE(took, 64u * 20 + 64u * 17);
}

TEST(Screen, FadeToTheLoadedTableChangesNothingButTakesAsLong) {
  HeadlessRun run;
  const ColourTable before = currentPalette();
  const uint32_t start = run.backend.now;
  fadePalette(before);
  EXPECT_EQ(currentPalette(), before);
  EXPECT_GE(run.backend.now - start, 64u * 20);
}

TEST(Screen, BiosWait) {
  HeadlessRun run;
  const uint32_t start = run.backend.now;
  biosWait(0);
  EXPECT_EQ(run.backend.now, start);
  biosWait(2500);
  EXPECT_EQ(run.backend.now, start + 2500);
}

TEST(Screen, RefreshOffShowsTheFinishedDrawingWhenSwitchedOn) {
  HeadlessRun run;
  setScreenRefresh(false);
  wipeScreen(4);
  presentScreen();
  ASSERT_FALSE(run.backend.frames.empty());
  EXPECT_FALSE(run.backend.frames.back().refreshOn);
  EXPECT_FALSE(run.backend.shown);
  setScreenRefresh(true);
  // No presentScreen call comes before this: switching on must show the picture itself.
  EXPECT_TRUE(run.backend.frames.back().refreshOn);
  EXPECT_TRUE(run.backend.shown);
}

TEST(Screen, WipeCoversEveryPixel) {
  HeadlessRun run;
  wipeScreen(1);
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) ASSERT_EQ(getPixel(x, y), 1) << x << "," << y;
}
