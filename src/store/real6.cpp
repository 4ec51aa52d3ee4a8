#include "store/real6.hpp"

#include <bit>
#include <cmath>

double decodeReal6(const Real6& bytes) {
  if (bytes[0] == 0) return 0.0;
  uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | bytes[i];
  fraction &= (uint64_t{1} << 39) - 1;
  // (1 + fraction / 2^39) x 2^(exponent - 129) is a normal double for every exponent 1..255, its
  // 39 bits of fraction the top of the double's 52: put together bit by bit, it is exactly
  // what the sum and the two scalings give, without a call for either.
  const uint64_t sign = (bytes[5] & 0x80) ? uint64_t{1} << 63 : 0;
  const uint64_t exponent = static_cast<uint64_t>(bytes[0]) - 129 + 1023;
  return std::bit_cast<double>(sign | exponent << 52 | fraction << 13);
}

bool encodeReal6(double value, Real6& bytes) {
  if (!std::isfinite(value)) return false;
  if (value == 0.0) {
    bytes = {0, 0, 0, 0, 0, 0};
    return true;
  }
  const bool negative = value < 0;
  int exponent = 0;
  // frexp gives a mantissa in [0.5, 1); the format's is in [1, 2).
  const double mantissa = std::frexp(std::fabs(value), &exponent) * 2.0;
  exponent -= 1;
  uint64_t fraction = static_cast<uint64_t>(std::llround(std::ldexp(mantissa - 1.0, 39)));
  // Must precede the range checks, since the carry can push the exponent past 255.
  if (fraction >> 39) {  // rounded up to the next power of two
    fraction = 0;
    exponent += 1;
  }
  const int biased = exponent + 129;
  if (biased > 255) return false;
  if (biased < 1) {
    bytes = {0, 0, 0, 0, 0, 0};
    return true;
  }
  bytes[0] = static_cast<uint8_t>(biased);
  for (int i = 1; i <= 5; ++i) {
    bytes[i] = static_cast<uint8_t>(fraction & 0xFF);
    fraction >>= 8;
  }
  // The fraction is below 2^39, so this bit is still free.
  if (negative) bytes[5] |= 0x80;
  return true;
}
