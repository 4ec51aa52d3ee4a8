#include "platform/input.hpp"

#include <csignal>
#include <deque>

#include "platform/backend.hpp"
#include "platform/graphics.hpp"
#include "platform/screen.hpp"
#include "platform/wakeup.hpp"

bool mousePresent = false;

namespace {

struct KeyStroke {
  int key;
  int scan;
};

constexpr size_t KeyBufferSize = 15;
std::deque<KeyStroke> keyBuffer;
int pendingScan = -1;  // the second code of an extended key whose 0 was read

int buttonsDown = 0;
int buttonsLatched = 0;  // pressed since the last getMouseButtons, so a short click counts
int buttonsIgnored = 0;  // down when the current wait began: they belong to the screen before
int mouseX = 0;
int mouseY = 0;
bool mouseCursorHidden = true;

int wheelNotches = 0;  // turned since the last takeWheelNotches

InputWaitHook inputWaitHook = nullptr;

unsigned long eventsTaken = 0;  // every event taken in, so a look can tell whether anything came
struct HeldAnswer {
  unsigned long events = ~0UL;
  int buttons = 0;
  uint32_t at = 0;
};
HeldAnswer heldAnswer;  // the last time a wait answered with buttons held down

volatile std::sig_atomic_t breakRequested = 0;
volatile std::sig_atomic_t quitRequested = 0;
volatile std::sig_atomic_t quitSignal = 0;  // quitRequested by a signal, not by the window

void takeEvent(const InputEvent& event) {
  ++eventsTaken;
  switch (event.type) {
    case EventType::Key:
      if (keyBuffer.size() < KeyBufferSize) keyBuffer.push_back({event.key, event.scan});
      break;
    case EventType::MouseMove:
      mouseX = event.x;
      mouseY = event.y;
      break;
    case EventType::MouseButton:
      buttonsLatched |= event.buttons & ~buttonsDown;
      buttonsDown = event.buttons;
      buttonsIgnored &= buttonsDown;
      mouseX = event.x;
      mouseY = event.y;
      break;
    case EventType::FocusLost:
      buttonsDown = 0;
      buttonsLatched = 0;
      buttonsIgnored = 0;
      break;
    case EventType::Quit:
      quitRequested = 1;
      break;
    case EventType::Break:
      breakRequested = 1;
      break;
    case EventType::Wheel:
      if (mousePresent) wheelNotches += event.y;
      break;
  }
}

void drainEvents() {
  InputEvent event;
  while (backend().pollEvent(event)) takeEvent(event);
}

bool keyWaiting() { return pendingScan >= 0 || !keyBuffer.empty(); }

// A key, or with a mouse a press or a notch, taken in and not yet read by a screen that reads
// `kinds`.
bool inputWaiting(unsigned kinds) {
  if (keyWaiting()) return true;
  if (!mousePresent) return false;
  return ((kinds & Clicks) != 0 && (buttonsLatched & ~buttonsIgnored) != 0) ||
         ((kinds & WheelTurn) != 0 && wheelNotches != 0);
}

void clampPointer() {
  mouseX = mouseX < 0 ? 0 : mouseX > ScreenWidth - 1 ? ScreenWidth - 1 : mouseX;
  mouseY = mouseY < 0 ? 0 : mouseY > ScreenHeight - 1 ? ScreenHeight - 1 : mouseY;
}

// The sleep of the waits: the commit and the picture first, then until an event or `timeoutMs`.
void sleepOnInput(unsigned kinds, int timeoutMs, const char* where) {
  if (inputWaitHook) inputWaitHook();
  serviceBreak();
  presentScreen();
  drainEvents();
  if (quitRequested) throw QuitRequested{};
  // A timed wait on something outside the window ends on a new event or its time alone:
  // keys typed ahead belong to the screens after it.
  if (timeoutMs != WaitUntilEvent || !inputWaiting(kinds)) {
    backend().waitEvent(timeoutMs, where);
    drainEvents();
  }
  clampPointer();
  serviceBreak();
  if (quitRequested) throw QuitRequested{};
}

int readCode() {
  if (pendingScan >= 0) {
    const int code = pendingScan;
    pendingScan = -1;
    return code;
  }
  const KeyStroke stroke = keyBuffer.front();
  keyBuffer.pop_front();
  if (stroke.key == 0) pendingScan = stroke.scan;
  return stroke.key;
}

extern "C" void onBreakSignal(int) {
  breakRequested = 1;
  wakeFromSignal();
}
extern "C" void onQuitSignal(int) {
  quitRequested = 1;
  quitSignal = 1;
  wakeFromSignal();
}

}  // namespace

void pollInput() {
  serviceBreak();
  presentScreen();
  drainEvents();
  clampPointer();
  serviceBreak();
}

void waitForUser(unsigned kinds, const char* where) { sleepOnInput(kinds, WaitUntilEvent, where); }

void waitForUserOrTimeout(int ms, const char* where) { sleepOnInput(0, ms < 0 ? 0 : ms, where); }

UserInput nextUserInput(unsigned kinds, const char* where) {
  // The screen waits for the user from here on, even where input is there already: what the
  // user confirmed goes to disk now, not only when the program next sleeps.
  if (inputWaitHook) inputWaitHook();
  for (;;) {
    UserInput input;
    if (keyPressed()) {
      input.keyed = true;
      return input;
    }
    if ((kinds & Clicks) != 0) {
      const bool pressed = mousePresent && (buttonsLatched & ~buttonsIgnored) != 0;
      input.buttons = getMouseButtons();
      if ((input.buttons == 1 && (kinds & LeftClick) != 0) || (input.buttons == 2 && (kinds & RightClick) != 0)) {
        // A button held on reads as down at every look, as the screens want it after a pause
        // (a row held open). Answered again at once, with nothing new since, it would make a
        // screen that ignores it spin: the same hold is answered again after 50 ms at most.
        const uint32_t now = backend().milliseconds();
        const bool again = !pressed && heldAnswer.events == eventsTaken && heldAnswer.buttons == input.buttons &&
                           now - heldAnswer.at < 50;
        if (!again) {
          heldAnswer = {eventsTaken, input.buttons, now};
          return input;
        }
        sleepOnInput(kinds, static_cast<int>(50 - (now - heldAnswer.at)), where);
        continue;
      }
      input.buttons = 0;
    }
    if ((kinds & WheelTurn) != 0) {
      input.notches = takeWheelNotches();
      if (input.notches != 0) return input;
    }
    waitForUser(kinds, where);
  }
}

InputWaitHook setInputWaitHook(InputWaitHook hook) {
  const InputWaitHook before = inputWaitHook;
  inputWaitHook = hook;
  return before;
}

bool detectMouse() {
  mousePresent = backend().hasMouse();
  return mousePresent;
}

void getMousePosition(int& x, int& y) {
  if (!mousePresent) {
    x = 0;
    y = 0;
    return;
  }
  drainEvents();
  clampPointer();
  x = mouseX;
  y = mouseY;
}

int getMouseButtons() {
  if (!mousePresent) return 0;
  pollInput();
  const int state = (buttonsDown | buttonsLatched) & ~buttonsIgnored;
  buttonsLatched = 0;
  return state;
}

int takeWheelNotches() {
  if (!mousePresent) return 0;
  // Takes in what is there but never waits, as the pointer read does.
  drainEvents();
  clampPointer();
  const int notches = wheelNotches;
  wheelNotches = 0;
  return notches;
}

void startWaiting() {
  // Only what has been read already: a press still queued was made while this wait was
  // on screen (behind a fade, say) and counts, and so does a whole click read ahead.
  buttonsIgnored = buttonsDown;
  buttonsLatched &= ~buttonsIgnored;
  wheelNotches = 0;
}

void setMouseCursor(bool visible) {
  if (!mousePresent) return;
  if (visible && mouseCursorHidden) {
    backend().showPointer(true);
    mouseCursorHidden = false;
  } else if (!visible && !mouseCursorHidden) {
    backend().showPointer(false);
    mouseCursorHidden = true;
  }
}

void swapIntegers(int& a, int& b) {
  const int t = a;
  a = b;
  b = t;
}

bool mouseInRect(int x1, int y1, int x2, int y2) {
  if (x1 > x2) swapIntegers(x1, x2);
  if (y1 > y2) swapIntegers(y1, y2);
  int x = 0;
  int y = 0;
  getMousePosition(x, y);
  return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

int readKeyCode(bool& extended, const char* where) {
  if (inputWaitHook) inputWaitHook();
  while (!keyPressed()) waitForUser(0, where);
  // A scan code left waiting by readKey's emptying belongs to an extended key too.
  extended = pendingScan >= 0;
  int code = readCode();
  if (code == 0) {
    extended = true;
    code = readCode();
  }
  return code;
}

int readKey(const char* where) {
  bool extended = false;
  const int code = readKeyCode(extended, where);
  while (keyWaiting()) {
    if (readCode() == 0) break;
  }
  return code;
}

bool keyPressed() {
  pollInput();
  return keyWaiting();
}

void installSignalHandlers() {
  openWakeupPipe();
  struct sigaction action {};
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  action.sa_handler = onBreakSignal;
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = onQuitSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

bool quitSignalled() { return quitSignal != 0; }

void serviceBreak() {
  if (!breakRequested) return;
  breakRequested = 0;
  presentScreen();
  backend().tone(1000);
  backend().sleep(2500);
  backend().tone(0);
}

void resetInput() {
  keyBuffer.clear();
  pendingScan = -1;
  buttonsDown = buttonsLatched = buttonsIgnored = 0;
  mouseX = mouseY = 0;
  wheelNotches = 0;
  mouseCursorHidden = true;
  heldAnswer = HeldAnswer{};
  breakRequested = 0;
  quitRequested = 0;
  quitSignal = 0;
  mousePresent = false;
}
