/*
 * Formats text, amounts and months for the page; each function returns a new string and keeps no
 * state between calls.
 */
#include "exchange/htmltext.hpp"

#include <cstddef>
#include <string>

#include "accounts/amounttext.hpp"
#include "exchange/exportbooks.hpp"

std::string htmlText(const std::string& text) {
  std::string html;
  html.reserve(text.size());
  // Going byte by byte works for UTF-8, as the bytes of a longer character are never ASCII.
  for (const char c : text) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\'':
        html += "&#39;";
        break;
      default:
        html += c;
        break;
    }
  }
  return html;
}

std::string germanAmountText(double amount) {
  std::string plain;  // "-1234567.89", as plainAmountText(amount, 0) writes it
  appendAmountText(plain, amount);
  const bool negative = plain[0] == '-';
  // Cuts off the sign and the last three characters, point and cents: "-1234.50" leaves "1234".
  const std::string digits = plain.substr(negative ? 1 : 0, plain.size() - 3 - (negative ? 1 : 0));
  std::string text = negative ? "-" : "";
  for (size_t k = 0; k < digits.size(); ++k) {
    // A point goes in where a multiple of three digits is left: "1234567" gets one before the 2
    // and one before the 5.
    if (k > 0 && (digits.size() - k) % 3 == 0) text += '.';
    text += digits[k];
  }
  return text + "," + plain.substr(plain.size() - 2);
}

std::string monthText(int monthNumber) {
  static const char* const names[] = {"Januar", "Februar", "M\xC3\xA4rz", "April",   "Mai",      "Juni",
                                      "Juli",   "August",  "September",   "Oktober", "November", "Dezember"};
  // For 202603 the index is 3 - 1 = 2, März; the month part must be 1 to 12.
  return std::string(names[monthNumber % 100 - 1]) + " " + std::to_string(monthNumber / 100);
}

std::string amountCell(double amount) { return "<td>" + germanAmountText(amount) + "</td>"; }
