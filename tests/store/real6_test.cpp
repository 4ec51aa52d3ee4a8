/*
 * Checks the conversion between double and the six-byte real format in both directions. Known byte
 * patterns pin the layout, amounts must give the same text after a round trip, and unsuitable
 * values must be refused. encodeReal6 fills the bytes handed to it and reports success as its
 * result, so each test looks at that result before it relies on the bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "accounts/amounttext.hpp"
#include "store/real6.hpp"

// For 100.0 the first byte 0x87 is 0x81 + 6, an exponent of 6, and 0x48 / 0x80 = 0.5625 is the
// fraction: 1.5625 * 64 = 100. The top bit of the last byte is the sign.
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

TEST(Real6, ExponentZeroIsZeroWhateverFollows) {
  EXPECT_EQ(decodeReal6({0x00, 0xFF, 0x12, 0x34, 0x56, 0xBE}), 0.0);
}

TEST(Real6, EveryCentAmountSurvivesTheRoundTrip) {
  // Steps through the range with a stride that hits every kind of cents value and both bounds.
  for (long long cents = -9999999900LL; cents <= 9999999900LL; cents += 99999991LL) {
    // The stride stops at 9999998300, so the upper bound is reached only by -cents on the first
    // pass.
    for (long long near : {cents, cents + 1, cents + 50, -cents}) {
      const double amount = static_cast<double>(near) / 100.0;
      if (!inAmountRange(amount)) continue;
      Real6 bytes{};
      ASSERT_TRUE(encodeReal6(amount, bytes));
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
  // Too small is no failure: the value becomes zero and the call still succeeds.
  Real6 tiny{};
  ASSERT_TRUE(encodeReal6(1e-300, tiny));
  EXPECT_EQ(decodeReal6(tiny), 0.0);
}
