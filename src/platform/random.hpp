// The one pseudo-random generator of the program (the information screen's colours):
// seeded from the clock in the window, fixed in the headless backend.
#pragma once

#include <cstdint>

// 0 <= result < n.
int randomBelow(int n);
void seedRandom(uint32_t seed);
