/*
 * Escapes text one code point at a time, copying the printable ones unchanged.
 */
#include "platform/printabletext.hpp"

#include <cstdio>

#include "platform/utf8.hpp"

std::string printableText(const std::string& bytes) {
  std::string text;
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t from = i;
    char32_t code = 0;
    const bool valid = decodeCodePoint(bytes, i, code);
    if (code == '\\') {
      text += "\\\\";
    } else if (!valid || code < 0x20 || code == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(bytes[from]));
      text += escaped;
      // Only one byte was escaped, so decoding resumes right behind it, however far the decoder
      // had moved.
      i = from + 1;
    } else {
      text.append(bytes, from, i - from);
    }
  }
  return text;
}
