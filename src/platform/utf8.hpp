// UTF-8, the text of everything that leaves or enters the program from outside (terminals,
// statement files, report files, the window's text input): one decoder and one encoder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The code point at `i` of `text`, `i` moved past it. False, with U+FFFD and `i` moved one
// byte on, where the bytes are no UTF-8 (overlong forms, surrogates and anything past
// U+10FFFF included).
bool decodeCodePoint(std::string_view text, size_t& i, char32_t& code);

// Appends `code` to `out` as UTF-8.
void appendUtf8(std::string& out, char32_t code);

// CP437 bytes appended to `out` as UTF-8, each code as the DOS screen shows it (0x00 a blank).
void appendCp437AsUtf8(std::string& out, std::string_view cp437);

// The characters of UTF-8 `text`: its bytes but the continuation bytes, as a terminal's columns
// or a label's width count them.
size_t characterCount(std::string_view text);
