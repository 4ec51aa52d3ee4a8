// The headless backend for tests and benchmarks: the same framebuffer on a virtual
// millisecond clock, input from a script of timed events, and a log of tones and frames.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.hpp"

struct ScriptedEvent {
  uint32_t at = 0;  // virtual time in ms
  InputEvent event;
};

struct ToneLogEntry {
  uint32_t at = 0;
  int hz = 0;  // 0: silence
};

struct FrameLogEntry {
  uint32_t at = 0;
  bool refreshOn = false;
  std::array<uint8_t, 768> colours{};
};

// Thrown when the program waits for input after the script has run out: the program is then
// gone, as if killed. `waiter` names the screen's function that waited.
struct ScriptEnded {
  std::string waiter;
};

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(CalendarDate clock, bool mouse, std::vector<ScriptedEvent> script);

  bool start(std::string& error) override;
  void stop() override;
  void present(const uint8_t* pixels, const uint8_t* colours, bool refreshOn) override;
  bool pollEvent(InputEvent& event) override;
  void waitEvent(int timeoutMs, const char* waiter) override;
  uint32_t milliseconds() override;
  void sleep(uint32_t ms) override;
  void waitRetrace() override;
  void tone(int hz) override;
  CalendarDate clockDate() override;
  bool hasMouse() override;
  void showPointer(bool visible) override;
  uint32_t randomSeed() override;
  void showMessage(const std::string& text) override;
  void setTitle(const std::string& text) override;

  // Fails start() with this reason, as a missing display would.
  std::string failStart;

  uint32_t now = 0;
  std::deque<ScriptedEvent> script;
  std::vector<ToneLogEntry> tones;
  int timedWaits = 0;  // waits given a timeout, not WaitUntilEvent
  int eventWaits = 0;  // waits until the next event
  std::vector<FrameLogEntry> frames;  // every present
  bool started = false;
  bool shown = false;           // the first present with the refresh on happened
  uint32_t shownAt = 0;
  bool pointerVisible = false;
  std::vector<std::string> messages;  // every showMessage
  std::string title;                  // the last setTitle
  std::function<void()> whileMessageShows;  // run by showMessage, where its window would wait

 private:
  CalendarDate clock;
  bool mouse;
};
