/*
 * Walks the bytes once, copying a well-formed UTF-8 character whole and escaping a bad byte alone,
 * so that decoding resumes at the very next byte. Doubled backslashes keep a literal backslash
 * distinct from an escape.
 */
#include "platform/printabletext.hpp"

#include <cstdio>

std::string printableText(const std::string& bytes) {
  std::string text;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // The length of a well-formed UTF-8 sequence starting here, 0 for none.
    size_t length = 0;
    if (lead >= 0x20 && lead < 0x7F) length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    if (length > 1) {
      if (i + length > bytes.size()) {
        length = 0;
      } else {
        for (size_t k = 1; k < length; ++k)
          if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) length = 0;
      }
      // Overlong forms and surrogates are stray bytes too.
      const auto second = length > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
      // The second byte decides: E0 80 80 is overlong, ED A0 80 a surrogate, and F4 90 80 80 lies
      // above U+10FFFF.
      if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
          (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        length = 0;
    }
    if (lead == '\\') {
      text += "\\\\";
      ++i;
    } else if (length == 0) {
      // Four characters and the closing zero.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", lead);
      text += escaped;
      ++i;
    } else {
      text.append(bytes, i, length);
      i += length;
    }
  }
  return text;
}
