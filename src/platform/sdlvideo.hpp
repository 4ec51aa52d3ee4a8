// The window's picture: the kept 640 x 480 frame integer-scaled and centred in the window's
// real size (read from the X server where there is one), shown at most once a refresh, and
// the program's icon.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.hpp"

constexpr int sdlScreenWidth = 640;
constexpr int sdlScreenHeight = 480;

struct SdlVideo {
  SDL_Window* window = nullptr;
  bool shown = false;
  // The window's real size, for which the picture is laid out and the pointer mapped.
  int width = sdlScreenWidth;
  int height = sdlScreenHeight;
  double frameInterval = 1000.0 / 60;
  double lastPresent = -1e9;
  bool framePending = false;  // the kept frame is newer than the window's picture

  std::vector<uint8_t> pixels = std::vector<uint8_t>(sdlScreenWidth * sdlScreenHeight, 0);
  std::array<uint8_t, 768> colours{};
  bool refreshOn = false;
  SDL_Surface* staging = nullptr;  // for window surfaces that are not 32 bits a pixel
  std::string title = "Talvero";
};

// Creates the hidden window, as large as the desktop's usable area takes at a whole scale,
// with its icon. False when SDL has none to give (SDL_GetError says why).
bool openWindow(SdlVideo& video);
void closeWindow(SdlVideo& video);
// The title (UTF-8) of the window, now and when it is opened again.
void setWindowTitle(SdlVideo& video, const std::string& title);

void readRefreshRate(SdlVideo& video);
// Reads the window's size from the X server where there is one. Without a window manager a
// full-screen toggle changes nothing on the screen, yet SDL then reports (and sizes the
// window surface to) the desktop's size until the window is resized.
void readWindowSize(SdlVideo& video);
void toggleFullScreen(SdlVideo& video);

// Keeps the frame and shows it when a refresh is due; the window appears with the first
// frame that has something to see.
void keepFrame(SdlVideo& video, const uint8_t* pixels, const uint8_t* colours, bool refreshOn);
// Puts the kept frame on the window now.
void showFrame(SdlVideo& video);
// How long until the next frame may be shown; 0 or less when it may be shown now.
double msUntilDue(const SdlVideo& video);
void showPendingIfDue(SdlVideo& video);
// Returns at the start of the next refresh, showing the pending frame there.
void waitForRefresh(SdlVideo& video);

// A pointer position in the window as the screen pixel under it, clamped to the screen.
void mapPointer(const SdlVideo& video, int windowX, int windowY, InputEvent& event);
