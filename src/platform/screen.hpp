// Services below the graphics: the millisecond wait, the colour table with its fade, the
// screen refresh switch, the screen wipe, the text cursor, and presenting the picture.
#pragma once

#include <array>
#include <cstdint>

// 256 colour registers x red, green, blue, each 0..63.
using ColourTable = std::array<uint8_t, 768>;

// The colour table read at start-up, the all-black one, and whether the first window
// still has to switch the picture on and fade in.
extern ColourTable normalPalette;
extern ColourTable blackPalette;
extern bool firstWindowFades;

// Loads the standard EGA colours and switches the refresh on.
void startScreen();

void biosWait(unsigned ms);
// A tone of hz for ms milliseconds, the program waiting meanwhile (the speaker's beep).
void playTone(int hz, unsigned ms);
void waitVerticalRetrace();

void getPalette(ColourTable& table);
void setPalette(const ColourTable& table);
// 64 steps of 20 ms, each component one unit towards the target per step.
void fadePalette(const ColourTable& target);
const ColourTable& currentPalette();

// While off, the screen shows black; what is drawn meanwhile appears when it is switched on.
void setScreenRefresh(bool on);
bool screenRefreshOn();

// 241 nested rectangle outlines from the border inwards: the whole screen in `colour`.
void wipeScreen(int colour);

// The text-mode cursor of the way back to the terminal; a window has none to change.
void hideTextCursor();
void restoreTextCursor();

// Shows the picture when something changed since it was last shown; true when it did.
bool presentScreen();
