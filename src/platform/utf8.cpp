/*
 * Converts between code points, UTF-8 bytes and CP437 bytes. The decoder checks each sequence in
 * full before it moves the caller's index; the encoder picks the length from the size of the code
 * point. CP437 text goes through a table of ready-made sequences, which the encoder fills on the
 * first conversion.
 */
#include "platform/utf8.hpp"

#include <array>
#include <cstdint>

#include "platform/cp437.hpp"

namespace {

// Each CP437 code as UTF-8, made once.
struct Utf8Code {
  char bytes[4] = {};
  size_t size = 0;
};

std::array<Utf8Code, 256> utf8Codes() {
  std::array<Utf8Code, 256> codes;
  for (size_t code = 0; code < codes.size(); ++code) {
    std::string text;
    appendUtf8(text, Cp437Unicode[code] == 0 ? U' ' : Cp437Unicode[code]);
    // copy() writes no terminator, so size alone tells where the sequence ends.
    codes[code].size = text.copy(codes[code].bytes, sizeof codes[code].bytes);
  }
  return codes;
}

}  // namespace

// Reads text[i] at once, so `i` must lie inside `text`.
bool decodeCodePoint(std::string_view text, size_t& i, char32_t& code) {
  const auto lead = static_cast<uint8_t>(text[i]);
  int length = 0;
  if (lead < 0x80) {
    code = lead;
    ++i;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  }
  // The index has not moved yet when this runs, so decoding resumes at the very next byte, even if
  // that was already looked at.
  const auto invalid = [&] {
    code = 0xFFFD;
    ++i;
    return false;
  };
  if (length == 0 || i + static_cast<size_t>(length) > text.size()) return invalid();
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
    if ((next & 0xC0) != 0x80) return invalid();
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    code = (code << 6) | (next & 0x3F);
  }
  // Indexed by sequence length: C0 80 decodes to 0, below the 0x80 that two bytes must reach, and
  // is refused as overlong.
  constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return invalid();
  i += static_cast<size_t>(length);
  return true;
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

size_t characterCount(std::string_view text) {
  size_t count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

void appendCp437AsUtf8(std::string& out, std::string_view cp437) {
  static const std::array<Utf8Code, 256> codes = utf8Codes();
  for (size_t i = 0; i < cp437.size();) {
    // Printable ASCII is the same in both: a run of it goes in whole.
    size_t run = i;
    while (run < cp437.size() && cp437[run] >= 0x20 && cp437[run] < 0x7F) ++run;
    if (run > i) {
      out.append(cp437, i, run - i);
      i = run;
      continue;
    }
    // Without the cast a byte from 0x80 up could be a negative index where char is signed.
    const Utf8Code& code = codes[static_cast<uint8_t>(cp437[i++])];
    out.append(code.bytes, code.size);
  }
}
