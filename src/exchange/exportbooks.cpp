#include "exchange/exportbooks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "accounts/amounttext.hpp"
#include "accounts/datacheck.hpp"
#include "platform/utf8.hpp"
#include "platform/today.hpp"
#include "reports/reportoutput.hpp"
#include "store/accountfiles.hpp"
#include "store/booksview.hpp"
#include "store/fileerror.hpp"
#include "store/recordfile.hpp"
#include "store/datetext.hpp"

namespace {

// A backup is no part of what is exported, and a copied installation whose tv.ini still names
// the old place holds the same books: neither stops the export, nor does a note.
bool blocksExport(const Finding& finding) {
  if (finding.note) return false;
  const std::string& file = finding.file;
  if (file.size() > 4 && file.compare(file.size() - 4, 4, ".bak") == 0) return false;
  return !(file == SettingsFileName && finding.record == 3);
}

bool inRange(const ExportOptions& options, int monthNumber) {
  return (options.fromMonth == 0 || monthNumber >= options.fromMonth) &&
         (options.toMonth == 0 || monthNumber <= options.toMonth);
}

// A full date as "%04d-%02d-%02d", by hand: it is made for every booking exported.
std::string isoDateText(int year, int month, int day) {
  const char text[10] = {static_cast<char>('0' + year / 1000), static_cast<char>('0' + year / 100 % 10),
                         static_cast<char>('0' + year / 10 % 10),  static_cast<char>('0' + year % 10),
                         '-',
                         static_cast<char>('0' + month / 10),      static_cast<char>('0' + month % 10),
                         '-',
                         static_cast<char>('0' + day / 10),        static_cast<char>('0' + day % 10)};
  return std::string(text, sizeof text);
}

// A booking's date in full, as its date text names it. A day past its month's end (31.2.26,
// which a monthly series from the 31st makes) stands for the month's last day.
struct FullDate {
  bool named = false;     // false when the text names no day and month, or a year outside 1..9999
  int year = 0;
  int month = 0;
  int day = 0;
  bool dayMoved = false;  // the text's day lies past the month's end
};

FullDate fullDateOf(const ViewedRecord& record) {
  FullDate date;
  if (!record.namesDay) return date;
  const DateNumber number = record.date;
  date.year = number / 10000;
  date.month = number / 100 % 100;
  date.day = std::min(number % 100, daysInMonth(date.year, date.month));
  date.dayMoved = date.day != number % 100;
  date.named = date.year >= 1 && date.year <= 9999;
  return date;
}

}  // namespace

std::string exportText(const std::string& cp437) {
  std::string utf8;
  appendExportText(utf8, cp437);
  return utf8;
}

void appendExportText(std::string& out, const std::string& cp437) {
  size_t end = cp437.size();
  while (end > 0 && cp437[end - 1] == ' ') --end;
  appendCp437AsUtf8(out, std::string_view(cp437).substr(0, end));
}

void appendAmountText(std::string& out, double amount) {
  // As plainAmountText rounds: half away from zero to cents, no sign for zero cents; the rare
  // amount beyond 2^53 (or none at all) is left to it.
  if (!std::isfinite(amount) || std::fabs(amount) >= 9007199254740992.0) {
    out += plainAmountText(amount, 0);
    return;
  }
  const long long rounded = std::llround(amount * 100.0);
  unsigned long long cents = static_cast<unsigned long long>(rounded < 0 ? -rounded : rounded);
  char digits[24];
  char* end = digits + sizeof digits;
  char* at = end;
  for (int written = 0; written < 3 || cents > 0; ++written) {
    if (written == 2) *--at = '.';
    *--at = static_cast<char>('0' + cents % 10);
    cents /= 10;
  }
  if (rounded < 0) *--at = '-';
  out.append(at, static_cast<size_t>(end - at));
}

std::string journalAccountName(const std::string& utf8) {
  std::string name;
  for (size_t i = 0; i < utf8.size(); ++i) {
    char c = utf8[i];
    if (c == '\xC2' && i + 1 < utf8.size() && utf8[i + 1] == '\xA0') {
      c = ' ';
      ++i;
    }
    switch (c) {
      case '\t': c = ' '; break;
      case ':': c = '-'; break;
      case ';': c = ','; break;
      case '[': c = '('; break;
      case ']': c = ')'; break;
      default: break;
    }
    if (c == ' ' && (name.empty() || name.back() == ' ')) continue;
    name += c;
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string frequencyName(int frequency) {
  if (frequency < Once || frequency > Yearly) return "ohne";
  return cp437ToUtf8(FrequencyNames[static_cast<size_t>(frequency)]);
}

int monthIndex(int monthNumber) { return monthNumber / 100 * 12 + monthNumber % 100 - 1; }

int monthNumberAt(int index) { return index / 12 * 100 + index % 12 + 1; }

int isoDateNumber(const std::string& isoDate) {
  int number = 0;
  for (const char c : isoDate)
    if (c >= '0' && c <= '9') number = number * 10 + (c - '0');
  return number;
}

std::vector<BookingPlace> placesOf(const std::vector<ExportedAccount>& accounts) {
  std::vector<BookingPlace> places;
  for (size_t a = 0; a < accounts.size(); ++a)
    for (size_t i = 0; i < accounts[a].bookings.size(); ++i) {
      const ExportedBooking& b = accounts[a].bookings[i];
      places.push_back({isoDateNumber(b.isoDate), static_cast<int>(a), static_cast<int>(i), b.archived, b.record,
                        b.dayMoved});
    }
  return places;
}

bool scanExportBooks(const std::string& dir, const ExportOptions& options, const std::string& today,
                     std::vector<ExportedAccount>& accounts, std::vector<BookingPlace>& places, ExportFiles& files,
                     std::string& problem) {
  closeExportFiles(files);
  accounts.clear();
  places.clear();
  problem.clear();
  // The check reads every file of the books; what it read is what is exported.
  for (const Finding& finding : checkInstallation(dir, files.books))
    if (blocksExport(finding)) problem += findingLine(finding) + "\n";
  if (!problem.empty()) {
    problem = "Die Daten sind nicht in Ordnung, es wird nichts ausgegeben:\n" + problem;
    closeExportFiles(files);
    return false;
  }

  changeDirectory(dataDirectoryOf(installPathOf(dir)));
  // Found whole, the books hold accounts 1..n without a gap, each of its three files.
  const std::vector<ViewedAccount>& viewed = files.books.accounts;
  const int count = static_cast<int>(viewed.size());
  std::vector<int> numbers = options.accounts;
  if (numbers.empty())
    for (int n = 1; n <= count; ++n) numbers.push_back(n);
  for (const int n : numbers)
    if (n < 1 || n > count) problem += "Ein Konto " + std::to_string(n) + " gibt es nicht (Konten: 1 bis " +
                                       std::to_string(count) + ").\n";
  if (!problem.empty()) {
    closeExportFiles(files);
    return false;
  }

  // A name shared with an account of a lower number, or none, gets the account's number in
  // square brackets, which no name has in the journal: so an account is known by the same
  // name whichever accounts are exported with it.
  std::vector<std::string> journalNames;
  for (int n = 1; n <= count; ++n) {
    const std::string header(recordText(viewed[static_cast<size_t>(n - 1)].konto, 0, BookingText::Payee));
    std::string name = journalAccountName(exportText(header));
    if (name.empty()) name = "Konto [" + std::to_string(n) + "]";
    else if (std::find(journalNames.begin(), journalNames.end(), name) != journalNames.end())
      name += " [" + std::to_string(n) + "]";
    journalNames.push_back(name);
  }

  // Every booking may be exported: the places are made room for once.
  size_t most = 0;
  for (const int n : numbers) {
    const ViewedAccount& account = viewed[static_cast<size_t>(n - 1)];
    most += decodedIn(account.konto) - 1 + (options.archive ? decodedIn(account.archive) - 1 : 0);
  }
  places.reserve(most);
  for (const int n : numbers) {
    ExportedAccount account;
    account.number = n;
    account.journalName = journalNames[static_cast<size_t>(n - 1)];
    const ViewedFile& file = viewed[static_cast<size_t>(n - 1)].konto;
    const ViewedFile& archive = viewed[static_cast<size_t>(n - 1)].archive;
    account.name = exportText(std::string(recordText(file, 0, BookingText::Payee)));
    const double openingText = decimalTextToNumber(std::string(recordText(file, 0, BookingText::Memo)));
    account.opening = openingText;
    account.endBalance = openingText;
    const int booked = numberOf(file, 0);
    const int archived = options.archive ? numberOf(archive, 0) : 0;
    for (int k = 1; k <= booked; ++k)
      if (const ViewedRecord b = recordAt(file, static_cast<size_t>(k)); b.posted == 1) account.endBalance += b.amount;
    // The closing folded the posted ones into the opening balance.
    for (int k = 1; k <= archived; ++k)
      if (const ViewedRecord b = recordAt(archive, static_cast<size_t>(k)); b.posted == 1) account.opening -= b.amount;

    int exported = 0;
    int firstDate = 0;
    // The account's bookings, then the archive's, each in file order.
    for (int k = 1; k <= booked + archived; ++k) {
      const bool inArchive = k > booked;
      const ViewedFile& from = inArchive ? archive : file;
      const int record = inArchive ? k - booked : k;
      const ViewedRecord b = recordAt(from, static_cast<size_t>(record));
      const FullDate d = fullDateOf(b);
      if (!d.named) {
        const std::string name = accountFileName(inArchive ? FileKind::Ablage : FileKind::Konto, n, ".dat");
        problem += std::string(DataDirectoryName) + "/" + name + ", Eintrag " + std::to_string(record) +
                   ": das Datum \"" + exportText(std::string(recordText(from, record, BookingText::Date))) +
                   "\" nennt keinen Tag und Monat\n";
        continue;
      }
      const int monthNumber = d.year * 100 + d.month;
      // Posted bookings before the first month asked for are part of the balance it opens with.
      if (options.fromMonth != 0 && monthNumber < options.fromMonth) {
        if (b.posted == 1) account.opening += b.amount;
        continue;
      }
      if (!inRange(options, monthNumber)) continue;
      const int date = d.year * 10000 + d.month * 100 + d.day;
      if (exported == 0 || date < firstDate) firstDate = date;
      places.push_back({date, static_cast<int>(accounts.size()), exported++, inArchive, record, d.dayMoved});
    }
    if (exported > 0) account.openingDate = isoDateText(firstDate / 10000, firstDate / 100 % 100, firstDate % 100);
    if (exported == 0) account.openingDate = today;
    accounts.push_back(std::move(account));
  }
  if (!problem.empty()) {
    problem = "Die Daten sind nicht in Ordnung, es wird nichts ausgegeben:\n" + problem;
    closeExportFiles(files);
    accounts.clear();
    places.clear();
    return false;
  }
  return true;
}

ExportedBooking exportedBooking(const ExportFiles& files, const std::vector<ExportedAccount>& accounts,
                                const BookingPlace& place) {
  const size_t a = static_cast<size_t>(place.account);
  const ViewedAccount& viewed = files.books.accounts.at(static_cast<size_t>(accounts[a].number - 1));
  const ViewedFile& file = place.archived ? viewed.archive : viewed.konto;
  // The date as the scan found it, not read again.
  const int year = place.date / 10000;
  const int month = place.date / 100 % 100;
  const int day = place.date % 100;
  return {accounts[a].number, place.archived,         place.record,         viewedBooking(file, place.record), year, month,
          day,                isoDateText(year, month, day), place.dayMoved};
}

void closeExportFiles(ExportFiles& files) { files = {}; }

bool readExportBooks(const std::string& dir, const ExportOptions& options, const std::string& today,
                     std::vector<ExportedAccount>& accounts, std::string& problem) {
  std::vector<BookingPlace> places;
  ExportFiles files;
  if (!scanExportBooks(dir, options, today, accounts, places, files, problem)) return false;
  for (const BookingPlace& place : places)
    accounts[static_cast<size_t>(place.account)].bookings.push_back(exportedBooking(files, accounts, place));
  closeExportFiles(files);
  return true;
}
