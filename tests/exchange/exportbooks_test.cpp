// The export's texts and amounts appended in place are those its string forms give.
#include "exchange/exportbooks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "accounts/amounttext.hpp"

namespace {

TEST(ExportBooks, AppendedAmountsReadAsPlainAmountText) {
  // Rounding half away from zero, zero cents without a sign, and beyond 2^53, where every
  // double is whole, or no number at all.
  const double amounts[] = {0,      -0.0,   0.004,        -0.004,          0.005,
                            -0.005, 1.255,  -1.255,       12.34,           -99.99,
                            100,    1e6 / 7, -1e6 / 7,    123456789.125,   9007199254740991.0 / 100,
                            9007199254740992.0, -1e300,   std::numeric_limits<double>::infinity(), std::nan("")};
  for (const double amount : amounts) {
    // After text already there, as the export appends it.
    std::string text = "x";
    appendAmountText(text, amount);
    std::string expected = "x";
    expected += plainAmountText(amount, 0);
    EXPECT_EQ(text, expected) << amount;
  }
}

TEST(ExportBooks, AppendedTextsReadAsExportText) {
  std::string every;
  for (int code = 0; code < 256; ++code) every += static_cast<char>(code);
  for (const std::string& cp437 : {every, std::string("M\x9aLLER  "), std::string("   "), std::string(""),
                                   std::string("A\0 ", 3)}) {
    std::string text = "x";
    appendExportText(text, cp437);
    std::string expected = "x";
    expected += exportText(cp437);
    EXPECT_EQ(text, expected);
  }
}

}  // namespace
