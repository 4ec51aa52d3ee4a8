// The account adjustment at start-up: brings every account up to date once a day.
#pragma once

#include <string>

// Runs between the start-up checks and the main menu; may show the first window.
void runAccountAdjustment();
