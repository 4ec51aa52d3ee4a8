#include "exchange/categoryreport.hpp"

#include "exchange/transferpairs.hpp"
#include "platform/printabletext.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/fileerror.hpp"
#include "store/settings.hpp"

void sortIntoCategories(std::vector<BookingPlace>& places, const BookingAt& bookingAt, const CategoryRules& rules,
                        CategoryMonths& sums, OpenPayees* open) {
  sortByDay(places);
  const size_t unmatched = unmatchedCategory(rules);
  forEachDay(places, bookingAt, [&](size_t from, const TransferDay& day) {
    for (size_t i = 0; i < day.bookings.size(); ++i) {
      const BookingRecord& booking = day.bookings[i].booking;
      const size_t category = bookingCategory(rules, booking, isTransfer(day, i));
      addToCategory(sums, category, booking, places[from + i].date / 100);
      if (open && category == unmatched) addOpenPayee(*open, booking);
    }
  });
}

int categoryReport(const std::string& dir, const CategoryRequest& request, int currentYear, const std::string& isoToday,
                   std::string& text, std::string& message) {
  text.clear();
  message.clear();
  ExportFiles files;
  try {
    // tv changes several files one after the other; while it runs the books may be between two.
    changeDirectory(dir);
    const BooksSession session(installPathOf(dir), BooksAccess::Reading);
    if (!session.held) {
      message = BooksInUse;
      return 1;
    }
    CategoryRules rules;
    if (CategoryRulesFault fault; !readCategoryRules(dir, rules, fault)) {
      message = categoryRulesRefusal(dir, fault);
      return 1;
    }
    // A closed year still shows: the archive is read too. The plans are no bookings yet.
    const int year = request.year ? request.year : request.open ? 0 : currentYear;
    ExportOptions options;
    options.archive = true;
    if (year) {
      options.fromMonth = year * 100 + 1;
      options.toMonth = year * 100 + 12;
    }
    std::vector<ExportedAccount> accounts;
    std::vector<BookingPlace> places;
    if (!scanExportBooks(dir, options, isoToday, accounts, places, files, message)) return 1;
    const std::string rulesPath = printableText(installPathOf(dir) + CategoriesFileName);
    const bool present = rules.present;
    // Without a file no rule takes anything: the same as a file of comments only.
    if (!present) {
      CategoryRulesFault none;
      parseCategoryRules("", rules, none);
    }
    if (!present && !request.open) {
      closeExportFiles(files);
      text = noRulesText(rulesPath);
      return 0;
    }
    const BookingAt bookingAt = [&](const BookingPlace& place) { return exportedBooking(files, accounts, place); };
    // Open payees of all years need no months: the sums then hold the one year of none.
    CategoryMonths sums = categoryMonths(rules, year ? options.fromMonth : 0, year ? options.toMonth : -1);
    OpenPayees open;
    sortIntoCategories(places, bookingAt, rules, sums, request.open ? &open : nullptr);
    closeExportFiles(files);
    text = request.open ? openPayeesText(largestFirst(open), year ? std::to_string(year) : "alle Jahre", present, rulesPath)
                        : categoryTableText(rules, sums, request.width);
    return 0;
  } catch (const FileError& failure) {
    discardChanges();
    message = fileErrorMessage(failure) + "\n";
    return 1;
  }
}
