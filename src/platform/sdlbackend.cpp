#include "platform/sdlbackend.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <deque>
#include <thread>

#include "platform/helperprocess.hpp"
#include "platform/sdlaudio.hpp"
#include "platform/sdlchatter.hpp"
#include "platform/sdlkeys.hpp"
#include "platform/sdlvideo.hpp"
#include "platform/sdlwakeup.hpp"

struct SdlState {
  bool started = false;
  std::thread wakeupReader;
  SdlVideo video;
  std::deque<InputEvent> queued;
  int buttons = 0;
  KeyState keys;
  SdlAudio audio;
};

namespace {

int buttonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

// Turns one SDL event into queued input events; window events are handled here.
void takeSdlEvent(SdlState& s, const SDL_Event& e) {
  if (translateKeyEvent(s.keys, e, s.queued) == KeyCommand::ToggleFullScreen) toggleFullScreen(s.video);
  switch (e.type) {
    case SDL_QUIT: {
      InputEvent event;
      event.type = EventType::Quit;
      s.queued.push_back(event);
      break;
    }
    case SDL_MOUSEMOTION: {
      InputEvent event;
      event.type = EventType::MouseMove;
      mapPointer(s.video, e.motion.x, e.motion.y, event);
      event.buttons = s.buttons;
      s.queued.push_back(event);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int bit = buttonBit(e.button.button);
      if (bit == 0) break;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        s.buttons |= bit;
      else
        s.buttons &= ~bit;
      InputEvent event;
      event.type = EventType::MouseButton;
      event.buttons = s.buttons;
      mapPointer(s.video, e.button.x, e.button.y, event);
      s.queued.push_back(event);
      break;
    }
    case SDL_MOUSEWHEEL: {
      InputEvent event;
      event.type = EventType::Wheel;
      event.y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (event.y != 0) s.queued.push_back(event);
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          readWindowSize(s.video);
          showFrame(s.video);
          break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          readRefreshRate(s.video);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST: {
          s.buttons = 0;  // the keys' combination ends in translateKeyEvent
          InputEvent event;
          event.type = EventType::FocusLost;
          s.queued.push_back(event);
          break;
        }
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace

SdlBackend::SdlBackend() : state(std::make_unique<SdlState>()) {}

SdlBackend::~SdlBackend() { stop(); }

bool SdlBackend::start(std::string& error) {
  if (state->started) return true;
  // The program handles SIGINT (Ctrl-Break) and SIGTERM itself; SDL would turn them into quits.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL's X11 driver drops a press read within 10 ms of the focus arriving: the click that
  // focuses the window, and any click made while the first window fades in, for nothing
  // reads events then and the focus and the click are read together.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The window's class (X11) and app id (Wayland), by which a taskbar finds talvero.desktop;
  // SDL 2 takes them from these variables only, by default the executable's name "tv".
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", "talvero", 1);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", "talvero", 1);
  int initialised = -1;
  withLibraryChatterSilenced([&] { initialised = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS); });
  if (initialised != 0) {
    error = SDL_GetError();
    SDL_Quit();
    return false;
  }
  // Without a display SDL falls back to its offscreen driver; that is no window at all.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (!chosen || !*chosen) && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
    error = "No available video device";
    SDL_Quit();
    return false;
  }
  // On X11 SDL would put a GL renderer behind the window surface (some 70 ms to create);
  // the plain X11 image is quick enough for this picture.
  if (driver && SDL_strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!openWindow(state->video)) {
    error = SDL_GetError();
    SDL_Quit();
    return false;
  }
  SDL_StartTextInput();
  SDL_ShowCursor(SDL_DISABLE);  // like the DOS mouse driver, hidden until the program shows it
  state->started = true;
  state->buttons = 0;
  state->keys.textBlocked = false;
  state->queued.clear();
  startWakeupThread(state->wakeupReader);
  return true;
}

void SdlBackend::stop() {
  if (!state->started) return;
  stopWakeupThread(state->wakeupReader);  // before SDL_Quit: it pushes events
  closeAudio(state->audio);
  closeWindow(state->video);
  SDL_Quit();
  state->started = false;
}

void SdlBackend::present(const uint8_t* pixels, const uint8_t* colours, bool refreshOn) {
  if (!state->started) return;
  keepFrame(state->video, pixels, colours, refreshOn);
}

bool SdlBackend::pollEvent(InputEvent& event) {
  SdlState& s = *state;
  if (!s.started) return false;
  showPendingIfDue(s.video);
  SDL_Event e;
  while (s.queued.empty() && SDL_PollEvent(&e)) takeSdlEvent(s, e);
  if (s.queued.empty()) endKeyEvents(s.keys, s.queued);
  if (s.queued.empty()) return false;
  event = s.queued.front();
  s.queued.pop_front();
  return true;
}

void SdlBackend::waitEvent(int timeoutMs, const char* /*waiter*/) {
  SdlState& s = *state;
  if (!s.started) {
    SDL_Delay(static_cast<Uint32>(timeoutMs == WaitUntilEvent ? 100 : std::max(timeoutMs, 0)));
    return;
  }
  if (!s.queued.empty()) return;
  if (timeoutMs == WaitUntilEvent) {
    closeIdleAudio(s.audio);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timeoutMs = msUntilMidnight(now.tv_sec, now.tv_nsec);
  }
  if (s.video.framePending) {
    // Wait for input only until the frame may be shown, then show it.
    const double due = msUntilDue(s.video);
    if (due > 0) {
      const int wait = std::min(timeoutMs, static_cast<int>(std::ceil(due)));
      if (SDL_WaitEventTimeout(nullptr, wait)) return;
      timeoutMs -= wait;
    }
    showFrame(s.video);
    if (timeoutMs <= 0) return;
  }
  SDL_WaitEventTimeout(nullptr, std::max(timeoutMs, 0));
}

uint32_t SdlBackend::milliseconds() { return SDL_GetTicks(); }

void SdlBackend::sleep(uint32_t ms) { SDL_Delay(ms); }

void SdlBackend::waitRetrace() {
  if (state->started) waitForRefresh(state->video);
}

void SdlBackend::tone(int hz) {
  if (hz <= 0) return silenceTone(state->audio);
  if (state->started) soundTone(state->audio, hz);
}

CalendarDate SdlBackend::clockDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  CalendarDate date;
  date.day = local.tm_mday;
  date.month = local.tm_mon + 1;
  date.year = local.tm_year + 1900;
  return date;
}

bool SdlBackend::hasMouse() { return true; }

void SdlBackend::showPointer(bool visible) {
  if (state->started) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

uint32_t SdlBackend::randomSeed() {
  const uint64_t counter = SDL_GetPerformanceCounter();
  return static_cast<uint32_t>(counter ^ (counter >> 32) ^ static_cast<uint64_t>(std::time(nullptr)));
}

void showDesktopMessage(const std::string& text) {
  // SDL's box blocks until its button, deaf to the program's signals, and its X11 form forks
  // without exec (a child that would hold every descriptor the program has): in a helper
  // process it ends on SIGTERM and SIGHUP and dies with the program.
  runInHelperProcess(
      [&text] { SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Talvero", text.c_str(), nullptr); });
}

void SdlBackend::showMessage(const std::string& text) { showDesktopMessage(text); }

void SdlBackend::setTitle(const std::string& text) { setWindowTitle(state->video, text); }

int msUntilMidnight(std::time_t seconds, long nanoseconds) {
  tm local{};
  localtime_r(&seconds, &local);
  local.tm_mday += 1;
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  local.tm_isdst = -1;
  // A little past it, so that the date has turned when the wait ends.
  const double ms = std::difftime(std::mktime(&local), seconds) * 1000.0 - nanoseconds / 1e6 + 50;
  return static_cast<int>(std::clamp(ms, 1.0, 25.0 * 3600 * 1000));
}
