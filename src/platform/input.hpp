// Mouse and keyboard as the screens poll them, the key buffer of 15 keys, and the two ways
// the outside can interrupt: Ctrl-Break (a tone, nothing else) and a request to quit.
#pragma once


extern bool mousePresent;

bool detectMouse();
void getMousePosition(int& x, int& y);
// Bit 0 left, bit 1 right, bit 2 middle. A press seen since the last call reads as down once.
int getMouseButtons();
// The mouse wheel's notches turned since the last call or the start of this wait (takes in
// waiting events first, but never waits for one): positive away from the user (up), negative
// towards (down).
int takeWheelNotches();
// Called by every screen, dialog, menu or field as it starts waiting for input: a click
// belongs to the screen it was made on, so a button already down (held on from the press
// that opened this wait) reads as released until it has been let go.
void startWaiting();
// Shows or hides the pointer, once: repeated calls with the same value do nothing.
void setMouseCursor(bool visible);
bool mouseInRect(int x1, int y1, int x2, int y2);  // edges included, corners in any order
void swapIntegers(int& a, int& b);

// What a screen waiting for the user reads, as bits: keys always, and the mouse buttons read
// as left or right alone, the wheel.
enum UserInputKind : unsigned { LeftClick = 1, RightClick = 2, WheelTurn = 4 };
constexpr unsigned Clicks = LeftClick | RightClick;

// What ended a screen's wait: a key waits to be read (with readKey or readKeyCode, as the
// screen reads keys), or the buttons read as one of the states asked for, or the wheel turned.
struct UserInput {
  bool keyed = false;
  int buttons = 0;
  int notches = 0;
};

// The one wait of a screen that waits for the user (a menu, a box, a field, a list, the
// editor's command loop, a dialog): looks first, so that input already there (keys typed
// ahead, a click, a button still held from a press) is answered at once, and otherwise sleeps
// until the next event: nothing wakes it but input, a signal, the window closed, midnight.
// What the user confirmed goes to disk as it starts (the file layer's hook).
UserInput nextUserInput(unsigned kinds = Clicks, const char* where = __builtin_FUNCTION());

// The step before every sleep on input: what the user confirmed goes to disk (the file layer's
// hook), the picture is shown, and then, unless input of `kinds` (keys always) was taken in
// and not yet read, the program sleeps in the operating system until the next event. A break
// is sounded here, and a quit request is thrown here, with everything on disk.
void waitForUser(unsigned kinds, const char* where = __builtin_FUNCTION());

// The same step and sleep for a loop that waits on something outside the window (the print
// spooler): it ends after `ms` too, whatever came in.
void waitForUserOrTimeout(int ms, const char* where = __builtin_FUNCTION());

// Waits for a key and answers its code; an extended key answers its scan code. The rest of
// the key buffer is then emptied up to the next extended key.
int readKey(const char* where = __builtin_FUNCTION());
// Reads one key as readKey does, but leaves the rest of the buffer for the next call (the
// fields take every key typed ahead), and tells whether the code is an extended key's
// scan code, so Del ('S') and Up ('H') can be told from typed capitals.
int readKeyCode(bool& extended, const char* where = __builtin_FUNCTION());
// True when a key waits (polls first, never waits).
bool keyPressed();

// Takes the backend's events into the key buffer and mouse state, presenting the screen first
// and sounding a break. Never waits: a report, a wipe or a pause polls between its steps at
// full speed, and only the waits above sleep.
void pollInput();

// Called before every sleep on input and as every screen begins to wait for the user: tv
// commits there what the user confirmed (set by the program, not by the file layer, which
// knows nothing of input). Answers the hook set before.
using InputWaitHook = void (*)();
InputWaitHook setInputWaitHook(InputWaitHook hook);

// Thrown from a wait once the window was closed or the process asked to end.
struct QuitRequested {};

// SIGINT sounds the break tone; SIGTERM and SIGHUP end the program normally.
void installSignalHandlers();
// True once those handlers took SIGTERM or SIGHUP: a wait outside the window (a message
// window) that begins after it ends at once.
bool quitSignalled();
// Sounds the break tone (1000 Hz, 2500 ms) when a break was requested since the last call.
void serviceBreak();

// Forgets keys, buttons, pointer state and pending requests (a new run, or a test).
void resetInput();
