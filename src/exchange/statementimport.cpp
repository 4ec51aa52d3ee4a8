#include "exchange/statementimport.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "accounts/bookinglimit.hpp"
#include "accounts/datacheck.hpp"
#include "exchange/entrybooking.hpp"
#include "exchange/importaccount.hpp"
#include "exchange/importreport.hpp"
#include "exchange/reconcile.hpp"
#include "platform/printabletext.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/fileerror.hpp"
#include "store/recordfile.hpp"

namespace {

// Whether the books of `dir`, held by `session`, may be worked on: the data check, the
// account's number. The data directory is current afterwards, and `viewed` holds the books as
// the check read them. False with the reason in `message`.
bool openBooks(const BooksSession& session, const std::string& dir, int account, BooksView& viewed,
               std::string& message) {
  changeDirectory(dir);
  if (!session.held) {
    message = BooksInUse;
    return false;
  }
  const std::vector<Finding> findings = checkInstallation(dir, viewed);
  if (damaged(findings)) {
    message = "Die Daten sind nicht in Ordnung, es wird nichts gebucht:\n";
    for (const Finding& finding : findings)
      if (!finding.note) message += findingLine(finding) + "\n";
    return false;
  }
  changeDirectory(session.dataDirectory);
  // Found whole, the books hold accounts 1..n without a gap: those the check read.
  const int accounts = static_cast<int>(viewed.accounts.size());
  if (account < 1 || account > accounts) {
    message = "Ein Konto " + std::to_string(account) + " gibt es nicht (Konten: " +
              (accounts == 0 ? std::string("keine") : "1 bis " + std::to_string(accounts)) + ").\n";
    return false;
  }
  return true;
}

// Whether the text holds a line starting with ":20:" (the start of an MT940 statement), where a
// line ends at CR, LF or both and the SWIFT wrapper "{4:" may stand before it.
bool holdsMt940Start(const std::string& bytes, size_t start) {
  for (size_t at = bytes.find(":20:", start); at != std::string::npos; at = bytes.find(":20:", at + 1)) {
    if (at == start || bytes[at - 1] == '\n' || bytes[at - 1] == '\r' || (at >= 3 && bytes.compare(at - 3, 3, "{4:") == 0))
      return true;
  }
  return false;
}

}  // namespace

StatementFormat guessStatementFormat(const std::string& bytes) {
  size_t start = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  start = std::min(bytes.find_first_not_of(" \t\r\n", start), bytes.size());
  // Every reader refuses a file of nothing but blanks as empty; this one needs no profile.
  if (start == bytes.size()) return StatementFormat::Mt940;
  // XML of any kind: the CAMT reader says what it is when it is no statement.
  if (bytes.compare(start, 1, "<") == 0) return StatementFormat::Camt;
  if (bytes.compare(start, 3, "{1:") == 0 || holdsMt940Start(bytes, start)) return StatementFormat::Mt940;
  return StatementFormat::Csv;
}

int importStatements(const std::string& dir, const ImportRequest& request,
                     const std::function<std::vector<Statement>()>& readStatements, std::string& report,
                     std::string& message, const std::function<bool(const std::string&)>& deliver) {
  report.clear();
  message.clear();
  int code = 1;
  try {
    const BooksSession session(installPathOf(dir), BooksAccess::Changing);
    BooksView viewed;
    if (!openBooks(session, dir, request.account, viewed, message)) return 1;
    // Only the account imported into is needed further.
    for (size_t a = 0; a < viewed.accounts.size(); ++a)
      if (static_cast<int>(a) + 1 != request.account) viewed.accounts[a] = {};
    const std::vector<Statement> statements = readStatements();
    // Every entry's booking first: one that cannot be stored refuses the whole import. An
    // entry that is left out anyway (pending, 0,00, before the lower bound) refuses nothing.
    std::vector<std::vector<BookingRecord>> entryBookings;
    for (const Statement& statement : statements) {
      entryBookings.emplace_back();
      for (const StatementEntry& entry : statement.entries) {
        const DateNumber date = entry.date.year * 10000 + entry.date.month * 100 + entry.date.day;
        const bool leftOut = entry.pending || entry.cents == 0 || (request.from != 0 && date < request.from);
        try {
          entryBookings.back().push_back(bookingForEntry(entry, statement.file));
        } catch (const StatementError&) {
          if (!leftOut) throw;
          entryBookings.back().emplace_back();
        }
      }
    }

    ChangeSet changes;
    AccountBooks books = readAccountBooks(request.account, viewed);
    viewed = {};
    const ReconcileRules rules{request.from, request.windowDays};
    const std::vector<std::vector<EntryDecision>> decisions =
        reconcile(statements, entryBookings, books.lists, rules);
    const AccountAfter after = accountAfter(books.lists, decisions);
    if (!roomForBookings(books.header.number, static_cast<int>(after.added))) {
      message = "Das Konto " + std::to_string(request.account) + " hat " + std::to_string(books.header.number) +
                " Buchungen; " + std::to_string(after.added) + " weitere h\xC3\xA4tten keinen Platz (h\xC3\xB6" "chstens " +
                std::to_string(MaxBookings) + "). Es wird nichts gebucht.\n";
      discardChanges();
      return 1;
    }
    if (!request.dryRun && after.added > 0) writeAccountBooks(books, after);
    closeFile(books.konto);
    closeFile(books.plan);

    const std::vector<std::string> labels = statementLabels(statements);
    report = entryLines(statements, entryBookings, decisions, labels, books.lists, rules, request.dryRun) +
             summaryLines(statements, decisions, labels, books, after, rules, request.dryRun);
    if (request.dryRun) report += "Probelauf: es wurde nichts gebucht.\n";
    // What was taken for what is said before it is booked: an import nobody can read about
    // books nothing.
    if (deliver && !deliver(report)) {
      discardChanges();
      report.clear();
      message = "Die Zusammenfassung lie\xC3\x9F sich nicht ausgeben; es wurde nichts gebucht.\n";
      return 1;
    }
    if (request.dryRun)
      discardChanges();
    else
      changes.commit();
    code = 0;
  } catch (const StatementError& error) {
    discardChanges();
    message = printableText(statementErrorLine(error)) + "\n";
    code = 1;
  } catch (const FileError& failure) {
    discardChanges();
    report.clear();
    message = fileErrorMessage(failure) + "\n";
    code = 1;
  }
  return code;
}
