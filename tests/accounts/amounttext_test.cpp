/*
 * Runs the conversions between amount texts and doubles through tables of inputs and expected
 * results. Typed text goes through a lenient reader that takes a comma or a point, plain decimal
 * text through a strict one, and both answer 0 for text they cannot take. In the other direction
 * amounts are rounded to cents and then padded, grouped or placed in columns. The tests share no
 * state, and SCOPED_TRACE names the table row that fails.
 */
#include "accounts/amounttext.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextToNumberCase {
  std::string text;
  double expected;
};

struct NumberToTextCase {
  double amount;
  std::string expected;
};

// A single comma or point is the decimal separator, so "1,000" is 1 and not a thousand, and a
// second one makes the whole text 0. Blanks and letters are skipped, which turns "12 3x4\r" into
// 1234, while a minus between digits gives 0.
TEST(AmountText, ParseAmountTextReadsCommaAndPointAlike) {
  const TextToNumberCase cases[] = {
      {"1234,50", 1234.5},
      {"1234.50", 1234.5},
      {"12", 12},
      {"", 0},
      {"   ", 0},
      {"-0,5", -0.5},
      {"1,234,50", 0},
      {"1,000", 1},
      {"1,000,00", 0},
      {"12 3x4\r", 1234},
      {"-12345678,90", -12345678.9},
      {"1-2", 0},
      // Rounded to the cent, half away from zero, as the amount is shown.
      {"0,005", 0.01},
      {"-0,005", -0.01},
      {"0,0049", 0},
      {"12,345", 12.35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_DOUBLE_EQ(parseAmountText(c.text), c.expected);
  }
}

// Leading blanks pass, so padded text from plainAmountText can be read back, but a trailing blank
// or a tab does not. Exponents too large or too small for a double give 0, not infinity.
TEST(AmountText, DecimalTextToNumberAcceptsOnlyTheWholeGrammar) {
  const TextToNumberCase cases[] = {
      {"    1234.50", 1234.5},
      {"    1234.50 ", 0},
      {".", 0},
      {".5", 0.5},
      {"5.", 5},
      {"-", 0},
      {"+", 0},
      {"", 0},
      {"+7", 7},
      {"-.25", -0.25},
      {"1.5E2", 150},
      {"2e-2", 0.02},
      {"3E+1", 30},
      {"1e", 0},
      {"1e+", 0},
      {"1,5", 0},
      {"1e999", 0},
      {"-1e999", 0},
      {"1e-999", 0},
      {"\t5", 0},
      {"1e99999999999999999999", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_DOUBLE_EQ(decimalTextToNumber(c.text), c.expected);
  }
}

TEST(AmountText, RangeCheckIncludesBothBounds) {
  EXPECT_FALSE(inAmountRange(parseAmountText("99999999,99")));
  EXPECT_TRUE(inAmountRange(parseAmountText("99999999")));
  EXPECT_TRUE(inAmountRange(parseAmountText("-99999999")));
  EXPECT_FALSE(inAmountRange(parseAmountText("-99999999,01")));
}

// The second argument is a minimum width: "    1234.50" fills 11 characters, while "1234567890.12"
// keeps its 13. An amount that rounds to zero loses its minus, as -0.001 shows.
TEST(AmountText, PlainAmountTextPadsButNeverCuts) {
  const NumberToTextCase cases[] = {
      {1234.5, "    1234.50"},
      {-7, "      -7.00"},
      {0, "       0.00"},
      {0.05, "       0.05"},
      {-0.001, "       0.00"},
      {12345678.9, "12345678.90"},
      {-12345678.9, "-12345678.90"},
      {1234567890.12, "1234567890.12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(plainAmountText(c.amount, 11), c.expected);
  }
  EXPECT_EQ(plainAmountText(1.5, 0), "1.50");
}

// Rounding half to even would turn 0.125 into 0.12; here it must be 0.13. The 1e20 row has more
// cents than a 64-bit integer can hold.
TEST(AmountText, RoundsHalfAwayFromZero) {
  // Halves that are exact in binary, so the rounding rule alone decides.
  const NumberToTextCase cases[] = {
      {0.125, "0.13"},   {-0.125, "-0.13"}, {0.375, "0.38"},
      {-0.375, "-0.38"}, {0.625, "0.63"},   {-1234.625, "-1234.63"},
      {0.004, "0.00"},   {-0.004, "0.00"},  {1e20, "100000000000000000000.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(amountEntryText(c.amount), c.expected);
  }
}

TEST(AmountText, AmountEntryTextDropsThePadding) {
  const NumberToTextCase cases[] = {
      {1234.5, "1234.50"},
      {-7, "-7.00"},
      {0, "0.00"},
      {1234567890.12, "1234567890.12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(amountEntryText(c.amount), c.expected);
  }
  // An initial text confirmed unchanged reads back as the same amount.
  EXPECT_DOUBLE_EQ(parseAmountText(amountEntryText(1234.5)), 1234.5);
}

// Points stand three and six digits before the comma and no further, so ten digits read
// "1234.567.890,12".
TEST(AmountText, GroupedAmountTextInsertsAtMostTwoPoints) {
  const NumberToTextCase cases[] = {
      {0, "0,00"},
      {0.05, "0,05"},
      {123.45, "123,45"},
      {1000, "1.000,00"},
      {-1234.5, "-1.234,50"},
      {123456.78, "123.456,78"},
      {1234567.89, "1.234.567,89"},
      {-99999999, "-99.999.999,00"},
      {123456789.01, "123.456.789,01"},
      {1234567890.12, "1234.567.890,12"},
      {-0.001, "0,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(groupedAmountText(c.amount), c.expected);
  }
}

// A negative amount stands right-aligned in 14 characters behind 13 blanks, 27 in all; -5 needs 9
// more blanks for that. Others use the first 14 characters with 12 blanks behind. The sign is
// taken before rounding, so -0.001 lands in the negative column although it reads "0,00".
TEST(AmountText, ListAmountColumnsPlacesBySign) {
  const NumberToTextCase cases[] = {
      {-5, std::string(13 + 9, ' ') + "-5,00"},
      {5, std::string(10, ' ') + "5,00" + std::string(12, ' ')},
      {0, std::string(10, ' ') + "0,00" + std::string(12, ' ')},
      {-0.001, std::string(13 + 10, ' ') + "0,00"},
      {1234567890.12, "1234.567.890,12" + std::string(12, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.expected + "\"");
    EXPECT_EQ(listAmountColumns(c.amount), c.expected);
  }
  EXPECT_EQ(listAmountColumns(-5).size(), 27u);
  EXPECT_EQ(listAmountColumns(5).size(), 26u);
}

// Text and value part ways when the typed text is no usable amount: "1,2,3" keeps the text "1.2.3"
// and "123456789" gets its ".00", yet both have the value 0, the second because it is out of
// range.
TEST(AmountText, OpeningBalanceGetsPointZeroZeroOnlyWithoutSeparator) {
  struct Case {
    std::string typed;
    std::string text;
    double value;
  };
  const Case cases[] = {
      {"100", "100.00", 100},
      {"250", "250.00", 250},
      {"12,5", "12.5", 12.5},
      {"-12,5", "-12.5", -12.5},
      {"", ".00", 0},
      {"1,2,3", "1.2.3", 0},
      {"123456789", "123456789.00", 0},
      {"-99999999", "-99999999.00", -99999999},
      // The header's text stays the opening balance: more than cents become the rounded text.
      {"0,005", "0.01", 0.01},
      {"-0,005", "-0.01", -0.01},
      {",004", "0.00", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    const OpeningBalance balance = parseOpeningBalance(c.typed);
    EXPECT_EQ(balance.text, c.text);
    EXPECT_DOUBLE_EQ(balance.value, c.value);
  }
}

}  // namespace
