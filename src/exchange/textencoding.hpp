// The text of a statement file as UTF-8: banks write UTF-8, ISO-8859-1 or Windows-1252, and the
// readers work on UTF-8 alone.
#pragma once

#include <string>
#include <string_view>

// True when `bytes` are UTF-8 throughout (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Windows-1252 (which holds ISO-8859-1's printable characters) as UTF-8; its five unassigned
// codes become U+FFFD.
std::string windows1252ToUtf8(std::string_view bytes);

// `bytes` as they are where they are valid UTF-8, else read as Windows-1252.
std::string statementTextAsUtf8(std::string_view bytes);
