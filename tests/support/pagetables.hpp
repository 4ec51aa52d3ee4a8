// Reading back talvero-export's HTML page in tests: a table's rows by its id, and amounts as
// the page writes them beside the program's own plain amount text.
#pragma once

#include <string>
#include <vector>

// The rows of the table with `id` on the page, each its cells' texts (tags gone, references
// as they stand); a year's table ("jahr-2025") also has the class "jahr".
std::vector<std::vector<std::string>> tableRows(const std::string& page, const std::string& id);

// The first row of table `id` whose first cell is `head`; empty when there is none.
std::vector<std::string> tableRow(const std::string& page, const std::string& id, const std::string& head);

// "-1.234,56" as the program writes an amount elsewhere, "-1234.56".
std::string plain(const std::string& german);
std::string cents(double amount);
std::string cents(const std::string& shown);

// The page's text from the element with `id` to the end of its section; empty without one.
std::string sectionOf(const std::string& page, const std::string& id);
