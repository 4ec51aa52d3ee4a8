#include "platform/sdlvideo.hpp"

#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>

#include "platform/font.hpp"

namespace {

constexpr int screenWidth = sdlScreenWidth;
constexpr int screenHeight = sdlScreenHeight;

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

// Draws the kept frame scaled into a 32-bit surface, laid out for the window's real size,
// black around it.
void drawFrame(SdlVideo& s, SDL_Surface* target) {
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

// SDL passes the title to X through the C library's locale, which stays "C" in this program:
// the window manager would read the dash as three Latin-1 letters and keep the first title in
// _NET_WM_NAME. On X11 both names are set as UTF-8 here.
void setX11Title(SDL_Window* window, const std::string& title) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
  for (const char* name : {"WM_NAME", "_NET_WM_NAME"})
    XChangeProperty(display, info.info.x11.window, XInternAtom(display, name, False), utf8, 8, PropModeReplace, bytes,
                    static_cast<int>(title.size()));
  XFlush(display);
}

// Shows the pending frame, waiting for the refresh interval to run out first.
void showPendingNow(SdlVideo& s) {
  if (!s.framePending) return;
  const double wait = msUntilDue(s);
  if (wait > 0) SDL_Delay(static_cast<Uint32>(std::ceil(wait)));
  showFrame(s);
}

}  // namespace

bool openWindow(SdlVideo& s) {
  SDL_Rect usable{0, 0, screenWidth, screenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, screenWidth, screenHeight};
  const int scale = fitScreen(usable.w, usable.h).scale;
  s.window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenWidth * scale,
                              screenHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!s.window) return false;
  setX11Title(s.window, s.title);
  if (SDL_Surface* icon = drawIcon()) {
    SDL_SetWindowIcon(s.window, icon);
    SDL_FreeSurface(icon);
  }
  readRefreshRate(s);
  readWindowSize(s);
  s.shown = false;
  s.framePending = false;
  s.lastPresent = -1e9;
  return true;
}

void closeWindow(SdlVideo& s) {
  SDL_FreeSurface(s.staging);
  s.staging = nullptr;
  SDL_DestroyWindow(s.window);
  s.window = nullptr;
  s.shown = false;
}

void setWindowTitle(SdlVideo& s, const std::string& title) {
  s.title = title;
  if (!s.window) return;
  SDL_SetWindowTitle(s.window, s.title.c_str());
  setX11Title(s.window, s.title);
}

void readRefreshRate(SdlVideo& s) {
  SDL_DisplayMode mode{};
  const int display = s.window ? SDL_GetWindowDisplayIndex(s.window) : 0;
  const int rate = SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) == 0 ? mode.refresh_rate : 0;
  s.frameInterval = 1000.0 / (rate > 0 ? rate : 60);
}

void readWindowSize(SdlVideo& s) {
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

void toggleFullScreen(SdlVideo& s) {
  const bool full = SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // A window manager answers later with a size change; without one nothing changes but SDL's
  // idea of the size, so the picture is laid out again now.
  readWindowSize(s);
  if (s.shown) s.framePending = true;
}

void keepFrame(SdlVideo& s, const uint8_t* pixels, const uint8_t* colours, bool refreshOn) {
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

void showFrame(SdlVideo& s) {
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

double msUntilDue(const SdlVideo& s) { return s.lastPresent + s.frameInterval - nowMs(); }

void showPendingIfDue(SdlVideo& s) {
  if (s.framePending && msUntilDue(s) <= 0) showFrame(s);
}

void waitForRefresh(SdlVideo& s) {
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

void mapPointer(const SdlVideo& s, int windowX, int windowY, InputEvent& event) {
  const Geometry g = fitScreen(s.width, s.height);
  event.x = std::clamp((windowX - g.offsetX) / g.scale, 0, screenWidth - 1);
  event.y = std::clamp((windowY - g.offsetY) / g.scale, 0, screenHeight - 1);
}
