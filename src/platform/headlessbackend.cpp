/*
 * Drives the program on virtual time: the clock `now` moves on by waits, sleeps and retraces,
 * never by real time. waitEvent advances it to a scripted event, and pollEvent then hands that
 * event over and removes it. What the program shows, sounds or reports is logged with the state a
 * test can read afterwards.
 */
#include "platform/headlessbackend.hpp"

#include <algorithm>

HeadlessBackend::HeadlessBackend(CalendarDate clockDate, bool withMouse, std::vector<ScriptedEvent> events)
    : script(events.begin(), events.end()), clock(clockDate), mouse(withMouse) {
  // Polling and waiting look at the front alone, so the script must be in time order; stable, so
  // that events of the same millisecond keep the order given.
  std::stable_sort(script.begin(), script.end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.at < b.at; });
}

bool HeadlessBackend::start(std::string& error) {
  if (!failStart.empty()) {
    error = failStart;
    return false;
  }
  started = true;
  return true;
}

void HeadlessBackend::stop() { started = false; }

void HeadlessBackend::present(const uint8_t*, const uint8_t* colours, bool refreshOn) {
  FrameLogEntry frame;
  frame.at = now;
  frame.refreshOn = refreshOn;
  std::copy(colours, colours + frame.colours.size(), frame.colours.begin());
  frames.push_back(frame);
  if (refreshOn && !shown) {
    shown = true;
    shownAt = now;
  }
}

bool HeadlessBackend::pollEvent(InputEvent& event) {
  // An event due exactly now is delivered.
  if (script.empty() || script.front().at > now) return false;
  event = script.front().event;
  script.pop_front();
  return true;
}

void HeadlessBackend::waitEvent(int timeoutMs, const char* waiter) {
  // As the window waits: until the next event, however far off; with none left the program
  // would wait for ever, and the run ends there.
  if (timeoutMs == WaitUntilEvent) {
    ++eventWaits;
    if (script.empty()) throw ScriptEnded{waiter};
    // An event already overdue must not turn the clock back.
    now = std::max(now, script.front().at);
    return;
  }
  ++timedWaits;
  const uint32_t until = now + static_cast<uint32_t>(std::max(timeoutMs, 0));
  // The earlier of timeout and next event: from 100 with a timeout of 50, an event at 120 ends the
  // wait at 120, one at 300 at 150, an overdue one at 100.
  now = script.empty() ? until : std::max(now, std::min(until, script.front().at));
}

uint32_t HeadlessBackend::milliseconds() { return now; }

void HeadlessBackend::sleep(uint32_t ms) { now += ms; }

// A display of 1000 Hz: the retrace costs one virtual millisecond.
void HeadlessBackend::waitRetrace() { now += 1; }

void HeadlessBackend::tone(int hz) { tones.push_back({now, hz}); }

CalendarDate HeadlessBackend::clockDate() { return clock; }

bool HeadlessBackend::hasMouse() { return mouse; }

void HeadlessBackend::showPointer(bool visible) { pointerVisible = visible; }

uint32_t HeadlessBackend::randomSeed() { return 1; }

void HeadlessBackend::setTitle(const std::string& text) { title = text; }

void HeadlessBackend::showMessage(const std::string& text) {
  messages.push_back(text);
  if (whileMessageShows) whileMessageShows();
}
