// The 6-byte floating-point format of amounts on disk: exponent biased by 129 (0 means zero),
// a 39-bit fraction stored lowest byte first, the sign in bit 7 of the last byte.
#pragma once

#include <array>
#include <cstdint>

using Real6 = std::array<uint8_t, 6>;

double decodeReal6(const Real6& bytes);

// False for a value the format cannot hold (too large, NaN, infinity); `bytes` then stays
// untouched. Values too small for the format are stored as zero.
bool encodeReal6(double value, Real6& bytes);
