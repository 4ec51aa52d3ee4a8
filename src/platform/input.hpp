// Mouse and keyboard as the screens poll them, the key buffer of 15 keys, and the two ways
// the outside can interrupt: Ctrl-Break (a tone, nothing else) and a request to quit.
#pragma once

extern bool mousePresent;

bool detectMouse();
void getMousePosition(int& x, int& y);
// Bit 0 left, bit 1 right, bit 2 middle. A press seen since the last call reads as down once.
int getMouseButtons();
// The mouse wheel's notches turned since the last call or the start of this wait, as the
// polls of keyPressed and getMouseButtons took them in: positive away from the user (up),
// negative towards (down). It does not poll itself, so a wait loop keeps its two polls a
// round and a key or click that came in with one is read without a wait between.
int takeWheelNotches();
// Called by every screen, dialog, menu or field as it starts waiting for input: a click
// belongs to the screen it was made on, so a button already down (held on from the press
// that opened this wait) reads as released until it has been let go.
void startWaiting();
// Shows or hides the pointer, once: repeated calls with the same value do nothing.
void setMouseCursor(bool visible);
bool mouseInRect(int x1, int y1, int x2, int y2);  // edges included, corners in any order
void swapIntegers(int& a, int& b);

// Waits for a key and answers its code; an extended key answers its scan code. The rest of
// the key buffer is then emptied up to the next extended key.
int readKey();
// Reads one key as readKey does, but leaves the rest of the buffer for the next call (the
// fields take every key typed ahead), and tells whether the code is an extended key's
// scan code, so Del ('S') and Up ('H') can be told from typed capitals.
int readKeyCode(bool& extended);
// True when a key waits (polls first).
bool keyPressed();

// Takes the backend's events into the key buffer and mouse state, presenting the screen first.
// A poll that finds nothing right after something was drawn returns at once; a second empty
// poll waits in the operating system for up to 100 ms. A pending quit request is thrown here.
void pollInput();

// Keeps the window served while the program waits for something outside it (the print
// spooler): the picture shown, events taken in, a break sounded and a quit request thrown,
// as pollInput does, but never waiting, so the caller decides how long it waits and on what.
void serviceWindow();

// Called at every poll, before the program waits for input: the file layer commits there
// what the user has confirmed.
void setInputWaitHook(void (*hook)());

// Thrown from a poll once the window was closed or the process asked to end.
struct QuitRequested {};

// SIGINT sounds the break tone; SIGTERM and SIGHUP end the program normally.
void installSignalHandlers();
// Sounds the break tone (1000 Hz, 2500 ms) when a break was requested since the last call.
void serviceBreak();

// Forgets keys, buttons, pointer state and pending requests (a new run, or a test).
void resetInput();
