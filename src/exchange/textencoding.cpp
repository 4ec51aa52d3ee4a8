/*
 * Decides how the bytes of a statement are encoded and returns them as UTF-8. statementTextAsUtf8
 * asks isValidUtf8 first and falls back on windows1252ToUtf8, which accepts any bytes and so could
 * not serve as the test.
 */
#include "exchange/textencoding.hpp"

#include <cstdint>

#include "reports/reportoutput.hpp"

namespace {

// 0x80..0x9F of Windows-1252; 0 where the code is unassigned.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

bool isValidUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    int length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      c = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end makes the whole text invalid.
    if (i + static_cast<size_t>(length) > bytes.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(bytes[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // Indexed by sequence length: a smaller value would have fitted in fewer bytes. C0 80 decodes
    // to 0, below 0x80, and is refused.
    constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += static_cast<size_t>(length);
  }
  return true;
}

std::string windows1252ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char byte : bytes) {
    const auto code = static_cast<uint8_t>(byte);
    // Outside this range the byte value is already the code point.
    if (code >= 0x80 && code <= 0x9F) {
      const char16_t mapped = Windows1252High[code - 0x80];
      appendUtf8(out, mapped != 0 ? mapped : 0xFFFD);
    } else {
      appendUtf8(out, code);
    }
  }
  return out;
}

std::string statementTextAsUtf8(const std::string& bytes) {
  // In Windows-1252 "än" is E4 6E; E4 announces three bytes, so the UTF-8 check fails and the
  // fallback reads it.
  return isValidUtf8(bytes) ? bytes : windows1252ToUtf8(bytes);
}
