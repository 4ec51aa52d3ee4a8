// Text fields of fixed capacity: one length byte, then the CP437 text.
#pragma once

#include <cstdint>
#include <string>

// The text of a field of `capacity` characters at `field` (1 + capacity bytes). A length
// byte above the capacity counts as the capacity; nothing past the field is read.
std::string decodeCountedString(const uint8_t* field, int capacity);

// Stores the first `capacity` characters of `text`; the unused rest of the field is zeroed.
void encodeCountedString(const std::string& text, int capacity, uint8_t* field);
