/*
 * Splits the CSV at line ends and commas, cuts the outer character off both ends of each cell, and
 * files each amount under its account and column heading.
 */
#include "support/hledgertable.hpp"

#include <sstream>
#include <vector>

std::map<std::string, std::map<std::string, std::string>> hledgerTable(const std::string& csv) {
  std::map<std::string, std::map<std::string, std::string>> seen;
  std::vector<std::string> header;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');)
      fields.push_back(cell.size() >= 2 ? cell.substr(1, cell.size() - 2) : cell);
    if (fields.empty()) continue;
    if (fields[0] == "account") {
      header = fields;
      continue;
    }
    // Rows before the header line add nothing, as header is still empty.
    for (size_t k = 1; k < fields.size() && k < header.size(); ++k) seen[fields[0]][header[k]] = fields[k];
  }
  return seen;
}
