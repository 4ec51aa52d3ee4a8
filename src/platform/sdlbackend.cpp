#include "platform/sdlbackend.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <thread>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/font.hpp"
#include "platform/wakeup.hpp"

namespace {

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;
constexpr int audioRate = 44100;
constexpr int16_t toneAmplitude = 4000;  // about an eighth of full scale: audible, not harsh

// The CP437 code of a typed character, 0 when it has none. The control range and 127 stay
// out (those codes are keys, not characters), except § and ¶, which DOS's German keyboard
// driver typed as 21 and 20.
int typedCp437(char32_t character) {
  const int code = cp437FromUnicode(character);
  if (character == 0x00A7 || character == 0x00B6) return code;
  return code >= 0x20 && code != 0x7F ? code : 0;
}

// Decodes UTF-8; malformed bytes are skipped.
std::vector<uint32_t> decodeUtf8(const char* text) {
  std::vector<uint32_t> codes;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char lead = *p++;
    int more = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      code = lead & 0x1F;
      more = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      code = lead & 0x0F;
      more = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      code = lead & 0x07;
      more = 3;
    } else {
      continue;
    }
    bool valid = true;
    for (; more > 0; --more) {
      if ((*p & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      code = (code << 6) | (*p++ & 0x3F);
    }
    if (valid) codes.push_back(code);
  }
  return codes;
}

// The BIOS scan code of an extended key, 0 for none.
int extendedScan(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_UP: return 72;
    case SDLK_DOWN: return 80;
    case SDLK_LEFT: return 75;
    case SDLK_RIGHT: return 77;
    case SDLK_HOME: return 71;
    case SDLK_END: return 79;
    case SDLK_PAGEUP: return 73;
    case SDLK_PAGEDOWN: return 81;
    case SDLK_INSERT: return 82;
    case SDLK_DELETE: return 83;
    case SDLK_F1: return 59;
    case SDLK_F2: return 60;
    case SDLK_F3: return 61;
    case SDLK_F4: return 62;
    case SDLK_F5: return 63;
    case SDLK_F6: return 64;
    case SDLK_F7: return 65;
    case SDLK_F8: return 66;
    case SDLK_F9: return 67;
    case SDLK_F10: return 68;
    default: return 0;
  }
}

// The keypad keys that are the cursor block when they type nothing (Num Lock off), as on the
// PC; when they type, their text wins (see takeKeyDown).
int keypadScan(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_KP_8: return 72;
    case SDL_SCANCODE_KP_2: return 80;
    case SDL_SCANCODE_KP_4: return 75;
    case SDL_SCANCODE_KP_6: return 77;
    case SDL_SCANCODE_KP_7: return 71;
    case SDL_SCANCODE_KP_1: return 79;
    case SDL_SCANCODE_KP_9: return 73;
    case SDL_SCANCODE_KP_3: return 81;
    case SDL_SCANCODE_KP_0: return 82;
    case SDL_SCANCODE_KP_PERIOD: return 83;
    default: return 0;
  }
}

// A held Ctrl or left Alt makes a key a combination without a code. Right Alt is AltGr on
// European layouts (and arrives with Ctrl on some systems), so it still types.
bool isCombination(Uint16 mod) {
  if (mod & KMOD_LALT) return true;
  return (mod & KMOD_CTRL) && !(mod & KMOD_RALT);
}

struct Geometry {
  int scale = 1;
  int offsetX = 0;
  int offsetY = 0;
};

Geometry fitScreen(int width, int height) {
  Geometry g;
  g.scale = std::max(1, std::min(width / screenWidth, height / screenHeight));
  g.offsetX = (width - screenWidth * g.scale) / 2;
  g.offsetY = (height - screenHeight * g.scale) / 2;
  return g;
}

double nowMs() {
  return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

struct ToneState {
  std::atomic<int> hz{0};
  double phase = 0.0;  // touched by the audio thread only
};

void fillTone(void* userdata, Uint8* stream, int length) {
  auto* tone = static_cast<ToneState*>(userdata);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  const int count = length / static_cast<int>(sizeof(int16_t));
  const int hz = tone->hz.load(std::memory_order_relaxed);
  const double step = static_cast<double>(hz) / audioRate;
  for (int i = 0; i < count; ++i) {
    samples[i] = hz > 0 ? (tone->phase < 0.5 ? toneAmplitude : static_cast<int16_t>(-toneAmplitude)) : 0;
    tone->phase += step;
    if (tone->phase >= 1.0) tone->phase -= std::floor(tone->phase);
  }
}

// The program's icon, data/talvero.svg, drawn pixel for pixel for the window (the desktop's
// icon theme may not have it): a ledger page on the program's blue, with its title bar.
SDL_Surface* drawIcon() {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return nullptr;
  auto* pixels = static_cast<Uint32*>(icon->pixels);
  const int stride = icon->pitch / 4;
  // Corners inclusive, as bar() takes them; opaque 0xRRGGBB.
  const auto fill = [&](int x1, int y1, int x2, int y2, Uint32 rgb) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) pixels[y * stride + x] = 0xFF000000u | rgb;
  };
  const auto text = [&](int x, int y, const char* characters, Uint32 rgb) {
    for (; *characters; ++characters, x += 8) {
      const uint8_t* rows = glyph8(static_cast<uint8_t>(*characters));
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
          if (rows[r] & (0x80 >> c)) pixels[(y + r) * stride + x + c] = 0xFF000000u | rgb;
    }
  };
  // The rounded square (2, 2)-(62, 62), radius 6; its corners smoothed by 4 x 4 samples a pixel.
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      int inside = 0;
      for (int i = 0; i < 16; ++i) {
        const double px = x + (i % 4 + 0.5) / 4;
        const double py = y + (i / 4 + 0.5) / 4;
        const double dx = px - std::clamp(px, 8.0, 56.0);
        const double dy = py - std::clamp(py, 8.0, 56.0);
        if (px >= 2 && px <= 62 && py >= 2 && py <= 62 && dx * dx + dy * dy <= 36) ++inside;
      }
      pixels[y * stride + x] = static_cast<Uint32>(inside * 255 / 16) << 24 | 0x0000AA;
    }
  }
  fill(14, 12, 53, 55, 0x000000);  // the page's shadow
  fill(10, 8, 49, 51, 0x555555);   // the page
  fill(12, 10, 47, 10, 0xFFFFFF);  // its frame
  fill(12, 49, 47, 49, 0xFFFFFF);
  fill(12, 10, 12, 49, 0xFFFFFF);
  fill(47, 10, 47, 49, 0xFFFFFF);
  fill(15, 14, 44, 22, 0xAAAAAA);  // the title bar, sunk in
  fill(15, 14, 44, 14, 0x555555);
  fill(15, 23, 44, 23, 0xFFFFFF);
  text(22, 15, "TV", 0xFFFFFF);
  fill(16, 29, 43, 30, 0xFFFFFF);  // three booking lines, the last two with their amounts
  fill(16, 35, 37, 36, 0xFFFFFF);
  fill(40, 35, 43, 36, 0x55FF55);
  fill(16, 41, 40, 42, 0xFFFFFF);
  fill(43, 41, 43, 42, 0xFF5555);
  return icon;
}

}  // namespace

struct SdlState {
  bool started = false;
  std::thread wakeupReader;
  SDL_Window* window = nullptr;
  bool shown = false;
  // The window's real size, for which the picture is laid out and the pointer mapped.
  int width = screenWidth;
  int height = screenHeight;
  double frameInterval = 1000.0 / 60;
  double lastPresent = -1e9;
  bool framePending = false;  // the kept frame is newer than the window's picture

  std::vector<uint8_t> pixels = std::vector<uint8_t>(screenWidth * screenHeight, 0);
  std::array<uint8_t, 768> colours{};
  bool refreshOn = false;
  SDL_Surface* staging = nullptr;  // for window surfaces that are not 32 bits a pixel

  std::deque<InputEvent> queued;
  int buttons = 0;
  bool textBlocked = false;  // the last key went down as a combination, so its text is dropped
  int keypadPending = 0;     // a keypad cursor key, held back until it turns out to type no text
  bool decimalKeyDown = false;  // the keypad's decimal key went down: the text it types is ","

  bool audioTried = false;
  SDL_AudioDeviceID audio = 0;
  bool sounding = false;
  ToneState tone;
};

namespace {

void readRefreshRate(SdlState& s) {
  SDL_DisplayMode mode{};
  const int display = s.window ? SDL_GetWindowDisplayIndex(s.window) : 0;
  const int rate = SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) == 0 ? mode.refresh_rate : 0;
  s.frameInterval = 1000.0 / (rate > 0 ? rate : 60);
}

// Reads the window's size from the X server where there is one. Without a window manager a
// full-screen toggle changes nothing on the screen, yet SDL then reports (and sizes the
// window surface to) the desktop's size until the window is resized.
void readWindowSize(SdlState& s) {
  SDL_GetWindowSize(s.window, &s.width, &s.height);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(s.window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  if (XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height, &border, &depth) &&
      width > 0 && height > 0) {
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(height);
  }
}

// Draws the kept frame scaled into a 32-bit surface, laid out for the window's real size,
// black around it.
void drawFrame(SdlState& s, SDL_Surface* target) {
  const int width = target->w;
  const int height = target->h;
  std::array<Uint32, 256> palette{};
  for (int i = 0; i < 256; ++i) {
    if (!s.refreshOn) {
      palette[i] = SDL_MapRGB(target->format, 0, 0, 0);
      continue;
    }
    const auto level = [&](int c) { return static_cast<Uint8>((s.colours[i * 3 + c] & 0x3F) * 255 / 63); };
    palette[i] = SDL_MapRGB(target->format, level(0), level(1), level(2));
  }
  const Uint32 black = SDL_MapRGB(target->format, 0, 0, 0);
  const Geometry g = fitScreen(s.width, s.height);
  // The surface can be larger or smaller than the window; what lies outside it is cut off.
  const int left = std::clamp(g.offsetX, 0, width);
  const int right = std::clamp(g.offsetX + screenWidth * g.scale, left, width);
  const int top = std::clamp(g.offsetY, 0, height);
  const int bottom = std::clamp(g.offsetY + screenHeight * g.scale, top, height);

  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  auto row = [&](int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch); };
  for (int y = 0; y < height; ++y) {
    Uint32* out = row(y);
    if (y < top || y >= bottom) {
      std::fill(out, out + width, black);
      continue;
    }
    const int sourceY = (y - g.offsetY) / g.scale;
    if (y > top && (y - 1 - g.offsetY) / g.scale == sourceY) {
      std::copy(row(y - 1), row(y - 1) + width, out);  // the same screen line again
      continue;
    }
    std::fill(out, out + left, black);
    std::fill(out + right, out + width, black);
    const uint8_t* source = s.pixels.data() + sourceY * screenWidth;
    int sourceX = (left - g.offsetX) / g.scale;
    int repeat = (left - g.offsetX) % g.scale;
    for (int x = left; x < right; ++x) {
      out[x] = palette[source[sourceX]];
      if (++repeat == g.scale) {
        repeat = 0;
        ++sourceX;
      }
    }
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

// Puts the kept frame on the window now.
void showFrame(SdlState& s) {
  if (!s.window || !s.shown) return;
  s.framePending = false;
  s.lastPresent = nowMs();
  SDL_Surface* surface = SDL_GetWindowSurface(s.window);
  if (!surface) return;
  if (surface->format->BytesPerPixel == 4) {
    drawFrame(s, surface);
  } else {
    if (!s.staging || s.staging->w != surface->w || s.staging->h != surface->h) {
      SDL_FreeSurface(s.staging);
      s.staging = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (!s.staging) return;
    }
    drawFrame(s, s.staging);
    SDL_BlitSurface(s.staging, nullptr, surface, nullptr);
  }
  SDL_UpdateWindowSurface(s.window);
}

double msUntilDue(const SdlState& s) { return s.lastPresent + s.frameInterval - nowMs(); }

void showPendingIfDue(SdlState& s) {
  if (s.framePending && msUntilDue(s) <= 0) showFrame(s);
}

// Shows the pending frame, waiting for the refresh interval to run out first.
void showPendingNow(SdlState& s) {
  if (!s.framePending) return;
  const double wait = msUntilDue(s);
  if (wait > 0) SDL_Delay(static_cast<Uint32>(std::ceil(wait)));
  showFrame(s);
}

void mapPointer(const SdlState& s, int windowX, int windowY, InputEvent& event) {
  const Geometry g = fitScreen(s.width, s.height);
  event.x = std::clamp((windowX - g.offsetX) / g.scale, 0, screenWidth - 1);
  event.y = std::clamp((windowY - g.offsetY) / g.scale, 0, screenHeight - 1);
}

void queueKey(SdlState& s, int key, int scan) {
  InputEvent event;
  event.type = EventType::Key;
  event.key = key;
  event.scan = scan;
  s.queued.push_back(event);
}

void toggleFullScreen(SdlState& s) {
  const bool full = SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // A window manager answers later with a size change; without one nothing changes but SDL's
  // idea of the size, so the picture is laid out again now.
  readWindowSize(s);
  if (s.shown) s.framePending = true;
}

void takeKeyDown(SdlState& s, const SDL_KeyboardEvent& key) {
  const Uint16 mod = key.keysym.mod;
  const SDL_Keycode sym = key.keysym.sym;
  s.textBlocked = isCombination(mod);
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  if (sym == SDLK_F11 || (enter && (mod & KMOD_ALT))) {
    if (!key.repeat) toggleFullScreen(s);
    return;
  }
  if (sym == SDLK_PAUSE && (mod & KMOD_CTRL)) {
    InputEvent event;
    event.type = EventType::Break;
    s.queued.push_back(event);
    return;
  }
  if (s.textBlocked) return;
  if (enter) return queueKey(s, 13, 0);
  switch (sym) {
    case SDLK_ESCAPE: return queueKey(s, 27, 0);
    case SDLK_BACKSPACE: return queueKey(s, 8, 0);
    case SDLK_TAB: return queueKey(s, 9, 0);
    default: break;
  }
  if (const int scan = extendedScan(sym)) return queueKey(s, 0, scan);
  // Whether a keypad key types shows only in the text event that follows its key event, with
  // the layout's character (a German keypad's decimal key types ","). SDL's Num Lock flag
  // is no guide: it misses a lock set without a key press (numlockx, the desktop's settings).
  s.keypadPending = keypadScan(key.keysym.scancode);
  // The amounts' decimal sign is ",": a US layout's "." there would be dropped (7.5 becomes 75).
  s.decimalKeyDown =
      key.keysym.scancode == SDL_SCANCODE_KP_PERIOD || key.keysym.scancode == SDL_SCANCODE_KP_DECIMAL;
}

void releaseKeypad(SdlState& s) {
  if (s.keypadPending != 0) queueKey(s, 0, s.keypadPending);
  s.keypadPending = 0;
  s.decimalKeyDown = false;
}

void takeText(SdlState& s, const char* text) {
  s.keypadPending = 0;
  if (s.textBlocked) return;
  if (s.decimalKeyDown) {
    s.decimalKeyDown = false;
    return queueKey(s, ',', 0);
  }
  for (uint32_t code : decodeUtf8(text)) {
    const int key = typedCp437(code);
    if (key != 0) queueKey(s, key, 0);
  }
}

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
  if (e.type != SDL_TEXTINPUT && e.type != SDL_KEYUP) releaseKeypad(s);
  switch (e.type) {
    case SDL_QUIT: {
      InputEvent event;
      event.type = EventType::Quit;
      s.queued.push_back(event);
      break;
    }
    case SDL_KEYDOWN:
      takeKeyDown(s, e.key);
      break;
    case SDL_TEXTINPUT:
      takeText(s, e.text.text);
      break;
    case SDL_MOUSEMOTION: {
      InputEvent event;
      event.type = EventType::MouseMove;
      mapPointer(s, e.motion.x, e.motion.y, event);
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
      mapPointer(s, e.button.x, e.button.y, event);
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
          readWindowSize(s);
          showFrame(s);
          break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          readRefreshRate(s);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST: {
          s.buttons = 0;
          s.textBlocked = false;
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

// Runs `open` with the standard error stream sent to /dev/null. The sound and display
// libraries SDL loads print their probing (ALSA's "cannot find card" on a machine without a
// sound card, libwayland's XDG_RUNTIME_DIR line) to the user's terminal; SDL's own answer,
// success or SDL_GetError, is what counts and what the program reports.
template <typename Open>
auto withLibraryChatterSilenced(Open open) {
  std::fflush(stderr);
  const int saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool silenced = saved >= 0 && null >= 0 && dup2(null, 2) >= 0;
  if (null >= 0) close(null);
  const auto result = open();
  if (silenced) {
    std::fflush(stderr);
    dup2(saved, 2);
  }
  if (saved >= 0) close(saved);
  return result;
}

void openAudio(SdlState& s) {
  s.audioTried = true;
  if (withLibraryChatterSilenced([] { return SDL_InitSubSystem(SDL_INIT_AUDIO); }) != 0) return;
  SDL_AudioSpec want{};
  want.freq = audioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;  // about 12 ms, so a tone starts and stops promptly
  want.callback = fillTone;
  want.userdata = &s.tone;
  SDL_AudioSpec have{};
  s.audio = withLibraryChatterSilenced([&] { return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0); });
  if (s.audio == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Turns the bytes of the signal handlers' pipe into events, which end SDL's wait; signals
// themselves go to the other threads.
void readWakeups(int fd) {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) {
    char byte = 0;
    const ssize_t got = read(fd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || byte == StopReaderByte) return;
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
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
  if (withLibraryChatterSilenced([] { return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }) != 0) {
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
  SDL_Rect usable{0, 0, screenWidth, screenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, screenWidth, screenHeight};
  const int scale = fitScreen(usable.w, usable.h).scale;
  state->window = SDL_CreateWindow("Talvero", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenWidth * scale,
                                   screenHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!state->window) {
    error = SDL_GetError();
    SDL_Quit();
    return false;
  }
  if (SDL_Surface* icon = drawIcon()) {
    SDL_SetWindowIcon(state->window, icon);
    SDL_FreeSurface(icon);
  }
  readRefreshRate(*state);
  readWindowSize(*state);
  SDL_StartTextInput();
  SDL_ShowCursor(SDL_DISABLE);  // like the DOS mouse driver, hidden until the program shows it
  state->started = true;
  state->shown = false;
  state->framePending = false;
  state->lastPresent = -1e9;
  state->buttons = 0;
  state->textBlocked = false;
  state->queued.clear();
  openWakeupPipe();
  if (wakeupReadEnd() >= 0) state->wakeupReader = std::thread(readWakeups, wakeupReadEnd());
  return true;
}

void SdlBackend::stop() {
  if (!state->started) return;
  if (state->wakeupReader.joinable()) {
    stopWakeupReader();
    state->wakeupReader.join();  // before SDL_Quit: it pushes events
  }
  if (state->audio != 0) {
    SDL_CloseAudioDevice(state->audio);
    state->audio = 0;
  }
  if (state->audioTried) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  state->audioTried = false;
  SDL_FreeSurface(state->staging);
  state->staging = nullptr;
  SDL_DestroyWindow(state->window);
  state->window = nullptr;
  state->shown = false;
  SDL_Quit();
  state->started = false;
}

void SdlBackend::present(const uint8_t* pixels, const uint8_t* colours, bool refreshOn) {
  SdlState& s = *state;
  if (!s.started) return;
  std::copy(pixels, pixels + s.pixels.size(), s.pixels.begin());
  std::copy(colours, colours + s.colours.size(), s.colours.begin());
  s.refreshOn = refreshOn;
  if (!s.shown) {
    if (!refreshOn) return;  // hidden until there is something to see
    SDL_ShowWindow(s.window);
    s.shown = true;
    readWindowSize(s);
  }
  s.framePending = true;
  showPendingIfDue(s);
}

bool SdlBackend::pollEvent(InputEvent& event) {
  SdlState& s = *state;
  if (!s.started) return false;
  showPendingIfDue(s);
  SDL_Event e;
  while (s.queued.empty() && SDL_PollEvent(&e)) takeSdlEvent(s, e);
  if (s.queued.empty()) releaseKeypad(s);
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
    // A paused device's thread still wakes every period; the next tone opens it again.
    if (s.audio != 0 && !s.sounding) {
      SDL_CloseAudioDevice(s.audio);
      s.audio = 0;
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      s.audioTried = false;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timeoutMs = msUntilMidnight(now.tv_sec, now.tv_nsec);
  }
  if (s.framePending) {
    // Wait for input only until the frame may be shown, then show it.
    const double due = msUntilDue(s);
    if (due > 0) {
      const int wait = std::min(timeoutMs, static_cast<int>(std::ceil(due)));
      if (SDL_WaitEventTimeout(nullptr, wait)) return;
      timeoutMs -= wait;
    }
    showFrame(s);
    if (timeoutMs <= 0) return;
  }
  SDL_WaitEventTimeout(nullptr, std::max(timeoutMs, 0));
}

uint32_t SdlBackend::milliseconds() { return SDL_GetTicks(); }

void SdlBackend::sleep(uint32_t ms) { SDL_Delay(ms); }

void SdlBackend::waitRetrace() {
  SdlState& s = *state;
  if (!s.started) return;
  if (s.framePending) {
    showPendingNow(s);  // it waits out the refresh interval, so it ends at a refresh
    return;
  }
  const double elapsed = nowMs() - s.lastPresent;
  if (elapsed < 0 || elapsed > 1000) {
    SDL_Delay(static_cast<Uint32>(std::ceil(s.frameInterval)));
    return;
  }
  const double next = (std::floor(elapsed / s.frameInterval) + 1) * s.frameInterval;
  SDL_Delay(static_cast<Uint32>(std::ceil(next - elapsed)));
}

void SdlBackend::tone(int hz) {
  SdlState& s = *state;
  if (hz <= 0) {
    if (s.audio != 0) SDL_PauseAudioDevice(s.audio, 1);
    s.sounding = false;
    return;
  }
  if (!s.started) return;
  if (!s.audioTried) openAudio(s);
  if (s.audio == 0) return;
  s.tone.hz.store(std::min(hz, audioRate / 2), std::memory_order_relaxed);
  SDL_PauseAudioDevice(s.audio, 0);
  s.sounding = true;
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
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Talvero", text.c_str(), nullptr);
}

void SdlBackend::showMessage(const std::string& text) { showDesktopMessage(text); }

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
