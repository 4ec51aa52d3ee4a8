/*
 * Converts between strings and length-prefixed fields, cutting to the capacity in both directions.
 */
#include "store/countedstring.hpp"

#include <algorithm>
#include <cstring>

std::string decodeCountedString(const uint8_t* field, int capacity) {
  const int length = std::min<int>(field[0], capacity);
  return std::string(reinterpret_cast<const char*>(field + 1), static_cast<size_t>(length));
}

void encodeCountedString(const std::string& text, int capacity, uint8_t* field) {
  const size_t length = std::min(text.size(), static_cast<size_t>(capacity));
  std::memset(field, 0, static_cast<size_t>(capacity) + 1);
  // One byte holds the length, so a capacity above 255 would not fit this format.
  field[0] = static_cast<uint8_t>(length);
  std::memcpy(field + 1, text.data(), length);
}
