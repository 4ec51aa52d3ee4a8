#include <gtest/gtest.h>

#include <csignal>

#include <string>
#include <utility>
#include <vector>

#include "platform/input.hpp"
#include "support/headless.hpp"

namespace {

// The keys readKey answers, one after the other, until the script runs out.
std::vector<int> keysRead() {
  std::vector<int> keys;
  try {
    for (;;) keys.push_back(readKey());
  } catch (const ScriptEnded&) {
  }
  return keys;
}

}  // namespace

TEST(ReadKey, EmptiesTheBufferUpToAnExtendedKey) {
  struct Case {
    const char* name;
    Script script;
    std::vector<int> keys;
  } cases[] = {
      {"keys one by one", Script().type("ab"), {'a', 'b'}},
      {"a burst: the first only", Script().at(100).key('a').at(100).key('b').at(100).key('c'), {'a'}},
      {"the burst stops at an extended key",
       Script().at(100).key('a').at(100).key('b').at(100).extended(72).at(100).key('c'), {'a', 72}},
      {"extended keys answer their scan code", Script().extended(72).extended(59).extended(83), {72, 59, 83}},
      {"Up is H", Script().extended(72).key('H'), {72, 72}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script);
    EXPECT_EQ(keysRead(), c.keys);
  }
}

TEST(ReadKey, TellsAnExtendedKeyFromATypedOne) {
  // readKeyCode takes every key typed ahead, one at a time.
  HeadlessRun run(Script().key('S').extended(83).at(1000).key('a').at(1000).key('b').at(1000).extended(72));
  std::vector<std::pair<int, bool>> keys;
  try {
    for (;;) {
      bool extended = false;
      const int code = readKeyCode(extended);
      keys.emplace_back(code, extended);
    }
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{
                      {'S', false}, {'S', true}, {'a', false}, {'b', false}, {'H', true}}));
  // readKey's emptying stops at an extended key's 0: its scan code still counts as extended.
  HeadlessRun burst(Script().at(0).key('a').at(0).extended(72));
  EXPECT_EQ(readKey(), 'a');
  bool extended = false;
  EXPECT_EQ(readKeyCode(extended), 'H');
  EXPECT_TRUE(extended);
}

TEST(ReadKey, WaitsOnTheVirtualClock) {
  HeadlessRun run(Script().at(5000).key('x'));
  EXPECT_EQ(readKey(), 'x');
  EXPECT_EQ(run.backend.now, 5000u);
}

TEST(Mouse, AShortClickIsSeenOnce) {
  HeadlessRun run(Script().at(100).buttons(1, 10, 20).buttons(0, 10, 20).at(200).move(30, 40));
  int buttons = 0;
  while ((buttons = getMouseButtons()) == 0) {
  }
  EXPECT_EQ(buttons, 1);
  int x = 0, y = 0;
  getMousePosition(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(getMouseButtons(), 0);
}

TEST(Mouse, FocusLossReleasesTheButtons) {
  Script script;
  script.at(100).buttons(2, 5, 5);
  script.events.push_back({200, InputEvent{EventType::FocusLost}});
  HeadlessRun run(script);
  while (getMouseButtons() != 2) {
  }
  EXPECT_EQ(getMouseButtons(), 2);  // held
  while (run.backend.now < 200) getMouseButtons();
  EXPECT_EQ(getMouseButtons(), 0);
}

TEST(Mouse, InRectEdgesAndSwappedCorners) {
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{300, 120, true}, {424, 150, true}, {362, 135, true}, {299, 135, false}, {425, 135, false},
               {362, 119, false}, {362, 151, false}};
  for (const Case& c : cases) {
    HeadlessRun run(Script().at(0).move(c.x, c.y));
    pollInput();
    EXPECT_EQ(mouseInRect(300, 120, 424, 150), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(mouseInRect(424, 150, 300, 120), c.inside) << c.x << "," << c.y;
  }
}

TEST(Mouse, PointerClampedToTheScreen) {
  HeadlessRun run(Script().at(0).move(700, -5));
  pollInput();
  int x = 0, y = 0;
  getMousePosition(x, y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 0);
}

TEST(Mouse, CursorCallsDoNotCount) {
  HeadlessRun run;
  setMouseCursor(false);
  setMouseCursor(false);
  setMouseCursor(true);
  EXPECT_TRUE(run.backend.pointerVisible);
  setMouseCursor(true);
  setMouseCursor(false);
  EXPECT_FALSE(run.backend.pointerVisible);
}

TEST(Mouse, WithoutAMouseNothingIsReported) {
  HeadlessRun run(Script().at(0).buttons(1, 50, 60), /*mouse=*/false);
  EXPECT_FALSE(mousePresent);
  pollInput();
  EXPECT_EQ(getMouseButtons(), 0);
  int x = -1, y = -1;
  getMousePosition(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  setMouseCursor(true);
  EXPECT_FALSE(run.backend.pointerVisible);
}

TEST(Input, BreakSoundsOneToneAndQuitIsThrownAtAPoll) {
  HeadlessRun run(Script().at(1000).breakKey().at(2000).key('k').at(9000).closeWindow());
  EXPECT_EQ(readKey(), 'k');
  EXPECT_THROW(
      for (;;) readKey(), QuitRequested);
  ASSERT_EQ(run.backend.tones.size(), 2u);
  EXPECT_EQ(run.backend.tones[0].hz, 1000);
  EXPECT_EQ(run.backend.tones[0].at, 1000u);
  EXPECT_EQ(run.backend.tones[1].hz, 0);
  EXPECT_EQ(run.backend.tones[1].at, 3500u);
}

// A field polls before it reads each key: keys already in the buffer must not wait.
TEST(Input, KeysTypedAheadAreReadWithoutWaiting) {
  HeadlessRun run(Script().at(0).key('a').at(0).key('b').at(0).key('c').at(5000).key('d'));
  std::string read;
  bool extended = false;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(keyPressed());
    read += static_cast<char>(readKeyCode(extended));
  }
  EXPECT_EQ(read, "abc");
  EXPECT_EQ(run.backend.now, 0u);
}

// Keys that the waiting screen does not read (it waits for the mouse) never make it spin.
TEST(Input, KeysNobodyReadsDoNotMakeThePollsSpin) {
  HeadlessRun run(Script().at(0).type("abc").at(10000).buttons(1, 5, 5));
  int polls = 0;
  while (getMouseButtons() == 0 && polls < 100000) ++polls;
  EXPECT_LT(polls, 150);
}

TEST(Input, IdlePollsWaitInsteadOfSpinning) {
  HeadlessRun run(Script().at(10000).key('z'));
  int polls = 0;
  while (!keyPressed()) ++polls;
  // Waiting 10 s takes about 100 polls of 100 ms, not millions.
  EXPECT_LT(polls, 150);
  EXPECT_GT(polls, 50);
  // Each wait asks for the next event alone, with no timeout of its own (the window sleeps
  // until then; this backend steps its clock by 100 ms a wait as ever).
  EXPECT_EQ(run.backend.timedWaits, 0);
}

TEST(Input, SignalsBreakAndEndTheRun) {
  HeadlessRun run(Script().at(5000).key('x'));
  installSignalHandlers();
  std::raise(SIGINT);
  EXPECT_EQ(readKey(), 'x');
  ASSERT_EQ(run.backend.tones.size(), 2u);
  EXPECT_EQ(run.backend.tones[0].hz, 1000);
  EXPECT_EQ(run.backend.tones[1].at - run.backend.tones[0].at, 2500u);
  std::raise(SIGHUP);
  EXPECT_THROW(pollInput(), QuitRequested);
  resetInput();
  std::raise(SIGTERM);
  EXPECT_THROW(pollInput(), QuitRequested);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
}

TEST(Mouse, WheelNotchesAddUpUntilTakenAndStartNewWithAWait) {
  HeadlessRun run(Script().at(100).wheel(1).at(110).wheel(2).at(120).wheel(-1).at(300).wheel(-2).at(400).wheel(5));
  detectMouse();
  while (run.backend.now < 120) getMouseButtons();
  EXPECT_EQ(takeWheelNotches(), 2);
  EXPECT_EQ(takeWheelNotches(), 0);
  while (run.backend.now < 300) getMouseButtons();
  startWaiting();  // a turn made for the screen before belongs to it
  EXPECT_EQ(takeWheelNotches(), 0);
  while (run.backend.now < 400) getMouseButtons();
  mousePresent = false;
  EXPECT_EQ(takeWheelNotches(), 0);  // without a mouse there is no wheel
}

TEST(PollInput, AKeyTakenInByThePointerReadIsNoReasonToWait) {
  // The field editors read the pointer between polls; a key that arrives there waits in the
  // buffer, and the next poll must hand it on at once, not sleep until the next event.
  HeadlessRun run(Script().at(100).key('a').at(5000).key('b').at(9000).key('c'));
  detectMouse();
  EXPECT_EQ(readKey(), 'a');
  pollInput();
  pollInput();  // idle now
  run.backend.now = 5000;
  int x = 0;
  int y = 0;
  getMousePosition(x, y);  // takes 'b' in
  pollInput();
  EXPECT_EQ(run.backend.now, 5000u);
  EXPECT_TRUE(keyPressed());
  EXPECT_EQ(readKey(), 'b');
}

TEST(PollInput, KeysTypedAheadAreReadWithoutWaitingBetweenMousePolls) {
  // A field editor polls the keys, reads one, draws it and polls the mouse: every key typed
  // ahead is its input at once.
  HeadlessRun run(Script().at(100).key('a').at(100).key('b').at(100).key('c').at(100).key('d').at(9000).key('z'));
  detectMouse();
  while (run.backend.now < 100) getMouseButtons();
  std::string read;
  while (read.size() < 4) {
    if (keyPressed()) {
      bool extended = false;
      read += static_cast<char>(readKeyCode(extended));
      if (read.size() == 4) break;
    }
    getMouseButtons();
  }
  EXPECT_EQ(read, "abcd");
  EXPECT_EQ(run.backend.now, 100u);
}

// Taking the notches takes in what waits but never waits itself: in a loop that also polls
// keys and buttons, a key one poll took in is read before any poll waits.
TEST(Mouse, TakingWheelNotchesNeverWaits) {
  HeadlessRun run(Script().at(100).wheel(1).at(5000).key('x'));
  detectMouse();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(takeWheelNotches(), 0);
  EXPECT_EQ(run.backend.now, 0u);
  while (run.backend.now < 100) getMouseButtons();
  EXPECT_EQ(takeWheelNotches(), 1);
}

TEST(PollInput, AClickTakenInByTheWheelIsReadWithoutAWait) {
  // A list polls keys, buttons and the wheel in turn; a click the wheel's look took in is
  // the buttons' answer at once.
  HeadlessRun run(Script().at(100).click(50, 50).at(9000).key('z'));
  detectMouse();
  while (run.backend.now < 100) {
    keyPressed();
    takeWheelNotches();
  }
  int x = 0;
  int y = 0;
  getMousePosition(x, y);
  EXPECT_FALSE(keyPressed());
  EXPECT_EQ(getMouseButtons(), 1);
  EXPECT_EQ(run.backend.now, 100u);
}

TEST(PollInput, InputAScreenIgnoresLetsItSleep) {
  // A key the mouse screen never reads: a few polls hand it on, then the waits come back,
  // timed at first and then until the next event.
  HeadlessRun run(Script().at(100).key('a').at(100000).key('z'));
  detectMouse();
  while (run.backend.now < 100) getMouseButtons();
  for (int i = 0; i < 40; ++i) getMouseButtons();
  EXPECT_GT(run.backend.now, 3000u);
  EXPECT_TRUE(keyPressed());
}
