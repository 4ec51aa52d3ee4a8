/*
 * Finds tables, rows and cells by searching for tag text, not by parsing HTML, so it depends on
 * the exact way the page writes its tags. Nested tables would be cut at the first closing tag.
 */
#include "support/pagetables.hpp"

#include "accounts/amounttext.hpp"

std::vector<std::vector<std::string>> tableRows(const std::string& page, const std::string& id) {
  std::vector<std::vector<std::string>> rows;
  // For "jahr-2025" the tag sought is a table of class "zahlen jahr" with that id; attributes in
  // another order do not match.
  const size_t start = page.find("<table class=\"zahlen" + std::string(id.rfind("jahr-", 0) == 0 ? " jahr" : "") +
                                 "\" id=\"" + id + "\">");
  if (start == std::string::npos) return rows;
  const std::string table = page.substr(start, page.find("</table>", start) - start);
  for (size_t row = table.find("<tr"); row != std::string::npos; row = table.find("<tr", row + 1)) {
    const std::string line = table.substr(row, table.find("</tr>", row) - row);
    std::vector<std::string> cells;
    // Starting at 3 skips the row's own tag. Closing tags never match, since a slash follows their
    // opening bracket.
    for (size_t at = line.find("<t", 3); at != std::string::npos; at = line.find("<t", at + 1)) {
      if (line[at + 2] != 'd' && line[at + 2] != 'h') continue;
      const size_t open = line.find('>', at) + 1;
      cells.push_back(line.substr(open, line.find("</t", open) - open));
    }
    rows.push_back(cells);
  }
  return rows;
}

std::vector<std::string> tableRow(const std::string& page, const std::string& id, const std::string& head) {
  for (const std::vector<std::string>& row : tableRows(page, id))
    if (!row.empty() && row[0] == head) return row;
  return {};
}

std::string plain(const std::string& german) {
  std::string text;
  for (const char c : german)
    if (c != '.') text += c == ',' ? '.' : c;
  return text;
}

std::string cents(double amount) { return plainAmountText(amount, 0); }
// stod stops at a comma, so German text has to go through plain first.
std::string cents(const std::string& shown) { return cents(std::stod(shown)); }

std::string sectionOf(const std::string& page, const std::string& id) {
  const size_t start = page.find("id=\"" + id + "\"");
  if (start == std::string::npos) return "";
  // Without a closing tag the length is still larger than what is left, so the text runs to the
  // end of the page.
  return page.substr(start, page.find("</section>", start) - start);
}
