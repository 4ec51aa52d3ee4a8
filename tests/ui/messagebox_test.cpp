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

constexpr int keepsWaiting = -99;
constexpr int left = 75, right = 77;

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

// A question with the yes-button first, as the deletions ask.
int answerYesFirst() {
  try {
    return messageBox(200, 160, 15, 8, 7, "Programm beenden", "JA", "NEIN", true, false);
  } catch (const ScriptEnded&) {
    return keepsWaiting;
  }
}

}  // namespace

TEST(MessageBox, OneButton) {
  struct Case {
    const char* name;
    bool mouse;
    Script script;  // the deciding event comes at 1000 ms
    int result;
    bool pressed;  // the chosen button plays its 100 ms animation
  } cases[] = {
      {"key Enter", false, Script().at(1000).key(13), 1, true},
      {"key Escape", false, Script().at(1000).key(27), 1, false},
      {"hot letter lower case", false, Script().at(500).key('x').at(1000).key('o'), 1, true},
      {"other keys wait", false, Script().type("x1 ").extended(72), keepsWaiting, false},
      {"click", true, Script().at(1000).click(300, 220), 1, true},
      {"click on the edge", true, Script().at(1000).click(330, 240), 1, true},
      {"right button ignored", true, Script().at(1000).click(300, 220, 2), keepsWaiting, false},
      {"click beside", true, Script().at(1000).click(331, 220), keepsWaiting, false},
      {"mouse Escape", true, Script().at(1000).key(27), 1, true},
      {"mouse Enter", true, Script().at(500).key('o').at(1000).key(13), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script, c.mouse);
    EXPECT_EQ(answer(false), c.result);
    if (c.result != keepsWaiting) {
      EXPECT_EQ(run.backend.now, c.pressed ? 1100u : 1000u);
    }
  }
}

// The keys answer a question alike with a mouse and without: J the yes-button and N the
// no-button in either order, Escape the no-button, Enter the highlighted one.
TEST(MessageBox, TwoButtonsByKeys) {
  struct Case {
    const char* name;
    Script script;  // the deciding key comes at 1000 ms
    int noFirst;    // the answer of "Nein" | "Ja"
    int yesFirst;   // the answer of "JA" | "NEIN"
  } cases[] = {
      {"j", Script().at(1000).key('j'), 2, 1},
      {"J", Script().at(1000).key('J'), 2, 1},
      {"n", Script().at(1000).key('n'), 1, 2},
      {"N", Script().at(1000).key('N'), 1, 2},
      {"Escape is the no-button", Script().at(1000).key(27), 1, 2},
      {"Enter is the first button", Script().at(1000).key(13), 1, 1},
      {"Right, Enter", Script().extended(right).at(1000).key(13), 2, 2},
      {"Tab, Enter", Script().key(9).at(1000).key(13), 2, 2},
      {"Tab, Tab, Enter", Script().key(9).key(9).at(1000).key(13), 1, 1},
      {"Right, Left, Enter", Script().extended(right).extended(left).at(1000).key(13), 1, 1},
      {"Right twice stays on the second", Script().extended(right).extended(right).at(1000).key(13), 2, 2},
      {"Right, then Escape is still the no-button", Script().extended(right).at(1000).key(27), 1, 2},
      {"other keys wait", Script().type("xK M1 ").extended(72).extended(80), keepsWaiting, keepsWaiting},
  };
  for (bool mouse : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mouse ? ", with a mouse" : ", without"));
      {
        HeadlessRun run(c.script, mouse);
        EXPECT_EQ(answer(true), c.noFirst);
        if (c.noFirst != keepsWaiting) {
          EXPECT_EQ(run.backend.now, 1100u);  // the answer's button pressed
        }
      }
      HeadlessRun run(c.script, mouse);
      EXPECT_EQ(answerYesFirst(), c.yesFirst);
    }
  }
}

TEST(MessageBox, TwoButtonsByTheMouse) {
  struct Case {
    const char* name;
    Script script;  // the deciding event comes at 1000 ms
    int result;
    bool pressed;
  } cases[] = {
      {"click button 1", Script().at(1000).click(230, 230), 1, true},
      {"click button 2", Script().at(1000).click(340, 215), 2, true},
      {"Escape over button 2 is still Nein", Script().move(340, 215).at(1000).key(27), 1, true},
      {"right button", Script().at(1000).click(340, 215, 2), 0, false},
      {"click beside then on 2", Script().at(500).click(290, 225).click(200, 160).at(1000).click(312, 210), 2, true},
      {"click beside", Script().at(1000).click(290, 225), keepsWaiting, false},
      {"Right, then a click on button 1", Script().extended(right).at(1000).click(230, 230), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script, true);
    EXPECT_EQ(answer(true), c.result);
    if (c.result != keepsWaiting) {
      EXPECT_EQ(run.backend.now, c.pressed ? 1100u : 1000u);
    }
  }
}

// The dotted frame of the highlight stands round the caption of the button Enter answers, in
// black on the button's face, and moves with the key.
TEST(MessageBox, TheHighlightIsSeen) {
  // (222, 210) "Nein": its frame from (228, 219) to (268, 233); (312, 210) "Ja": (318, 219) to (342, 233).
  struct Frame {
    int x1, x2;
  };
  const Frame nein{228, 268};
  const Frame ja{318, 342};
  auto framed = [](const Frame& f) {
    for (int x = f.x1; x <= f.x2; ++x) {
      const int dot = (x - f.x1) % 2 == 0 ? 0 : 7;  // every other pixel
      if (pixelAt(x, 219) != dot || pixelAt(x, 233) != dot) return false;
    }
    for (int y = 219; y <= 233; y += 2)
      if (pixelAt(f.x1, y) != 0 || pixelAt(f.x2, y) != 0) return false;
    return true;
  };
  for (bool mouse : {true, false}) {
    SCOPED_TRACE(mouse);
    {
      HeadlessRun run(Script(), mouse);
      safeWipeScreen(1);
      EXPECT_EQ(answer(true), keepsWaiting);
      EXPECT_TRUE(framed(nein));
      EXPECT_FALSE(framed(ja));
      EXPECT_EQ(textAt(232, 222, 4), "Nein");
      if (mouse) saveScreenPng(TALVERO_TEST_OUTPUT "/messagebox-highlight-first.png", currentPalette().data(), 2);
    }
    HeadlessRun run(Script().extended(right), mouse);
    safeWipeScreen(1);
    EXPECT_EQ(answer(true), keepsWaiting);
    EXPECT_FALSE(framed(nein));
    EXPECT_TRUE(framed(ja));
    EXPECT_EQ(textAt(322, 222, 2), "Ja");
    for (int x = 228; x <= 268; ++x) EXPECT_EQ(pixelAt(x, 219), 7) << x;  // Nein's frame taken off
    if (mouse) saveScreenPng(TALVERO_TEST_OUTPUT "/messagebox-highlight-second.png", currentPalette().data(), 2);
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
