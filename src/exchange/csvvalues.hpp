// The values in a CSV statement's fields: dates and amounts as the banks write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/today.hpp"

// True when `text` is digits only, at least one.
bool allDigits(const std::string& text);

// The day `text` names as `format` ("DD.MM.YYYY", "DD.MM.YY", "YYYY-MM-DD") writes it, or
// nothing.
std::optional<CalendarDate> parsedDate(const std::string& text, const std::string& format);

// "1.234,56", "-12,4", "12,40-", "+5", "-23,50 €" (or with the decimal point): the cents, or
// nothing; nothing too for more than 15 digits before the decimal mark (leading zeros aside),
// with `tooLarge` set.
std::optional<int64_t> parsedCents(const std::string& written, bool decimalComma, bool& tooLarge);
