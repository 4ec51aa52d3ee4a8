// Keeps the libraries SDL loads from talking to the user's terminal while they start.
#pragma once

#include <functional>

// Runs `open` with the standard error stream sent to /dev/null. The sound and display
// libraries SDL loads print their probing (ALSA's "cannot find card" on a machine without a
// sound card, libwayland's XDG_RUNTIME_DIR line) to the user's terminal; SDL's own answer,
// success or SDL_GetError, is what counts and what the program reports.
void withLibraryChatterSilenced(const std::function<void()>& open);
