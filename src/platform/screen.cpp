/*
 * Holds the colour registers and the refresh switch, and hands them to the backend together with
 * the framebuffer. Drawing and setPalette only mark a change, which the next presentScreen shows;
 * waits and retraces call it first, so the picture is current while the program pauses.
 */
#include "platform/screen.hpp"

#include "platform/backend.hpp"
#include "platform/graphics.hpp"
#include "platform/input.hpp"

ColourTable normalPalette{};
ColourTable blackPalette{};
bool firstWindowFades = false;

namespace {

ColourTable colourRegisters{};
bool refreshOn = true;
bool paletteChanged = true;

void present() {
  backend().present(framebufferPixels(), colourRegisters.data(), refreshOn);
  markPresented();
  paletteChanged = false;
}

}  // namespace

void startScreen() {
  static const uint8_t egaColours[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63},  {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  colourRegisters.fill(0);
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) colourRegisters[i * 3 + c] = egaColours[i][c];
  blackPalette.fill(0);
  refreshOn = true;
  paletteChanged = true;
}

void biosWait(unsigned ms) {
  presentScreen();
  serviceBreak();
  // Only the low 16 bits count: 70000 waits 4464 ms.
  if (ms > 0) backend().sleep(ms & 0xFFFF);
}

void playTone(int hz, unsigned ms) {
  backend().tone(hz);
  biosWait(ms);
  backend().tone(0);
}

void waitVerticalRetrace() {
  presentScreen();
  backend().waitRetrace();
}

void getPalette(ColourTable& table) { table = colourRegisters; }

void setPalette(const ColourTable& table) {
  colourRegisters = table;
  paletteChanged = true;
}

const ColourTable& currentPalette() { return colourRegisters; }

void fadePalette(const ColourTable& target) {
  const ColourTable goal = target;
  // The largest distance is 63 units, so 64 steps reach any goal within 0..63; a component that
  // arrives early stays there.
  for (int step = 0; step < 64; ++step) {
    biosWait(20);
    waitVerticalRetrace();
    for (size_t i = 0; i < colourRegisters.size(); ++i) {
      const uint8_t value = colourRegisters[i] & 0x3F;
      colourRegisters[i] = value < goal[i] ? value + 1 : value > goal[i] ? value - 1 : value;
    }
    // The registers were written without setting paletteChanged, so presentScreen could miss this
    // step.
    present();
  }
}

void setScreenRefresh(bool on) {
  refreshOn = on;
  // Presents unconditionally, for presentScreen does not look at the refresh switch.
  present();
}

bool screenRefreshOn() { return refreshOn; }

void wipeScreen(int colour) {
  setColor(colour);
  // The last outline is flat, from (240, 240) to (400, 240); edges at 640 and 480 are clipped.
  for (int i = 0; i <= 240; ++i) rectangle(i, i, 640 - i, 480 - i);
}

// The program runs in a window and leaves the terminal's cursor as it found it.
void hideTextCursor() {}
void restoreTextCursor() {}

bool presentScreen() {
  if (!framebufferChanged() && !paletteChanged) return false;
  present();
  return true;
}
