#include <gtest/gtest.h>

#include <array>

#include "store/countedstring.hpp"

TEST(CountedString, LengthByteRules) {
  // A field of capacity 5 inside a larger buffer: reading must stop at the field's end.
  struct Case {
    std::array<uint8_t, 8> bytes;
    std::string text;
  } cases[] = {
      {{3, 'a', 'b', 'c', 'x', 'y', 'Z', 'Z'}, "abc"},   // text beyond the length is ignored
      {{0, 'a', 'b', 'c', 'x', 'y', 'Z', 'Z'}, ""},      // length 0 is empty whatever follows
      {{200, 'a', 'b', 'c', 'd', 'e', 'Z', 'Z'}, "abcde"},  // above the capacity: the capacity
  };
  for (const Case& c : cases) EXPECT_EQ(decodeCountedString(c.bytes.data(), 5), c.text);
}

TEST(CountedString, StoresAtMostTheCapacity) {
  std::array<uint8_t, 30> field{};
  field.fill(0xEE);
  const std::string text28 = "abcdefghijklmnopqrstuvwxyz01";
  encodeCountedString(text28 + "2", 28, field.data());
  EXPECT_EQ(field[0], 28);
  EXPECT_EQ(decodeCountedString(field.data(), 28), text28);
  EXPECT_EQ(field[29], 0xEE);  // the byte behind the field is untouched

  encodeCountedString("M\x81ller", 28, field.data());
  EXPECT_EQ(decodeCountedString(field.data(), 28), "M\x81ller");
  EXPECT_EQ(field[7], 0);
}
