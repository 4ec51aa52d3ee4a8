// The text of a statement file as UTF-8: banks write UTF-8, ISO-8859-1 or Windows-1252, and the
// readers work on UTF-8 alone.
#pragma once

#include <string>

// True when `bytes` are UTF-8 throughout (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isValidUtf8(const std::string& bytes);

// Windows-1252 (which holds ISO-8859-1's printable characters) as UTF-8; its five unassigned
// codes become U+FFFD.
std::string windows1252ToUtf8(const std::string& bytes);

// `bytes` as they are where they are valid UTF-8, else read as Windows-1252.
std::string statementTextAsUtf8(const std::string& bytes);
