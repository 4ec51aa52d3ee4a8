// The text console read back from the screen: lines, CP437 glyphs, wrapping, scrolling.

#include "platform/console.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics.hpp"
#include "support/consoleread.hpp"
#include "support/headless.hpp"

namespace {

class Console : public ::testing::Test {
 protected:
  void SetUp() override { clearConsole(); }
  HeadlessRun run;
};

// 80 distinct-looking characters: a full console line.
std::string fullLine() {
  std::string text;
  for (int i = 0; i < 80; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}

}  // namespace

TEST_F(Console, LinesStandOneUnderTheOtherInGreyOnBlackCells) {
  // Colour under the text, which reads as '?' unless every cell is drawn whole.
  setFillColor(4);
  bar(0, 0, 8 * 15 - 1, 2 * 16 - 1);
  markPresented();
  consoleWrite("Konto Girokonto\r\n");
  consoleWrite("\x84\x94\x81\x8E\x99\x9A\xE1 \xAC \xAB \xC4\xC4\xC4\r\n");
  EXPECT_TRUE(framebufferChanged());
  EXPECT_EQ(consoleLine(0), "Konto Girokonto");
  EXPECT_EQ(consoleLine(1), "\x84\x94\x81\x8E\x99\x9A\xE1 \xAC \xAB \xC4\xC4\xC4");
  EXPECT_EQ(consoleLine(2), "");
}

TEST_F(Console, ControlCodesAndWrapping) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;  // the top three rows
  };
  const std::vector<Case> cases = {
      {fullLine() + "abc", {fullLine(), "abc", ""}},
      // A full line ended by CR LF leaves no empty line.
      {fullLine() + "\r\nabc", {fullLine(), "abc", ""}},
      {"abcd\rXY", {"XYcd", "", ""}},
      {"ab\ncd\r\nef", {"ab", "  cd", "ef"}},
      // Other control codes are glyphs of their own.
      {std::string("a\x01\x1B\tb"), {std::string("a\x01\x1B\tb"), "", ""}},
  };
  for (const Case& c : cases) {
    clearConsole();
    consoleWrite(c.text);
    const std::vector<std::string> lines = consoleLines();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), c.lines) << c.text;
  }
}

TEST_F(Console, ScrollsUpWhenFull) {
  for (int i = 1; i <= 35; ++i) consoleWrite("Zeile " + std::to_string(i) + "\r\n");
  std::vector<std::string> expected;
  for (int i = 7; i <= 35; ++i) expected.push_back("Zeile " + std::to_string(i));
  expected.push_back("");
  EXPECT_EQ(consoleLines(), expected);

  // Wrapping in the bottom line scrolls as well.
  consoleWrite(fullLine() + "xyz");
  const std::vector<std::string> lines = consoleLines();
  EXPECT_EQ(lines[27], "Zeile 35");
  EXPECT_EQ(lines[28], fullLine());
  EXPECT_EQ(lines[29], "xyz");
}

TEST_F(Console, ClearConsoleBlanksTheScreenAndHomesTheCursor) {
  consoleWrite("erste\r\nzweite\r\ndritte");
  clearConsole();
  const std::vector<uint8_t> pixels = screenCopy();
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t p) { return p == 0; }));
  consoleWrite("neu");
  EXPECT_EQ(consoleLine(0), "neu");
  EXPECT_EQ(consoleLine(2), "");
}
