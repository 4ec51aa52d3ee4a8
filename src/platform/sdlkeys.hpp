// The keyboard of the window: SDL's key and text events turned into the DOS key codes the
// screens read. It needs no window, so the whole mapping can be tried on made-up events.
#pragma once

#include <SDL.h>

#include <deque>

#include "platform/backend.hpp"

// What the last key events leave open for the next ones.
struct KeyState {
  bool textBlocked = false;  // the last key went down as a combination, so its text is dropped
  int keypadPending = 0;     // a keypad cursor key, held back until it turns out to type no text
  bool decimalKeyDown = false;  // the keypad's decimal key went down: the text it types is ","
};

// What a key asks of the window besides the codes it types.
enum class KeyCommand { None, ToggleFullScreen };

// Takes one SDL event, in the order SDL delivers them, and queues the keys it makes (Key, or
// Break for Ctrl+Pause) on `out`. Every event is to come here: any but a key's text or its
// release settles a keypad key held back for its text, and losing the focus ends a combination.
KeyCommand translateKeyEvent(KeyState& keys, const SDL_Event& event, std::deque<InputEvent>& out);

// SDL has no more events for now: a keypad key still held back typed nothing, so it is the
// cursor key.
void endKeyEvents(KeyState& keys, std::deque<InputEvent>& out);
