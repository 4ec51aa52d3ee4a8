/*
 * Builds a timed list of input events and sets the program's global state up to play it. Each
 * Script method appends events at the script's clock and returns the script, so that calls can be
 * chained. HeadlessRun hands the finished list to its backend, so a script must be complete before
 * the run is made. The backend, input state and wait hook are global, so one run must end before
 * the next begins.
 */
#include "support/headless.hpp"

#include "platform/backend.hpp"
#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/random.hpp"
#include "platform/screen.hpp"
#include "platform/today.hpp"
#include "store/changeset.hpp"
#include "store/recordfile.hpp"

namespace {

InputEvent keyEvent(int key, int scan) {
  InputEvent event;
  event.type = EventType::Key;
  event.key = key;
  event.scan = scan;
  return event;
}

}  // namespace

Script& Script::at(uint32_t ms) {
  t = ms;
  return *this;
}

Script& Script::wait(uint32_t ms) {
  t += ms;
  return *this;
}

Script& Script::key(int code) {
  events.push_back({t, keyEvent(code, 0)});
  t += step;
  return *this;
}

Script& Script::extended(int scan) {
  events.push_back({t, keyEvent(0, scan)});
  t += step;
  return *this;
}

Script& Script::type(const std::string& cp437) {
  // Without the cast a code above 127 would become a negative key where char is signed.
  for (char c : cp437) key(static_cast<unsigned char>(c));
  return *this;
}

// Moves leave the clock alone, so whatever follows has the same time unless wait or at comes
// between.
Script& Script::move(int x, int y) {
  InputEvent event;
  event.type = EventType::MouseMove;
  event.x = x;
  event.y = y;
  events.push_back({t, event});
  return *this;
}

Script& Script::buttons(int state, int x, int y) {
  InputEvent event;
  event.type = EventType::MouseButton;
  event.buttons = state;
  event.x = x;
  event.y = y;
  events.push_back({t, event});
  return *this;
}

// From t = 100 and a step of 50, the move and the press come at 100, the release at 120, and the
// clock ends at 170.
Script& Script::click(int x, int y, int button) {
  move(x, y);
  buttons(button, x, y);
  t += 20;
  buttons(0, x, y);
  t += step;
  return *this;
}

Script& Script::breakKey() {
  InputEvent event;
  event.type = EventType::Break;
  events.push_back({t, event});
  t += step;
  return *this;
}

Script& Script::wheel(int notches) {
  InputEvent event;
  event.type = EventType::Wheel;
  // The notches travel in y, the field other events use for a position.
  event.y = notches;
  events.push_back({t, event});
  t += step;
  return *this;
}

Script& Script::closeWindow() {
  InputEvent event;
  event.type = EventType::Quit;
  events.push_back({t, event});
  t += step;
  return *this;
}

HeadlessRun::HeadlessRun(const Script& script, bool mouse, CalendarDate today)
    : backend(today, mouse, script.events) {
  // The backend goes in first, so that the resets and the screen start below already run against
  // it.
  setBackend(&backend);
  releaseClockDate();
  resetInput();
  startScreen();
  clearDevice();
  markPresented();
  firstWindowFades = false;
  detectMouse();
  seedRandom(backend.randomSeed());
  // As in tv: what the user confirmed is on disk before each wait for input.
  setInputWaitHook(commitAtInputWait);
}

HeadlessRun::~HeadlessRun() {
  discardChanges();  // a run the script stopped is gone, as if killed
  setInputWaitHook(nullptr);
  resetInput();
  // Detached while the member still exists; otherwise the global pointer would outlive the
  // backend.
  setBackend(nullptr);
}

std::vector<uint8_t> screenCopy() {
  const uint8_t* pixels = framebufferPixels();
  return std::vector<uint8_t>(pixels, pixels + ScreenWidth * ScreenHeight);
}
