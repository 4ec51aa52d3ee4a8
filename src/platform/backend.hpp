// The one seam between the program and the machine: a desktop window (SDL2) or a headless
// stand-in for tests. Everything above this interface is the same code in both.
#pragma once

#include <cstdint>
#include <string>

#include "platform/today.hpp"

enum class EventType {
  Key,          // key: a CP437 code 1..255, or 0 with scan for an extended key
  MouseMove,    // x, y in screen pixels
  MouseButton,  // buttons: the state after the change (bit 0 left, 1 right, 2 middle); x, y
  FocusLost,    // every button and key counts as released
  Quit,         // the window's close button
  Break,        // Ctrl+Pause
  Wheel,        // y: the wheel's notches, positive turned away from the user (up)
};

struct InputEvent {
  EventType type = EventType::Key;
  int key = 0;
  int scan = 0;
  int x = 0;
  int y = 0;
  int buttons = 0;
};

constexpr int WaitUntilEvent = -1;

class Backend {
 public:
  virtual ~Backend() = default;
  // Opens the screen, hidden until the first present with refreshOn. False with a reason.
  virtual bool start(std::string& error) = 0;
  virtual void stop() = 0;
  // Shows the 640 x 480 palette indices through the colour table (256 x 3 values 0..63);
  // while refreshOn is false the screen shows black.
  virtual void present(const uint8_t* pixels, const uint8_t* colours, bool refreshOn) = 0;
  virtual bool pollEvent(InputEvent& event) = 0;
  // Waits in the operating system until an event is queued or timeoutMs have passed;
  // WaitUntilEvent waits for an event alone (the window also wakes at the next midnight).
  // `waiter` names the screen's function that waits, for a test that finds it waiting.
  virtual void waitEvent(int timeoutMs, const char* waiter) = 0;
  virtual uint32_t milliseconds() = 0;
  virtual void sleep(uint32_t ms) = 0;
  // Returns at the start of the next display refresh.
  virtual void waitRetrace() = 0;
  // A square wave of hz, 0 for silence.
  virtual void tone(int hz) = 0;
  virtual CalendarDate clockDate() = 0;
  virtual bool hasMouse() = 0;
  virtual void showPointer(bool visible) = 0;
  // The seed of the program's pseudo-random numbers: from the clock in the window, fixed
  // in the headless backend.
  virtual uint32_t randomSeed() = 0;
  // Shows a refusal or an error line (UTF-8) where a user started from the desktop menu sees
  // it: a small message window that waits for its button. Works without start().
  virtual void showMessage(const std::string& text) = 0;
  // The window's title (UTF-8), naming the books it shows; kept for a window opened later.
  virtual void setTitle(const std::string& text) = 0;
};

// The backend in use; set once before the program starts.
Backend& backend();
bool hasBackend();
void setBackend(Backend* active);
