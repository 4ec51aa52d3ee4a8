/*
 * Drives messageBox with scripted keys, clicks and pointer moves on a simulated clock, then checks
 * the returned number, the elapsed time and the pixels left behind. A HeadlessRun is set up before
 * anything is drawn or asked, and its backend holds the script, the clock, the pointer state and
 * the frame log that the checks read. When the events run out, ScriptEnded leaves the waiting box,
 * which is how a test proves that nothing answered it.
 */
#include "ui/messagebox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "ui/draw.hpp"

namespace {

// Must differ from the real answers, which are 0, 1 and 2 in these tests.
constexpr int keepsWaiting = -99;

// The quit question at (200, 160): "Nein" spans (222, 210)-(274, 240), "Ja" (312, 210)-(348, 240).
// The notice at (200, 160): "OK" spans (294, 210)-(330, 240). keepsWaiting when the box was
// still waiting as the script ran out.
int answer(bool twoButtons) {
  try {
    if (twoButtons) return messageBox(200, 160, 15, 8, 7, "Programm beenden", "Nein", "Ja", true, false);
    return messageBox(200, 160, 15, 8, 7, "Keine Konten vorhanden !", "OK", "", true, false);
  } catch (const ScriptEnded&) {
    return keepsWaiting;
  }
}

}  // namespace

// Button edges count as hits: a click at (330, 240) answers the notice, while x = 331 keeps it
// waiting. The mouse flag changes what keys do. With two buttons and no mouse, Escape gives 0 and
// Enter is ignored; with the mouse, Enter gives 1 and Escape gives 2, unless the pointer rests on
// button 1.
TEST(MessageBox, Answers) {
  struct Case {
    const char* name;
    bool twoButtons;
    bool mouse;
    Script script;  // the deciding event comes at 1000 ms
    int result;
    bool pressed;  // the chosen button plays its 100 ms animation
  } cases[] = {
      {"one, key Enter", false, false, Script().at(1000).key(13), 1, true},
      {"one, key Escape", false, false, Script().at(1000).key(27), 1, false},
      {"one, hot letter lower case", false, false, Script().at(500).key('x').at(1000).key('o'), 1, true},
      {"one, other keys wait", false, false, Script().type("x1 ").extended(72), keepsWaiting, false},
      {"one, click", false, true, Script().at(1000).click(300, 220), 1, true},
      {"one, click on the edge", false, true, Script().at(1000).click(330, 240), 1, true},
      {"one, right button ignored", false, true, Script().at(1000).click(300, 220, 2), keepsWaiting, false},
      {"one, click beside", false, true, Script().at(1000).click(331, 220), keepsWaiting, false},
      {"one, mouse Escape", false, true, Script().at(1000).key(27), 1, true},
      {"one, mouse Enter", false, true, Script().at(500).key('o').at(1000).key(13), 1, true},
      {"two, key hot letter 1", true, false, Script().at(1000).key('n'), 1, true},
      {"two, key hot letter 2", true, false, Script().at(1000).key('J'), 2, true},
      {"two, key Escape", true, false, Script().at(1000).key(27), 0, false},
      {"two, key Enter ignored", true, false, Script().key(13).type("x"), keepsWaiting, false},
      {"two, click button 1", true, true, Script().at(1000).click(230, 230), 1, true},
      {"two, click button 2", true, true, Script().at(1000).click(340, 215), 2, true},
      {"two, mouse Enter", true, true, Script().at(1000).key(13), 1, true},
      {"two, mouse Escape", true, true, Script().at(1000).key(27), 2, true},
      {"two, Escape over button 1", true, true, Script().move(230, 230).at(1000).key(27), 1, true},
      {"two, right button", true, true, Script().at(1000).click(340, 215, 2), 0, false},
      {"two, hot letters ignored", true, true, Script().type("nJ"), keepsWaiting, false},
      {"two, click beside then on 2", true, true,
       Script().at(500).click(290, 225).click(200, 160).at(1000).click(312, 210), 2, true},
      {"two, click beside", true, true, Script().at(1000).click(290, 225), keepsWaiting, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script, c.mouse);
    EXPECT_EQ(answer(c.twoButtons), c.result);
    if (c.result != keepsWaiting) {
      // A pressed button adds its animation to the deciding event, 1000 + 100 = 1100, while an
      // answer without one returns at 1000. Cases that keep waiting have no deciding moment, so
      // their clock is not checked.
      EXPECT_EQ(run.backend.now, c.pressed ? 1100u : 1000u);
    }
  }
}

// A person's click lasts longer than the press animation: the press that answered one box
// must not answer the next one opened under the pointer, while a new click does.
TEST(MessageBox, AClickBelongsToTheBoxItWasMadeOn) {
  // The hand moves a little while the button is held.
  HeadlessRun run(Script().at(1000).move(340, 215).buttons(1, 340, 215).at(1120).move(341, 216)
                      .at(1150).buttons(0, 341, 216));
  // The press at 1000 answers after the animation, at 1100, with the button still held until 1150.
  EXPECT_EQ(answer(true), 2);
  // This box opens during that hold and gets the move at 1120 and the release at 1150; neither may
  // count as a click on "Ja".
  EXPECT_EQ(answer(true), keepsWaiting);
  // Appended only now, because the second box had to run out of events first. The fresh press at
  // 2000 answers at 2100, although the release comes at 2020, before the animation ends.
  run.backend.script.push_back({2000, {EventType::MouseButton, 0, 0, 340, 215, 1}});
  run.backend.script.push_back({2020, {EventType::MouseButton, 0, 0, 340, 215, 0}});
  EXPECT_EQ(answer(true), 2);
  EXPECT_EQ(run.backend.now, 2100u);
}

TEST(MessageBox, LayoutOnABlueScreen) {
  {
    HeadlessRun run(Script(), false);
    safeWipeScreen(1);
    // With an empty script the exception leaves the box while it is still drawn, so its pixels can
    // be read below even though save is true.
    EXPECT_THROW(messageBox(200, 160, 15, 8, 7, "Programm beenden", "Nein", "Ja", true, false), ScriptEnded);
    EXPECT_EQ(textAt(222, 178, 16), "Programm beenden");
    EXPECT_EQ(textAt(232, 222, 4), "Nein");
    EXPECT_EQ(textAt(322, 222, 2), "Ja");
    // The prompt has 16 characters of 8 pixels, hence the 128; the other offsets are fixed
    // margins.
    EXPECT_EQ(pixelAt(200 + 128 + 45, 260), 8);  // body's right bottom corner
    EXPECT_EQ(pixelAt(200 + 128 + 60, 275), 0);  // the shadow's
    EXPECT_EQ(pixelAt(200 + 128 + 61, 275), 1);
    saveScreenPng(TALVERO_TEST_OUTPUT "/messagebox.png", currentPalette().data(), 2);
  }
  // One button: half the prompt width less the number of characters.
  HeadlessRun oneButton(Script(), false);
  EXPECT_THROW(messageBox(100, 100, 15, 8, 7, "Keine Konten vorhanden !", "OK", "", true, false),
               ScriptEnded);
  // The prompt's 24 characters are 192 pixels wide, so half is 96; "OK" takes off 2, which puts
  // the button's left edge at 194. The pixel before it still has the body colour 8.
  EXPECT_EQ(pixelAt(100 + 96 - 2, 150), 0);
  EXPECT_EQ(pixelAt(100 + 96 - 3, 150), 8);
  EXPECT_EQ(textAt(100 + 96 - 2 + 10, 162, 2), "OK");
}

TEST(MessageBox, RestoresTheAreaUnderIt) {
  for (bool save : {true, false}) {
    SCOPED_TRACE(save);
    HeadlessRun run(Script().at(1000).key(13), false);
    // Neighbouring pixels differ in this pattern, so an area restored one pixel off would show up
    // in the comparison.
    for (int y = 0; y < ScreenHeight; ++y)
      for (int x = 0; x < ScreenWidth; ++x) putPixel(x, y, (x * 7 + y * 3) % 16);
    const std::vector<uint8_t> before = screenCopy();
    EXPECT_EQ(messageBox(200, 160, 15, 8, 7, "Keine Konten vorhanden !", "OK", "", save, false), 1);
    // Works both ways: without save the screen must have changed, and the prompt must still be
    // readable on it.
    EXPECT_EQ(screenCopy() == before, save);
    EXPECT_EQ(textAt(222, 178, 24) == "Keine Konten vorhanden !", !save);
  }
}

TEST(MessageBox, PointerShownAtTheEnd) {
  for (bool save : {true, false}) {
    HeadlessRun run(Script().at(1000).click(230, 230));
    EXPECT_EQ(messageBox(200, 160, 15, 8, 7, "Programm beenden", "Nein", "Ja", save, false), 1);
    EXPECT_TRUE(run.backend.pointerVisible) << save;
  }
}

TEST(MessageBox, RevealSwitchesOnAndFadesIn) {
  for (bool reveal : {true, false}) {
    SCOPED_TRACE(reveal);
    // Escape on a keyboard-only notice plays no button animation, so the time measured below is
    // the fade alone.
    HeadlessRun run(Script().at(0).key(27), false);
    // The colours have to be fetched before black replaces them, since the end of the fade is
    // compared with normalPalette.
    getPalette(normalPalette);
    setPalette(blackPalette);
    setScreenRefresh(false);
    const uint32_t start = run.backend.now;
    EXPECT_EQ(messageBox(200, 160, 15, 8, 7, "Keine Konten vorhanden !", "OK", "", true, reveal), 1);
    EXPECT_EQ(screenRefreshOn(), reveal);
    EXPECT_EQ(currentPalette(), reveal ? normalPalette : blackPalette);
    // 64 * 21 = 1344 ms with reveal; without it the box must take no time and leave both the
    // palette and the refresh state alone.
    EXPECT_EQ(run.backend.now - start, reveal ? 64u * 21u : 0u);
    if (reveal) {
      const auto firstShown = std::find_if(run.backend.frames.begin(), run.backend.frames.end(),
                                           [](const FrameLogEntry& frame) { return frame.refreshOn; });
      // Has to stop the test here, as the next line dereferences the iterator.
      ASSERT_NE(firstShown, run.backend.frames.end());
      EXPECT_EQ(firstShown->colours, blackPalette);  // the picture comes on black
    }
  }
}
