// Text as the books' HTML page writes it: escaped for HTML, amounts and months as a German
// reader writes them.
#pragma once

#include <string>

// `text` (UTF-8) as HTML text and attribute value: "&", "<", ">", '"' and "'" as references.
std::string htmlText(const std::string& text);

// "1.234.567,89", "-0,50": thousands points all the way, two decimals, as a German reader writes it.
std::string germanAmountText(double amount);
// The same as a cell of a table: "<td>1.234,56</td>".
std::string amountCell(double amount);

// "März 2026" for 202603 (full year x 100 + month).
std::string monthText(int monthNumber);
