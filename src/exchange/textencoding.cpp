/*
 * Settles a text's encoding by trial: a single sequence that fails as UTF-8 sends the whole text
 * through the Windows-1252 table, not just that part.
 */
#include "exchange/textencoding.hpp"

#include <cstdint>

#include "platform/utf8.hpp"

namespace {

// 0x80..0x9F of Windows-1252; 0 where the code is unassigned.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  char32_t code = 0;
  // decodeCodePoint moves i on, so the loop has no step; empty input counts as valid.
  for (size_t i = 0; i < bytes.size();)
    if (!decodeCodePoint(bytes, i, code)) return false;
  return true;
}

std::string windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char byte : bytes) {
    // Where char is signed, 0xE4 would be negative and pass for ASCII below.
    const auto code = static_cast<uint8_t>(byte);
    if (code < 0x80) {
      out += byte;  // ASCII is the same in both
    } else if (code >= 0x80 && code <= 0x9F) {
      const char16_t mapped = Windows1252High[code - 0x80];
      appendUtf8(out, mapped != 0 ? mapped : 0xFFFD);
    } else {
      // From 0xA0 up, byte and code point agree: 0xE4 is U+00E4.
      appendUtf8(out, code);
    }
  }
  return out;
}

std::string statementTextAsUtf8(std::string_view bytes) {
  // UTF-8 must be tried first, since the Windows-1252 reading accepts every byte.
  return isValidUtf8(bytes) ? std::string(bytes) : windows1252ToUtf8(bytes);
}
