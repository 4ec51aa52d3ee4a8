// Real6 on arbitrary doubles and arbitrary stored bytes: which values the format refuses,
// how close a stored value reads back, and that an amount in cents survives the disk.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "accounts/amounttext.hpp"
#include "fuzzcheck.hpp"
#include "store/real6.hpp"

namespace {

std::string describe(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (%a)", value, value);
  return text;
}

// The largest Real6 is (2 - 2^-39) x 2^126; a value from halfway to the next power of two up
// rounds out of the format.
const double largestReal6 = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
const double firstRefused = std::ldexp(2.0 - std::ldexp(1.0, -40), 126);
const double smallestReal6 = std::ldexp(1.0, -128);

void checkValue(double value) {
  const Real6 untouched = {0xA5, 0x5A, 0xA5, 0x5A, 0xA5, 0x5A};
  Real6 bytes = untouched;
  if (!encodeReal6(value, bytes)) {
    FUZZ_CHECK(!std::isfinite(value) || std::fabs(value) >= firstRefused, "refused " + describe(value));
    FUZZ_CHECK(bytes == untouched, "bytes changed for refused " + describe(value));
    return;
  }
  FUZZ_CHECK(std::isfinite(value) && std::fabs(value) < firstRefused, "stored " + describe(value));
  const double back = decodeReal6(bytes);
  if (back == 0) {
    FUZZ_CHECK(std::fabs(value) < smallestReal6, describe(value) + " read back as 0");
    FUZZ_CHECK(bytes == (Real6{0, 0, 0, 0, 0, 0}), "zero stored with bytes left in the fraction");
    return;
  }
  FUZZ_CHECK(std::signbit(back) == std::signbit(value), describe(value) + " read back as " + describe(back));
  FUZZ_CHECK(std::fabs(back) <= largestReal6, describe(value) + " read back as " + describe(back));
  // Rounded to 39 fraction bits: off by at most half a unit of the last one.
  FUZZ_CHECK(std::fabs(back - value) <= std::ldexp(std::fabs(value), -40),
             describe(value) + " read back as " + describe(back));
  // A value with no more than the format's 40 significant bits comes back exactly.
  int exponent = 0;
  const double mantissa = std::frexp(std::fabs(value), &exponent);
  const bool fits = std::ldexp(mantissa, 40) == std::floor(std::ldexp(mantissa, 40));
  if (fits && std::fabs(value) >= smallestReal6)
    FUZZ_CHECK(back == value, describe(value) + " read back as " + describe(back));
}

void checkStored(const Real6& bytes) {
  const double value = decodeReal6(bytes);
  FUZZ_CHECK(std::isfinite(value), "decoded " + describe(value));
  if (bytes[0] == 0) {
    FUZZ_CHECK(value == 0, "exponent 0 read as " + describe(value));
    return;
  }
  FUZZ_CHECK(std::fabs(value) >= smallestReal6 && std::fabs(value) <= largestReal6, "decoded " + describe(value));
  // Every stored value is written back as the same six bytes.
  Real6 again{};
  FUZZ_CHECK(encodeReal6(value, again), "decoded " + describe(value) + " refused");
  FUZZ_CHECK(again == bytes, "decoded " + describe(value) + " written back differently");
}

// An amount of whole cents in the amount range shows the same text after the disk.
void checkAmount(uint64_t bits) {
  const auto cents = static_cast<int64_t>(bits % 19999999999ULL) - 9999999999LL;
  const double amount = static_cast<double>(cents) / 100.0;
  Real6 bytes{};
  FUZZ_CHECK(encodeReal6(amount, bytes), "amount " + describe(amount) + " refused");
  const double back = decodeReal6(bytes);
  FUZZ_CHECK(plainAmountText(back, 0) == plainAmountText(amount, 0),
             "amount " + plainAmountText(amount, 0) + " read back as " + plainAmountText(back, 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t at = 0; at + 8 <= size; at += 8) {
    double value = 0;
    uint64_t bits = 0;
    std::memcpy(&value, data + at, 8);
    std::memcpy(&bits, data + at, 8);
    checkValue(value);
    checkAmount(bits);
  }
  for (size_t at = 0; at + 6 <= size; at += 6) {
    Real6 bytes{};
    std::memcpy(bytes.data(), data + at, 6);
    checkStored(bytes);
  }
  return 0;
}
