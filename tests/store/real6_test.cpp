/*
 * Checks a six-byte floating-point format in both directions: known byte patterns, the decoder
 * against the format's arithmetic, cent amounts there and back, and values at the edges of the
 * range. Encoding reports success and fills a buffer; decoding returns the double.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "accounts/amounttext.hpp"
#include "store/real6.hpp"

TEST(Real6, KnownEncodings) {
  struct Case {
    double value;
    Real6 bytes;
  } cases[] = {
      {99999999.0, {0x9B, 0x00, 0xE0, 0x1F, 0xBC, 0x3E}},
      {-99999999.0, {0x9B, 0x00, 0xE0, 0x1F, 0xBC, 0xBE}},
      {1.0, {0x81, 0, 0, 0, 0, 0}},
      {-0.5, {0x80, 0, 0, 0, 0, 0x80}},
      {100.0, {0x87, 0, 0, 0, 0, 0x48}},
      {0.0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Real6 bytes{};
    ASSERT_TRUE(encodeReal6(c.value, bytes));
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(decodeReal6(c.bytes), c.value);
  }
}

TEST(Real6, EveryExponentAndSignDecodesAsTheFormatDefinesIt) {
  // The format's own definition, (1 + fraction / 2^39) x 2^(exponent - 129), against the bytes.
  const uint64_t fractions[] = {0, 1, 2, 0x123456789ULL, (uint64_t{1} << 38), (uint64_t{1} << 39) - 1, 0x5555555555ULL & ((uint64_t{1} << 39) - 1)};
  for (int exponent = 1; exponent <= 255; ++exponent)
    for (const uint64_t fraction : fractions)
      for (const bool negative : {false, true}) {
        // Byte 0 is the exponent and bytes 1 to 5 the fraction, lowest byte first. 100 is 1.5625 x
        // 2^6: exponent 129 + 6 = 0x87, and 0.5625 x 128 = 0x48 in byte 5.
        Real6 bytes{static_cast<uint8_t>(exponent)};
        for (size_t i = 1; i <= 5; ++i) bytes[i] = static_cast<uint8_t>(fraction >> (8 * (i - 1)));
        // The fraction has 39 bits, so it fills byte 5 up to 0x7F at most and leaves the top bit
        // to the sign.
        if (negative) bytes[5] |= 0x80;
        const double magnitude = std::ldexp(1.0 + std::ldexp(static_cast<double>(fraction), -39), exponent - 129);
        ASSERT_EQ(decodeReal6(bytes), negative ? -magnitude : magnitude) << exponent << " " << fraction;
      }
}

TEST(Real6, ExponentZeroIsZeroWhateverFollows) {
  EXPECT_EQ(decodeReal6({0x00, 0xFF, 0x12, 0x34, 0x56, 0xBE}), 0.0);
}

TEST(Real6, EveryCentAmountSurvivesTheRoundTrip) {
  // Steps through the range with a stride that hits every kind of cents value and both bounds.
  for (long long cents = -9999999900LL; cents <= 9999999900LL; cents += 99999991LL) {
    // The stride ends at 9999998300, short of the upper bound; that one comes from -cents in the
    // first round.
    for (long long near : {cents, cents + 1, cents + 50, -cents}) {
      const double amount = static_cast<double>(near) / 100.0;
      if (!inAmountRange(amount)) continue;
      Real6 bytes{};
      ASSERT_TRUE(encodeReal6(amount, bytes));
      // Compared as text, because most cent amounts have no exact binary form and the format keeps
      // fewer bits than a double.
      ASSERT_EQ(plainAmountText(decodeReal6(bytes), 11), plainAmountText(amount, 11)) << near;
    }
  }
  for (double bound : {AmountLimit, -AmountLimit, 0.01, -0.01, 12345678.99}) {
    Real6 bytes{};
    ASSERT_TRUE(encodeReal6(bound, bytes));
    EXPECT_EQ(plainAmountText(decodeReal6(bytes), 11), plainAmountText(bound, 11));
  }
}

TEST(Real6, RefusesWhatItCannotHold) {
  const Real6 untouched = {1, 2, 3, 4, 5, 6};
  for (double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN(), 1e39, -1e300}) {
    Real6 bytes = untouched;
    EXPECT_FALSE(encodeReal6(value, bytes)) << value;
    EXPECT_EQ(bytes, untouched);
  }
  Real6 tiny{};
  // Too small is no failure: the value is stored as zero.
  ASSERT_TRUE(encodeReal6(1e-300, tiny));
  EXPECT_EQ(decodeReal6(tiny), 0.0);
}
