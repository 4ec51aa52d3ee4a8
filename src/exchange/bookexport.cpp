#include "exchange/bookexport.hpp"

#include <vector>

#include "exchange/csvexport.hpp"
#include "exchange/journalexport.hpp"
#include "store/fileerror.hpp"
#include "store/recordfile.hpp"
#include "store/settings.hpp"

int exportBooks(const std::string& dir, const ExportRequest& request, const std::string& today, std::string& text,
                std::string& message) {
  text.clear();
  message.clear();
  int code = 1;
  try {
    // tv changes several files one after the other; while it runs the books may be between two.
    changeDirectory(dir);
    if (!lockBooks(dir + "/daten", BooksAccess::Reading)) {
      message = "Talvero l\xC3\xA4uft gerade mit diesen B\xC3\xBC" "chern; bitte erst beenden.\n";
      return 1;
    }
    std::vector<ExportedAccount> accounts;
    if (readExportBooks(dir, request.options, today, accounts, message)) {
      text = request.csv ? csvText(accounts) : journalText(accounts, printableText(dir));
      if (!request.outputFile.empty()) {
        // Written whole to a file beside it and renamed over it: never half a file under its name.
        RecordFile file = createRecordFile(request.outputFile, 1);
        appendBytes(file, text);
        closeRecordFile(file);
        text.clear();
      }
      code = 0;
    }
  } catch (const FileError& failure) {
    discardChanges();
    text.clear();
    message = fileErrorMessage(failure) + "\n";
    code = 1;
  }
  unlockBooks();
  return code;
}
