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

// Waits as a screen that reads nothing of the mouse until the clock reaches `ms`, taking in
// every event due on the way.
void waitUntil(HeadlessRun& run, uint32_t ms) {
  while (run.backend.now < ms) waitForUser(0);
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
  const int buttons = nextUserInput().buttons;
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
  EXPECT_EQ(nextUserInput().buttons, 2);
  EXPECT_EQ(getMouseButtons(), 2);  // held
  waitUntil(run, 200);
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

TEST(Input, BreakSoundsOneToneAndQuitIsThrownAtAWait) {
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

// A poll never waits, whatever it finds: a report or a wipe polls between its steps.
TEST(Input, PollsNeverWait) {
  HeadlessRun run(Script().at(10000).key('z'));
  for (int i = 0; i < 1000; ++i) {
    pollInput();
    EXPECT_FALSE(keyPressed());
    getMouseButtons();
  }
  EXPECT_EQ(run.backend.now, 0u);
  EXPECT_EQ(run.backend.eventWaits + run.backend.timedWaits, 0);
}

// A screen's wait sleeps until the next event, however far off, with no timeout of its own;
// with no event left it ends the run, naming the function that waited.
TEST(Input, TheWaitSleepsUntilTheNextEventAndNamesItsScreen) {
  HeadlessRun run(Script().at(10000).key('z'));
  EXPECT_TRUE(nextUserInput().keyed);
  EXPECT_EQ(run.backend.now, 10000u);
  EXPECT_EQ(run.backend.eventWaits, 1);
  EXPECT_EQ(run.backend.timedWaits, 0);
  EXPECT_EQ(readKey(), 'z');
  try {
    nextUserInput();
    ADD_FAILURE() << "waited past the script";
  } catch (const ScriptEnded& ended) {
    EXPECT_EQ(ended.waiter, "TestBody");  // the function of the test that waited
  }
}

// The file layer's commit runs before each sleep on input, and at no poll; a quit request is
// thrown at a wait, with everything committed, never at a poll.
TEST(Input, TheWaitCommitsFirstAndAQuitEndsItThere) {
  static int commits = 0;
  commits = 0;
  HeadlessRun run(Script().at(100).key('a').at(200).closeWindow());
  const InputWaitHook before = setInputWaitHook([] { ++commits; });
  for (int i = 0; i < 10; ++i) pollInput();
  EXPECT_EQ(commits, 0);
  EXPECT_EQ(readKey(), 'a');
  EXPECT_EQ(commits, 2);  // as the wait began, and before it slept
  run.backend.now = 200;
  pollInput();  // takes the close in
  EXPECT_THROW(waitForUser(Clicks), QuitRequested);
  EXPECT_EQ(commits, 3);
  setInputWaitHook(before);
}

// A button held on reads as down at every look a screen makes after a pause (a row held
// open); without a pause the same hold is answered again only 50 ms later, so a screen that
// ignores it does not spin.
TEST(Input, AHeldButtonIsAnsweredAfterAPauseAndNeverInASpin) {
  HeadlessRun run(Script().at(100).buttons(1, 5, 5).at(100000).buttons(0, 5, 5));
  detectMouse();
  EXPECT_EQ(nextUserInput(LeftClick).buttons, 1);
  EXPECT_EQ(run.backend.now, 100u);
  run.backend.sleep(300);
  EXPECT_EQ(nextUserInput(LeftClick).buttons, 1);
  EXPECT_EQ(run.backend.now, 400u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(nextUserInput(LeftClick).buttons, 1);
  EXPECT_EQ(run.backend.now, 400u + 20 * 50);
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
  EXPECT_THROW(waitForUser(0), QuitRequested);
  resetInput();
  std::raise(SIGTERM);
  EXPECT_THROW(waitForUser(0), QuitRequested);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
}

TEST(Mouse, WheelNotchesAddUpUntilTakenAndStartNewWithAWait) {
  HeadlessRun run(Script().at(100).wheel(1).at(110).wheel(2).at(120).wheel(-1).at(300).wheel(-2).at(400).wheel(5));
  detectMouse();
  waitUntil(run, 120);
  EXPECT_EQ(takeWheelNotches(), 2);
  EXPECT_EQ(takeWheelNotches(), 0);
  waitUntil(run, 300);
  startWaiting();  // a turn made for the screen before belongs to it
  EXPECT_EQ(takeWheelNotches(), 0);
  waitUntil(run, 400);
  mousePresent = false;
  EXPECT_EQ(takeWheelNotches(), 0);  // without a mouse there is no wheel
}

TEST(Input, AKeyTakenInByThePointerReadIsNoReasonToWait) {
  // The field editors read the pointer between polls; a key that arrives there waits in the
  // buffer, and the next wait must hand it on at once, not sleep until the next event.
  HeadlessRun run(Script().at(100).key('a').at(5000).key('b').at(9000).key('c'));
  detectMouse();
  EXPECT_EQ(readKey(), 'a');
  run.backend.now = 5000;
  int x = 0;
  int y = 0;
  getMousePosition(x, y);  // takes 'b' in
  waitForUser(Clicks);
  EXPECT_EQ(run.backend.now, 5000u);
  EXPECT_TRUE(keyPressed());
  EXPECT_EQ(readKey(), 'b');
}

TEST(Input, KeysTypedAheadAreReadWithoutWaitingBetweenMousePolls) {
  // A field editor waits for a key or a click, reads one key, draws it and waits again: every
  // key typed ahead is its input at once.
  HeadlessRun run(Script().at(100).key('a').at(100).key('b').at(100).key('c').at(100).key('d').at(9000).key('z'));
  detectMouse();
  std::string read;
  while (read.size() < 4) {
    ASSERT_TRUE(nextUserInput().keyed);
    bool extended = false;
    read += static_cast<char>(readKeyCode(extended));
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
  EXPECT_EQ(nextUserInput(WheelTurn).notches, 1);
  EXPECT_EQ(run.backend.now, 100u);
}

TEST(Input, AClickTakenInByTheWheelIsReadWithoutAWait) {
  // A list waits for keys, buttons and the wheel; a click the wheel's look took in is the
  // buttons' answer at once.
  HeadlessRun run(Script().at(100).click(50, 50).at(9000).key('z'));
  detectMouse();
  run.backend.now = 100;
  takeWheelNotches();
  EXPECT_EQ(nextUserInput(Clicks | WheelTurn).buttons, 1);
  EXPECT_EQ(run.backend.now, 100u);
}
