#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/sdlbackend.hpp"
#include "platform/wakeup.hpp"

namespace {

// The window backend on SDL's dummy video driver, fed with the events SDL's X11 driver sends
// for a key: its key event, then the text it types, if any.
class SdlKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(window.start(error)) << error;
  }
  void TearDown() override {
    window.stop();
    unsetenv("SDL_VIDEODRIVER");
  }

  static void press(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, const char* text = nullptr) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
    if (text) {
      SDL_Event typed{};
      typed.type = SDL_TEXTINPUT;
      SDL_strlcpy(typed.text.text, text, sizeof(typed.text.text));
      SDL_PushEvent(&typed);
    }
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
  }

  // The keys as {code, scan code}.
  std::vector<std::pair<int, int>> keys() {
    std::vector<std::pair<int, int>> keys;
    InputEvent event;
    while (window.pollEvent(event))
      if (event.type == EventType::Key) keys.emplace_back(event.key, event.scan);
    return keys;
  }

  SdlBackend window;
};

using Keys = std::vector<std::pair<int, int>>;

TEST_F(SdlKeys, KeypadTypesWhatTheLayoutGivesButTheDecimalKeyAComma) {
  press(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, "1");
  press(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, ",");  // a German keypad
  press(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, ".");  // a US keypad
  press(SDL_SCANCODE_KP_PERIOD, SDLK_KP_DECIMAL, KMOD_NUM, ".");
  press(SDL_SCANCODE_KP_DECIMAL, SDLK_KP_DECIMAL, KMOD_NUM, ".");
  press(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, "+");
  press(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NONE, "-");
  press(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE);
  // The main block's "." stays a point, also right after the keypad's decimal key.
  press(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, ".");
  press(SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_NONE, ".");
  EXPECT_EQ(keys(), (Keys{{'1', 0}, {',', 0}, {',', 0}, {',', 0}, {',', 0}, {'+', 0}, {'-', 0}, {13, 0},
                          {',', 0}, {'.', 0}}));
}

TEST_F(SdlKeys, KeypadThatTypesNothingIsTheCursorBlock) {
  press(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE);
  press(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NONE);
  // SDL's Num Lock flag stays on when the lock goes off without a key press (numlockx);
  // the missing text tells.
  press(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM);
  press(SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM);
  // And the flag can be off while the keypad types.
  press(SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NONE, "9");
  EXPECT_EQ(keys(), (Keys{{0, 72}, {0, 79}, {0, 83}, {0, 82}, {'9', 0}}));
}

}  // namespace

namespace {

// With nothing due the wait ends on an event alone: a signal of the program's handlers ends it
// (through their pipe), and it never ends on its own before (once it did every 100 ms).
class SdlIdleWait : public SdlKeys {
 protected:
  void TearDown() override {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    resetInput();
    SdlKeys::TearDown();
  }
};

TEST_F(SdlIdleWait, EndsOnBreakOrTerminationSignalOnly) {
  installSignalHandlers();
  for (const int sig : {SIGINT, SIGTERM}) {
    std::atomic<bool> sent{false};
    const auto begun = std::chrono::steady_clock::now();
    std::thread sender([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      sent = true;
      kill(getpid(), sig);
    });
    window.waitEvent(WaitUntilEvent, "test");
    const auto waited = std::chrono::steady_clock::now() - begun;
    sender.join();
    EXPECT_TRUE(sent) << "signal " << sig << ": the wait ended on its own";
    EXPECT_GE(waited, std::chrono::milliseconds(400)) << "signal " << sig;
    EXPECT_LT(waited, std::chrono::seconds(20)) << "signal " << sig;
    InputEvent event;
    while (window.pollEvent(event)) {
    }
  }
}

TEST(SdlMidnight, IdleWaitLastsUntilJustPastTheLocalMidnight) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  setenv("TZ", "CET-1", 1);
  tzset();
  // 2026-12-23 22:59:59.5 UTC is half a second before midnight in CET; 21:00 UTC two hours.
  EXPECT_EQ(msUntilMidnight(1798066799, 500000000), 550);
  EXPECT_EQ(msUntilMidnight(1798059600, 0), 2 * 3600 * 1000 + 50);
  // Just past midnight, a whole day.
  EXPECT_EQ(msUntilMidnight(1798066800, 0), 24 * 3600 * 1000 + 50);
  if (saved) setenv("TZ", before.c_str(), 1); else unsetenv("TZ");
  tzset();
}

}  // namespace
