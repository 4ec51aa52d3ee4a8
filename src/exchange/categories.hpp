// The categories of bookings: the rules of kategorien.txt beside tv.ini decide a booking's
// category whenever the books are read, so a new rule sorts the whole history at once and the
// account files stay as they are. Also the monthly budgets the file sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/records.hpp"

// The names the programs give: a transfer between two accounts, and a booking no rule takes.
inline constexpr const char* TransferCategory = "Umbuchung";
inline constexpr const char* UnmatchedCategory = "Ohne Kategorie";

struct CategoryRules {
  bool present = false;            // false: no rules file, and no categories anywhere
  // The categories the rules name, in the order they first appear, then UnmatchedCategory,
  // then TransferCategory (UTF-8).
  std::vector<std::string> names;
  std::vector<int64_t> budgets;    // cents a month, beside names; -1 for none
  // The texts of all rules as one automaton over the upper-cased CP437 bytes.
  std::vector<uint8_t> byteClass;  // 256 entries: the folded byte's class, 0 for any other byte
  size_t classes = 1;
  std::vector<int32_t> next;       // state x classes + class -> state
  std::vector<int32_t> firstLine;  // by state: the first rule whose text ends there, else INT32_MAX
  std::vector<int32_t> lineCategory;  // by rule, in the file's order: its index into names
};

// A refused rules file: the line (1 on) and what is wrong with it (German, UTF-8); line 0
// for the file as a whole.
struct CategoryRulesFault {
  int line = 0;
  std::string text;
};

// The rules of a file's text. Lines:
//   "Lebensmittel: REWE | EDEKA | ALDI"  a booking whose payee or memo contains one of the
//                                        texts is in the category; the first line that takes
//                                        a booking wins
//   "Budget Lebensmittel: 400,00"        a monthly budget for a category a rule names (or
//                                        UnmatchedCategory)
//   "# ..." a comment; an empty line is nothing. Blanks at either end do not count.
// False with `fault` set for any other line, text that is no UTF-8, and a budget set twice.
bool parseCategoryRules(const std::string& text, CategoryRules& rules, CategoryRulesFault& fault);

// The rules of the installation in `dir` (absolute, as installationDirectory answers it):
// no file there, none (present false). False with `fault` set when the file cannot be read or
// is refused; `fault.line` 0 then names a fault of the file as a whole.
bool readCategoryRules(const std::string& dir, CategoryRules& rules, CategoryRulesFault& fault);

// The lines a program shows when it refuses the rules: the file with its path, the line, why.
std::string categoryRulesRefusal(const std::string& dir, const CategoryRulesFault& fault);
// The same as the check names it, relative to the installation: "Zeile 3: …".
std::string categoryFaultText(const CategoryRulesFault& fault);

size_t unmatchedCategory(const CategoryRules& rules);
size_t transferCategory(const CategoryRules& rules);

// The category of a booking by its payee and memo (CP437): the first rule that takes it,
// else unmatchedCategory. Whether it is a transfer is the caller's to know (transferpairs).
// Only for rules that are present.
size_t categoryOf(const CategoryRules& rules, const BookingRecord& booking);
// The same, but transferCategory for either half of a transfer between two accounts.
size_t bookingCategory(const CategoryRules& rules, const BookingRecord& booking, bool transfer);
