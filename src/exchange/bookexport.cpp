#include "exchange/bookexport.hpp"

#include <vector>

#include "exchange/categories.hpp"
#include "exchange/csvexport.hpp"
#include "exchange/htmlexport.hpp"
#include "exchange/journalexport.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/durablewrite.hpp"
#include "store/fileerror.hpp"
#include "store/recordfile.hpp"
#include "store/settings.hpp"

int exportBooks(const std::string& dir, const ExportRequest& request, const std::string& today,
                const ExportSink& write, std::string& message) {
  message.clear();
  int code = 1;
  ExportFiles files;
  StreamedFile output;
  try {
    // tv changes several files one after the other; while it runs the books may be between two.
    changeDirectory(dir);
    const BooksSession session(installPathOf(dir), BooksAccess::Reading);
    if (!session.held) {
      message = BooksInUse;
      return 1;
    }
    // The page always shows the books' whole history: its years count the archive as the
    // balance screen does, and its months must add up to them.
    ExportOptions options = request.options;
    if (request.format == ExportFormat::Html) options.archive = true;
    // The page's years are whole, and so are the transfers it counts in them: it reads whole
    // years and shows the months asked for.
    ExportOptions scanned = options;
    if (request.format == ExportFormat::Html) {
      if (scanned.fromMonth) scanned.fromMonth = scanned.fromMonth / 100 * 100 + 1;
      if (scanned.toMonth) scanned.toMonth = scanned.toMonth / 100 * 100 + 12;
    }
    // The rules beside the books: broken ones refuse the export before anything is written.
    CategoryRules rules;
    if (CategoryRulesFault fault; !readCategoryRules(dir, rules, fault)) {
      message = categoryRulesRefusal(dir, fault);
      return 1;
    }
    std::vector<ExportedAccount> accounts;
    std::vector<BookingPlace> places;
    if (scanExportBooks(dir, scanned, today, accounts, places, files, message)) {
      const BookingAt bookingAt = [&](const BookingPlace& place) { return exportedBooking(files, accounts, place); };
      // Written to a file beside it and renamed over it at the end: never half a file under its name.
      if (!request.outputFile.empty()) output = beginStreamedFile(request.outputFile);
      const ExportSink put = request.outputFile.empty() ? write : [&](const std::string& text) { streamBytes(output, text); };
      if (request.format == ExportFormat::Csv) writeCsv(accounts, places, bookingAt, put, Rfc4180Csv, rules);
      else if (request.format == ExportFormat::CsvGerman)
        writeCsv(accounts, places, bookingAt, put, GermanSpreadsheetCsv, rules);
      else if (request.format == ExportFormat::Html)
        writeHtml(accounts, std::move(places), bookingAt, files, options, printableText(dir), today, put, rules);
      else writeJournal(accounts, std::move(places), bookingAt, printableText(dir), put, rules);
      if (!request.outputFile.empty()) finishStreamedFile(output);
      closeExportFiles(files);
      code = 0;
    }
  } catch (const FileError& failure) {
    abandonStreamedFile(output);
    discardChanges();
    message = fileErrorMessage(failure) + "\n";
    code = 1;
  }
  return code;
}

int exportBooks(const std::string& dir, const ExportRequest& request, const std::string& today, std::string& text,
                std::string& message) {
  text.clear();
  const int code = exportBooks(dir, request, today, [&](const std::string& piece) { text += piece; }, message);
  if (code != 0) text.clear();
  return code;
}
