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

bool lastPollEmpty = false;
int pollsSinceInputRead = 0;  // polls since a key, a click or a notch was last read, up to a cap
int pollsSinceNews = 0;        // polls since events were last taken in, up to a cap
void (*inputWaitHook)() = nullptr;

volatile std::sig_atomic_t breakRequested = 0;
volatile std::sig_atomic_t quitRequested = 0;

void takeEvent(const InputEvent& event) {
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

bool drainEvents() {
  bool any = false;
  InputEvent event;
  while (backend().pollEvent(event)) {
    takeEvent(event);
    any = true;
  }
  if (any) pollsSinceNews = 0;
  return any;
}

bool keyWaiting() { return pendingScan >= 0 || !keyBuffer.empty(); }

// A key, or with a mouse a press or a notch, taken in and not yet read by the screen.
bool inputWaiting() {
  return keyWaiting() || (mousePresent && ((buttonsLatched & ~buttonsIgnored) != 0 || wheelNotches != 0));
}

int readCode() {
  pollsSinceInputRead = 0;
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

void clampPointer() {
  mouseX = mouseX < 0 ? 0 : mouseX > ScreenWidth - 1 ? ScreenWidth - 1 : mouseX;
  mouseY = mouseY < 0 ? 0 : mouseY > ScreenHeight - 1 ? ScreenHeight - 1 : mouseY;
}

extern "C" void onBreakSignal(int) {
  breakRequested = 1;
  wakeFromSignal();
}
extern "C" void onQuitSignal(int) {
  quitRequested = 1;
  wakeFromSignal();
}

}  // namespace

void pollInput() {
  if (inputWaitHook) inputWaitHook();
  serviceBreak();
  const bool drawn = presentScreen();
  bool any = drainEvents();
  // Input taken in but not yet read (keys typed ahead, a click, a wheel notch): a screen
  // reading it (a key every poll or two: the editors poll the mouse between keys), or one that
  // has not yet had a round of its polls since it came in (perhaps by the pointer read or the
  // wheel between two), must not wait, for the wait would last until the next event. A screen
  // that reads none of it waits, so input it ignores never makes it spin; for a while it wakes
  // as if polling, for a screen that reads at a slower beat.
  const int sinceRead = pollsSinceInputRead;
  if (pollsSinceInputRead < 30) ++pollsSinceInputRead;
  const bool unread = inputWaiting();
  const bool readingAhead = unread && (pollsSinceNews <= 2 || sinceRead <= 2);
  if (!any && !drawn && lastPollEmpty && !readingAhead) {
    // Nothing is due but input, a signal or midnight: the wait ends on those alone.
    backend().waitEvent(unread && sinceRead < 30 ? 100 : WaitUntilEvent);
    any = drainEvents();
  }
  lastPollEmpty = !any;
  if (pollsSinceNews < 30) ++pollsSinceNews;
  clampPointer();
  serviceBreak();
  if (quitRequested) throw QuitRequested{};
}

void serviceWindow() {
  serviceBreak();
  presentScreen();
  drainEvents();
  clampPointer();
  serviceBreak();
  if (quitRequested) throw QuitRequested{};
}

void setInputWaitHook(void (*hook)()) { inputWaitHook = hook; }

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
  if (buttonsLatched & ~buttonsIgnored) pollsSinceInputRead = 0;
  buttonsLatched = 0;
  return state;
}

int takeWheelNotches() {
  if (!mousePresent) return 0;
  // Takes in what is there but never waits, as the pointer read does: it is a third look in
  // loops that poll keys and buttons, and what it takes in keeps the next polls from waiting.
  drainEvents();
  clampPointer();
  const int notches = wheelNotches;
  if (notches != 0) pollsSinceInputRead = 0;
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

int readKeyCode(bool& extended) {
  while (!keyWaiting()) pollInput();
  // A scan code left waiting by readKey's emptying belongs to an extended key too.
  extended = pendingScan >= 0;
  int code = readCode();
  if (code == 0) {
    extended = true;
    code = readCode();
  }
  return code;
}

int readKey() {
  bool extended = false;
  const int code = readKeyCode(extended);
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
  lastPollEmpty = false;
  pollsSinceInputRead = 0;
  pollsSinceNews = 0;
  breakRequested = 0;
  quitRequested = 0;
  mousePresent = false;
}
