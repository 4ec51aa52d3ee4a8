#include "exchange/statementimport.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "accounts/bookinglimit.hpp"
#include "accounts/datacheck.hpp"
#include "exchange/exportbooks.hpp"
#include "exchange/reconcile.hpp"
#include "exchange/textencoding.hpp"
#include "platform/utf8.hpp"
#include "platform/cp437.hpp"
#include "platform/printabletext.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/fileerror.hpp"
#include "store/recordfile.hpp"
#include "store/settings.hpp"

namespace {

constexpr size_t TextLength = 27;

// The letters of U+00C0..U+00FF and U+0100..U+017F without their marks; "" where the two
// letters of a ligature stand for one (the code says which).
constexpr char LatinSupplement[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUY?saaaaaaaceeeeiiiidnooooo/ouuuuy?y";
static_assert(sizeof LatinSupplement == 0x40 + 1);
constexpr char LatinExtendedA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof LatinExtendedA == 0x80 + 1);

// What stands for a character CP437 cannot hold.
std::string transliterated(char32_t code) {
  switch (code) {
    case 0x00C6: return "AE";
    case 0x00E6: return "ae";
    case 0x00DE: return "TH";
    case 0x00FE: return "th";
    case 0x0132: return "IJ";
    case 0x0133: return "ij";
    case 0x0152: return "OE";
    case 0x0153: return "oe";
    case 0x1E9E: return "\xE1";  // capital sharp s: the field keeps ß as it is
    case 0x20AC: return "EUR";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212: return "-";
    case 0x201A: case 0x2018: case 0x2019: case 0x201B: case 0x2032: return "'";
    case 0x201E: case 0x201C: case 0x201D: case 0x201F: case 0x2033: return "\"";
    case 0x2026: return "...";
    case 0x2022: return "*";
    case 0x00D7: return "x";
    default: break;
  }
  if (code >= 0x00C0 && code <= 0x00FF) return std::string(1, LatinSupplement[code - 0x00C0]);
  if (code >= 0x0100 && code <= 0x017F) return std::string(1, LatinExtendedA[code - 0x0100]);
  return "?";
}

// The capital of a letter, where Unicode has one in the scripts the banks write; anything else
// as it is. The capital sharp s stays ß, as the editor's fields keep it.
char32_t capitalOf(char32_t code) {
  if (code >= 'a' && code <= 'z') return code - 0x20;
  if (code >= 0x00E0 && code <= 0x00FE && code != 0x00F7) return code - 0x20;
  if (code == 0x00FF) return 0x0178;
  if (code == 0x03C3 || code == 0x03C2) return 0x03A3;  // sigma
  return code;
}

// An upper-case letter's plain form in ASCII (transliterated), upper-cased too.
std::string plainCapital(char32_t code) {
  std::string plain = transliterated(code);
  for (char& c : plain)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return plain;
}

// A character of a statement text as an upper-case field holds it: its capital in CP437, else
// the capital's plain letters ("Ó" as "O"), never the small letter beside capitals.
std::string fieldCharacter(char32_t code) {
  const char32_t capital = capitalOf(code);
  if (capital < 0x80) return std::string(1, static_cast<char>(capital));
  if (const int cp437 = cp437FromUnicode(capital); cp437 >= 0x80) return std::string(1, static_cast<char>(cp437));
  const std::string plain = plainCapital(capital);
  if (plain != "?") return plain;
  if (const int cp437 = cp437FromUnicode(code); cp437 >= 0x80) return std::string(1, static_cast<char>(cp437));
  return plainCapital(code);
}

// The first words of `text` that fit in 27, or its first 27 characters when the first word
// alone is longer.
std::string firstWords(const std::string& text) {
  if (text.size() <= TextLength) return text;
  const size_t blank = text.rfind(' ', TextLength);
  std::string cut = text.substr(0, blank == std::string::npos || blank == 0 ? TextLength : blank);
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut;
}

std::string cutText(const std::string& text) {
  std::string cut = text.substr(0, std::min(text.size(), TextLength));
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut;
}

std::string trimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string germanDate(DateNumber date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", date % 100, date / 100 % 100, date / 10000);
  return text;
}

std::string counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}


std::string amountText(int64_t cents) { return groupedAmountText(static_cast<double>(cents) / 100); }

// "5.12.26 REWE -30,00": a booking of the books as a line names it.
std::string bookingLine(const BookingRecord& booking, bool withAmount = true) {
  std::string line = exportText(trimmedRight(booking.date)) + " " + exportText(trimmedRight(booking.payee));
  if (withAmount) line += " " + groupedAmountText(booking.amount);
  return line;
}

// The account's files as the import reads and changes them.
struct AccountBooks {
  BookingFile konto;
  BookingFile plan;
  BookingRecord header;
  BookingRecord planHeader;
  ReconcileBooks lists;
};

std::vector<BookingRecord> bookingsOf(const BookingFile& file, int count) {
  std::vector<BookingRecord> bookings;
  bookings.reserve(static_cast<size_t>(std::max(0, count)));
  for (int k = 1; k <= count; ++k) bookings.push_back(readRecord(file, k));
  return bookings;
}

AccountBooks readAccountBooks(int account) {
  AccountBooks books;
  books.konto = openBookingFile(accountFileName(FileKind::Konto, account, ".dat"));
  books.header = readRecord(books.konto, 0);
  books.lists.account = bookingsOf(books.konto, books.header.number);
  BookingFile archive = openBookingFile(accountFileName(FileKind::Ablage, account, ".dat"));
  books.lists.archive = bookingsOf(archive, readRecord(archive, 0).number);
  closeFile(archive);
  books.plan = openBookingFile(accountFileName(FileKind::Vorl, account, ".dat"));
  books.planHeader = readRecord(books.plan, 0);
  books.lists.plan = bookingsOf(books.plan, books.planHeader.number);
  return books;
}

// The account after the run: its bookings with the new ones among them, each behind every
// booking of the same or an earlier date as the editor inserts one (the run's order kept among
// bookings of one day), and for each the statement it came with (-1: it was there).
struct AccountAfter {
  std::vector<BookingRecord> bookings;
  std::vector<int> origin;
  std::vector<BookingRecord> plan;  // the plan without what was taken over
  size_t added = 0;
  bool planChanged = false;
};

bool addsBooking(EntryFate fate) {
  return fate == EntryFate::New || fate == EntryFate::Planned || fate == EntryFate::Occurrence;
}

AccountAfter accountAfter(const ReconcileBooks& lists, const std::vector<std::vector<EntryDecision>>& decisions) {
  struct Added {
    BookingRecord booking;
    int statement;
  };
  std::vector<Added> added;
  std::vector<bool> takenOver(lists.plan.size());
  for (size_t s = 0; s < decisions.size(); ++s)
    for (const EntryDecision& decision : decisions[s]) {
      if (addsBooking(decision.fate)) added.push_back({decision.stored, static_cast<int>(s)});
      if (decision.fate == EntryFate::Planned) takenOver[static_cast<size_t>(decision.booking)] = true;
    }
  std::stable_sort(added.begin(), added.end(),
                   [](const Added& a, const Added& b) { return sortKey(a.booking.date) < sortKey(b.booking.date); });
  AccountAfter after;
  after.added = added.size();
  after.bookings.reserve(lists.account.size() + added.size());
  std::vector<BookingRecord> newOnes;
  newOnes.reserve(added.size());
  for (const Added& a : added) newOnes.push_back(a.booking);
  for (const long place : mergeByDate(lists.account, newOnes)) {
    const bool old = place >= 0;
    after.bookings.push_back(old ? lists.account[static_cast<size_t>(place)] : newOnes[static_cast<size_t>(-1 - place)]);
    after.bookings.back().number = static_cast<int16_t>(after.bookings.size());
    after.origin.push_back(old ? -1 : added[static_cast<size_t>(-1 - place)].statement);
  }
  for (size_t k = 0; k < lists.plan.size(); ++k) {
    if (takenOver[k]) {
      after.planChanged = true;
      continue;
    }
    after.plan.push_back(lists.plan[k]);
    after.plan.back().number = static_cast<int16_t>(after.plan.size());
  }
  return after;
}

// The balance on the day `date`: the opening text plus the posted bookings dated up to it,
// less the posted bookings of the archive dated after it, which a closing folded into the
// opening text. Summed as the editor sums the "Endsaldo:", which it is when nothing lies later.
double balanceOn(const BookingRecord& header, const AccountAfter& after, const std::vector<BookingRecord>& archive,
                 DateNumber date) {
  double sum = 0;
  for (const BookingRecord& booking : after.bookings)
    if (booking.posted == 1 && sortKey(booking.date) <= date) sum += booking.amount;
  double later = 0;
  for (const BookingRecord& booking : archive)
    if (booking.posted == 1 && sortKey(booking.date) > date) later += booking.amount;
  return decimalTextToNumber(header.memo) + sum - later;
}

// The balance once the statements up to `statement` are in, as importing them one after
// another would leave it.
double balanceAfter(const BookingRecord& header, const AccountAfter& after, int statement) {
  double sum = 0;
  for (size_t k = 0; k < after.bookings.size(); ++k)
    if (after.origin[k] <= statement && after.bookings[k].posted == 1) sum += after.bookings[k].amount;
  return decimalTextToNumber(header.memo) + sum;
}

// The account and, when a planned booking was taken over, the plan written as they are after
// the run. The plan starts from the account's balance, which gained what the plan lost, as
// the planning view's take-over leaves it.
void writeAccountBooks(AccountBooks& books, const AccountAfter& after) {
  size_t first = 0;
  while (first < after.bookings.size() && first < books.lists.account.size() &&
         after.origin[first] < 0 && after.bookings[first].number == books.lists.account[first].number)
    ++first;
  for (size_t k = first; k < after.bookings.size(); ++k)
    writeRecord(books.konto, static_cast<int>(k + 1), after.bookings[k]);
  books.header.number = static_cast<int16_t>(after.bookings.size());
  const double balance = writeBookingHeader(books.konto, books.header);
  if (!after.planChanged) return;
  for (size_t k = 0; k < after.plan.size(); ++k) writeRecord(books.plan, static_cast<int>(k + 1), after.plan[k]);
  truncateAfter(books.plan, static_cast<int>(after.plan.size()));
  books.planHeader.number = static_cast<int16_t>(after.plan.size());
  books.planHeader.memo = plainAmountText(balance, 13);
  writeBookingHeader(books.plan, books.planHeader);
}

// Statement labels: the file, and which of its statements where a file holds several.
std::vector<std::string> statementLabels(const std::vector<Statement>& statements) {
  std::vector<std::string> labels;
  std::map<std::string, int> seen;
  for (size_t s = 0; s < statements.size(); ++s) {
    const std::string& file = statements[s].file;
    const bool several = (s > 0 && statements[s - 1].file == file) ||
                         (s + 1 < statements.size() && statements[s + 1].file == file);
    const int number = ++seen[file];
    labels.push_back(printableText(file) + (several ? " (Auszug " + std::to_string(number) + ")" : ""));
  }
  return labels;
}

// What became of an entry, as its line says it.
std::string verdictOf(const EntryDecision& decision, const std::vector<Statement>& statements,
                      const std::vector<std::string>& labels, const ReconcileBooks& lists, const ImportRequest& request) {
  const auto met = [&lists, &decision]() -> const BookingRecord& {
    const std::vector<BookingRecord>& list = decision.place == BooksPlace::Account   ? lists.account
                                             : decision.place == BooksPlace::Archive ? lists.archive
                                                                                     : lists.plan;
    return list[static_cast<size_t>(decision.booking)];
  };
  switch (decision.fate) {
    case EntryFate::New: return "neu";
    case EntryFate::Exact: return "schon da";
    case EntryFate::Near:
      return "schon da: " + bookingLine(met()) + (decision.place == BooksPlace::Archive ? " (in der Ablage)" : "");
    case EntryFate::Planned: return "aus der Planung: " + bookingLine(met());
    case EntryFate::Occurrence: return "als Dauerauftrag: " + bookingLine(decision.stored, false);
    case EntryFate::Repeated: {
      const std::string& where = statements[decision.statement].entries[decision.entry].where;
      return "schon da (wie " + labels[decision.statement] + (where.empty() ? "" : ", " + where) + ")";
    }
    case EntryFate::Pending: return "von der Bank vorgemerkt, nicht gebucht";
    case EntryFate::Zero: return "0,00, ausgelassen";
    case EntryFate::BeforeFrom: return "vor dem " + germanDate(request.from) + ", ausgelassen";
  }
  return "";
}

// Every entry in a dry run; in a real run those that met something other than their own
// earlier import, so that nothing is taken for something else unseen.
std::string entryLines(const std::vector<Statement>& statements, const std::vector<std::vector<BookingRecord>>& entryBookings,
                       const std::vector<std::vector<EntryDecision>>& decisions, const std::vector<std::string>& labels,
                       const ReconcileBooks& lists, const ImportRequest& request) {
  std::string lines;
  for (size_t s = 0; s < statements.size(); ++s)
    for (size_t e = 0; e < statements[s].entries.size(); ++e) {
      const EntryDecision& decision = decisions[s][e];
      const bool shown = request.dryRun || decision.fate == EntryFate::Near || decision.fate == EntryFate::Planned ||
                         decision.fate == EntryFate::Occurrence;
      if (!shown) continue;
      const BookingRecord& booking = entryBookings[s][e];
      const std::string& where = statements[s].entries[e].where;
      lines += labels[s] + (where.empty() ? "" : ", " + printableText(where)) + ": " + booking.date + " | " +
               exportText(booking.payee) + " | " + exportText(booking.memo) + " | " +
               groupedAmountText(booking.amount) +
               (decision.fate == EntryFate::New && booking.posted != 1 ? " (noch nicht gebucht)" : "") + " | " +
               verdictOf(decision, statements, labels, lists, request) + "\n";
    }
  return lines;
}

// One line a statement: what became of its entries and the balance beside its own.
std::string summaryLines(const std::vector<Statement>& statements, const std::vector<std::vector<EntryDecision>>& decisions,
                         const std::vector<std::string>& labels, const AccountBooks& books, const AccountAfter& after,
                         const ImportRequest& request) {
  std::string lines;
  for (size_t s = 0; s < statements.size(); ++s) {
    size_t count[9] = {};
    for (const EntryDecision& decision : decisions[s]) ++count[static_cast<int>(decision.fate)];
    const auto of = [&count](EntryFate fate) { return count[static_cast<int>(fate)]; };
    std::string line = labels[s] + ": " + counted(statements[s].entries.size(), "Eintrag", "Eintr\xC3\xA4ge") + " gelesen, ";
    if (of(EntryFate::BeforeFrom) > 0)
      line += std::to_string(of(EntryFate::BeforeFrom)) + " vor dem " + germanDate(request.from) + " ausgelassen, ";
    line += std::to_string(of(EntryFate::New)) + (request.dryRun ? " neu, " : " gebucht, ") +
            std::to_string(of(EntryFate::Exact) + of(EntryFate::Near) + of(EntryFate::Repeated)) + " schon da";
    if (of(EntryFate::Planned) > 0) line += ", " + std::to_string(of(EntryFate::Planned)) + " aus der Planung";
    if (of(EntryFate::Occurrence) > 0)
      line += ", " + std::to_string(of(EntryFate::Occurrence)) + " als Dauerauftrag";
    if (of(EntryFate::Pending) > 0) line += ", " + std::to_string(of(EntryFate::Pending)) + " vorgemerkt";
    if (of(EntryFate::Zero) > 0) line += ", " + std::to_string(of(EntryFate::Zero)) + " mit 0,00 ausgelassen";
    const std::optional<CalendarDate>& day = statements[s].closingDate;
    double balance = 0;
    if (day) {
      const DateNumber date = day->year * 10000 + day->month * 100 + day->day;
      balance = balanceOn(books.header, after, books.lists.archive, date);
      line += "; Saldo am " + germanDate(date);
    } else {
      balance = balanceAfter(books.header, after, static_cast<int>(s));
      line += "; Endsaldo";
    }
    line += std::string(request.dryRun ? " danach" : "") + ": " + groupedAmountText(balance);
    if (const std::optional<int64_t>& closing = statements[s].closingCents) {
      const int64_t shown = std::llround(balance * 100);
      if (*closing == shown)
        line += "; stimmt mit dem Schlusssaldo " + amountText(*closing) + " des Auszugs \xC3\xBC" "berein";
      else
        line += "; weicht vom Schlusssaldo " + amountText(*closing) + " des Auszugs um " +
                amountText(std::llabs(*closing - shown)) + " ab";
    }
    lines += line + "\n";
  }
  return lines;
}

// Whether the books of `dir`, held by `session`, may be worked on: the data check, the
// account's number. The data directory is current afterwards. False with the reason in
// `message`.
bool openBooks(const BooksSession& session, const std::string& dir, int account, std::string& message) {
  changeDirectory(dir);
  if (!session.held) {
    message = "Talvero l\xC3\xA4uft gerade mit diesen B\xC3\xBC" "chern; bitte erst beenden.\n";
    return false;
  }
  const std::vector<Finding> findings = checkInstallation(dir);
  if (damaged(findings)) {
    message = "Die Daten sind nicht in Ordnung, es wird nichts gebucht:\n";
    for (const Finding& finding : findings)
      if (!finding.note) message += findingLine(finding) + "\n";
    return false;
  }
  changeDirectory(session.dataDirectory);
  const int accounts = static_cast<int>(countAccounts().size());
  if (account < 1 || account > accounts) {
    message = "Ein Konto " + std::to_string(account) + " gibt es nicht (Konten: " +
              (accounts == 0 ? std::string("keine") : "1 bis " + std::to_string(accounts)) + ").\n";
    return false;
  }
  return true;
}

}  // namespace

StatementFormat guessStatementFormat(const std::string& bytes) {
  size_t start = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  start = std::min(bytes.find_first_not_of(" \t\r\n", start), bytes.size());
  if (bytes.compare(start, 1, "<") == 0 &&
      (bytes.find("camt.053") != std::string::npos || bytes.find("camt.052") != std::string::npos))
    return StatementFormat::Camt;
  if (bytes.compare(start, 3, "{1:") == 0 || bytes.compare(start, 4, ":20:") == 0 ||
      bytes.find("\n:20:") != std::string::npos)
    return StatementFormat::Mt940;
  return StatementFormat::Csv;
}

std::string bookingText(const std::string& utf8) {
  std::string text;
  for (size_t i = 0; i < utf8.size();) {
    char32_t code = 0;
    decodeCodePoint(utf8, i, code);
    std::string part;
    if (code < 0x20 || code == 0x7F || code == 0xA0 || code == 0x2007 || code == 0x202F ||
        (code >= 0x2000 && code <= 0x200A))
      part = " ";
    else if (code >= 0x0300 && code <= 0x036F)
      continue;  // a combining mark: its letter came before it
    else
      part = fieldCharacter(code);
    for (const char c : part) {
      if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
      text += c;
    }
  }
  return trimmedRight(text);
}

BookingRecord bookingForEntry(const StatementEntry& entry, const std::string& file) {
  const CalendarDate& date = entry.date;
  char dateText[32];
  std::snprintf(dateText, sizeof dateText, "%02d.%02d.%04d", date.day, date.month, date.year);
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > daysInMonth(date.year, date.month))
    throw StatementError{file, entry.where, std::string("das Datum ") + dateText + " gibt es nicht"};
  if (!inStoredYears(date.year))
    throw StatementError{file, entry.where,
                         std::string("das Datum ") + dateText +
                             " l\xC3\xA4sst sich nicht buchen: Talvero speichert die Jahre 1980 bis 2079"};
  const double amount = static_cast<double>(entry.cents) / 100;
  if (!inAmountRange(amount))
    throw StatementError{file, entry.where,
                         "der Betrag " + amountText(entry.cents) + " ist gr\xC3\xB6\xC3\x9F" "er als 99.999.999,00"};
  std::snprintf(dateText, sizeof dateText, "%02d.%02d.%02d", date.day, date.month, date.year % 100);
  BookingRecord booking;
  booking.date = dateText;
  const std::string purpose = bookingText(entry.purpose);
  const std::string payee = bookingText(entry.payee);
  // Padded with blanks to the field's length, as the entry form stores what was typed.
  booking.payee = payee.empty() ? firstWords(purpose) : cutText(payee);
  booking.payee.resize(TextLength, ' ');
  booking.memo = cutText(purpose);
  booking.memo.resize(TextLength, ' ');
  booking.frequency = Once;
  booking.amount = amount;
  booking.posted = postedFor(booking.date, false);
  return booking;
}

int importStatements(const std::string& dir, const ImportRequest& request,
                     const std::function<std::vector<Statement>()>& readStatements, std::string& report,
                     std::string& message) {
  report.clear();
  message.clear();
  int code = 1;
  try {
    const BooksSession session(installPathOf(dir), BooksAccess::Changing);
    if (!openBooks(session, dir, request.account, message)) return 1;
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
    AccountBooks books = readAccountBooks(request.account);
    const std::vector<std::vector<EntryDecision>> decisions =
        reconcile(statements, entryBookings, books.lists, {request.from, request.windowDays});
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
    if (request.dryRun)
      discardChanges();
    else
      changes.commit();

    const std::vector<std::string> labels = statementLabels(statements);
    report = entryLines(statements, entryBookings, decisions, labels, books.lists, request) +
             summaryLines(statements, decisions, labels, books, after, request);
    if (request.dryRun) report += "Probelauf: es wurde nichts gebucht.\n";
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
