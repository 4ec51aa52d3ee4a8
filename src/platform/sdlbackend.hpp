// The desktop backend: SDL2 started and stopped, its events read and waited for, and the
// window's picture (sdlvideo), keys (sdlkeys) and tone (sdlaudio) behind the Backend calls.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "platform/backend.hpp"

struct SdlState;  // SDL stays out of this header

class SdlBackend final : public Backend {
 public:
  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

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

 private:
  std::unique_ptr<SdlState> state;
};

// The message window of showMessage, for the programs that open no window of their own
// (the launcher). Does nothing when no display can be reached.
void showDesktopMessage(const std::string& text);

// How long an idle wait at that instant may last: until the local date turns, so that the
// program wakes for the new today.
int msUntilMidnight(std::time_t seconds, long nanoseconds);
