/*
 * Draws numbers from one shared generator; the bound n must be positive.
 */
#include "platform/random.hpp"

#include <random>

namespace {
std::minstd_rand generator(1);
}

int randomBelow(int n) { return static_cast<int>(generator() % static_cast<uint32_t>(n)); }

void seedRandom(uint32_t seed) { generator.seed(seed == 0 ? 1 : seed); }
