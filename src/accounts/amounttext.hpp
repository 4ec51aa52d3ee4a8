// Amounts as text: what typed text is worth, and how an amount is written in each place
// that shows one. Rounding to cents happens only here, half away from zero.
#pragma once

#include <cstdint>
#include <string>

constexpr double AmountLimit = 99999999.0;

// True when -AmountLimit <= value <= AmountLimit.
bool inAmountRange(double value);

// Digits and "-" kept, "," and "." read as the decimal point, everything else dropped; the
// value rounded to the cent as plainAmountText rounds it, so a typed amount is what it shows.
double parseAmountText(const std::string& text);

// Leading blanks skipped; [+-]digits[.digits][(E|e)[+-]digits] and nothing after, else 0.
double decimalTextToNumber(const std::string& text);

// Initial text of an amount field, e.g. "1234.50", "-7.00".
std::string amountEntryText(double amount);

// The amount in whole cents, rounded half away from zero as the texts round it; for amounts
// and sums within the books' range, as cents compare and count.
int64_t amountCents(double amount);

// Rounded to two decimals, "." as point, right-aligned in width (never cut).
std::string plainAmountText(double amount, int width);

// "1.234.567,89": at most two thousands points, "," as decimal point.
std::string groupedAmountText(double amount);
// The same for an amount in cents, as statements carry them.
std::string groupedCentsText(int64_t cents);

// The amount part of a booking-list line: under "Einzahlung" (>= 0) or "Auszahlung" (< 0).
std::string listAmountColumns(double amount);

// The opening balance of a new account as typed: the text stored in the header
// (".00" appended when no separator was typed; a text with more than cents becomes the
// rounded amount's text) and its value (0 when out of range).
struct OpeningBalance {
  std::string text;
  double value = 0;
  bool inRange = true;  // false when the text's value lies outside the amount range
};
OpeningBalance parseOpeningBalance(const std::string& typed);
