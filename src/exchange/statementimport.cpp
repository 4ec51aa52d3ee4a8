/*
 * Turns the entries of bank statements into bookings of one account and merges them by date into
 * the account's file. importStatements drives it: it locks and checks the books, has
 * bookingForEntry convert every entry, sorts the entries into dropped, already present and new
 * ones, then rewrites the booking records and commits. Text goes from UTF-8 through nextCodePoint,
 * the CP437 lookup or transliterated, and upperCase before it is cut to the field. Sums are kept
 * in whole cents. Old and new bookings are compared through keyOf, so both must have the same
 * stored form.
 */
#include "exchange/statementimport.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "accounts/bookinglimit.hpp"
#include "accounts/datacheck.hpp"
#include "exchange/exportbooks.hpp"
#include "platform/cp437.hpp"
#include "store/accountfiles.hpp"
#include "store/fileerror.hpp"
#include "store/recordfile.hpp"
#include "store/settings.hpp"

namespace {

// Width of payee and memo in bytes. It is applied to CP437 text, where one byte is one character.
constexpr size_t TextLength = 27;

// The code point at `i` of `text`, `i` moved past it; U+FFFD for bytes that are no UTF-8.
char32_t nextCodePoint(const std::string& text, size_t& i) {
  const auto byte = [&text](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  // A byte that cannot lead, or a sequence running past the end, uses up one byte, so a caller's
  // loop still moves on and ends.
  if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
    ++i;
    return 0xFFFD;
  }
  // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. E2 82 AC gives 0x02, then 0x82, then 0x20AC, the euro sign.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    // Only the lead byte is skipped here: the byte that broke the sequence may start a good
    // character itself, and the next call reads it.
    if ((byte(i + static_cast<size_t>(k)) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    code = (code << 6) | (byte(i + static_cast<size_t>(k)) & 0x3F);
  }
  i += static_cast<size_t>(length);
  return code;
}

// The letters of U+00C0..U+00FF and U+0100..U+017F without their marks; "" where the two
// letters of a ligature stand for one (the code says which).
constexpr char LatinSupplement[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUY?saaaaaaaceeeeiiiidnooooo/ouuuuy?y";
// The table is indexed by code minus 0xC0, so one letter too few or too many would shift all that
// follow; the extra 1 is the terminating zero.
static_assert(sizeof LatinSupplement == 0x40 + 1);
constexpr char LatinExtendedA[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof LatinExtendedA == 0x80 + 1);

// What stands for a character CP437 cannot hold.
std::string transliterated(char32_t code) {
  // The switch has to come before the tables: they hold one character for each code, a plain "A"
  // for U+00C6 and "?" for U+0132 and U+0152, where two letters are wanted. Lower-case results are
  // raised later by bookingText.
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

// Works on CP437 bytes, after the conversion. Accented letters other than the three umlauts keep
// their case.
char upperCase(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  switch (c) {
    case '\x84': return '\x8E';  // ä
    case '\x94': return '\x99';  // ö
    case '\x81': return '\x9A';  // ü
    default: return c;
  }
}

// The first words of `text` that fit in 27, or its first 27 characters when the first word
// alone is longer.
std::string firstWords(const std::string& text) {
  if (text.size() <= TextLength) return text;
  // The search begins at index 27, one past the field, so a word ending exactly at the edge is
  // kept whole. With blanks at 10, 20 and 29 the text is cut to 20 characters.
  const size_t blank = text.rfind(' ', TextLength);
  std::string cut = text.substr(0, blank == std::string::npos || blank == 0 ? TextLength : blank);
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut;
}

// Unlike firstWords this may cut inside a word.
std::string cutText(const std::string& text) {
  std::string cut = text.substr(0, std::min(text.size(), TextLength));
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  return cut;
}

std::string trimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Rounds instead of truncating: 0.29 * 100 is slightly below 29 in a double and would otherwise
// lose a cent.
int64_t centsOf(double amount) { return std::llround(amount * 100); }

// Takes the number apart as year, month, day: 20240305 becomes "05.03.2024".
std::string germanDate(DateNumber date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", date % 100, date / 100 % 100, date / 10000);
  return text;
}

std::string amountText(int64_t cents) { return groupedAmountText(static_cast<double>(cents) / 100); }

std::string counted(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The same date, amount and payee: an entry that is already in the account.
using EntryKey = std::tuple<DateNumber, int64_t, std::string>;

// The memo is not part of the key, so entries differing only in purpose count as equal. Trailing
// blanks go because stored payees are padded, and whole cents make the amounts comparable exactly.
EntryKey keyOf(const BookingRecord& booking) {
  return {sortKey(booking.date), centsOf(booking.amount), trimmedRight(booking.payee)};
}

// The figures behind one line of the report. Each entry read is counted in exactly one of dropped,
// booked and alreadyThere; in a dry run booked counts what would be booked.
struct PlannedStatement {
  std::string label;
  int read = 0;
  int dropped = 0;
  int booked = 0;
  int alreadyThere = 0;
  int64_t balanceCents = 0;  // the account's balance after this statement's bookings
  std::optional<int64_t> closingCents;
};

}  // namespace

StatementFormat guessStatementFormat(const std::string& bytes) {
  size_t start = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  // For an empty or blank text the search finds nothing; the clamp to the size keeps the compare
  // calls below within range, and the answer is Csv.
  start = std::min(bytes.find_first_not_of(" \t\r\n", start), bytes.size());
  if (bytes.compare(start, 1, "<") == 0 && bytes.find("camt.053") != std::string::npos) return StatementFormat::Camt;
  // The search for ":20:" at a line start also finds it behind leading header lines.
  if (bytes.compare(start, 3, "{1:") == 0 || bytes.compare(start, 4, ":20:") == 0 ||
      bytes.find("\n:20:") != std::string::npos)
    return StatementFormat::Mt940;
  return StatementFormat::Csv;
}

std::string bookingText(const std::string& utf8) {
  std::string text;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t code = nextCodePoint(utf8, i);
    std::string part;
    if (code < 0x20 || code == 0x7F || code == 0xA0 || code == 0x2007 || code == 0x202F ||
        (code >= 0x2000 && code <= 0x200A))
      part = " ";
    else if (code >= 0x0300 && code <= 0x036F)
      continue;  // a combining mark: its letter came before it
    else if (code < 0x80)
      part = std::string(1, static_cast<char>(code));
    else if (const int cp437 = cp437FromUnicode(code); cp437 >= 0x80)
      part = std::string(1, static_cast<char>(cp437));
    else
      part = transliterated(code);
    for (const char c : part) {
      // The last character written decides, so a run of blanks shrinks to one even when it comes
      // from different sources: "a\r\n b" becomes "A B".
      if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
      text += upperCase(c);
    }
  }
  return trimmedRight(text);
}

BookingRecord bookingForEntry(const StatementEntry& entry, const std::string& file) {
  const CalendarDate& date = entry.date;
  char dateText[32];
  std::snprintf(dateText, sizeof dateText, "%02d.%02d.%04d", date.day, date.month, date.year);
  // The calendar check comes first, so that a day such as 31.02. is reported as missing from the
  // calendar whatever its year.
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > daysInMonth(date.year, date.month))
    throw StatementError{file, entry.where, std::string("das Datum ") + dateText + " gibt es nicht"};
  if (date.year < 1980 || date.year > 2079)
    throw StatementError{file, entry.where,
                         std::string("das Datum ") + dateText +
                             " l\xC3\xA4sst sich nicht buchen: Talvero speichert die Jahre 1980 bis 2079"};
  const double amount = static_cast<double>(entry.cents) / 100;
  if (!inAmountRange(amount))
    throw StatementError{file, entry.where,
                         "der Betrag " + amountText(entry.cents) + " ist gr\xC3\xB6\xC3\x9F" "er als 99.999.999,00"};
  // The two-digit year is unambiguous only because of the range check above: 80 to 99 mean 19xx,
  // 00 to 79 mean 20xx.
  std::snprintf(dateText, sizeof dateText, "%02d.%02d.%02d", date.day, date.month, date.year % 100);
  BookingRecord booking;
  booking.date = dateText;
  // Converted before any cutting, since one character may become several: "€" takes three places
  // in the field.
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
  // Stays 1 until the report is complete, so any failure on the way answers 1.
  int code = 1;
  try {
    changeDirectory(dir);
    if (!lockBooks(dir + "/daten", BooksAccess::Changing)) {
      message = "Talvero l\xC3\xA4uft gerade mit diesen B\xC3\xBC" "chern; bitte erst beenden.\n";
      return 1;
    }
    const std::vector<Finding> findings = checkInstallation(dir);
    // Notes alone do not stop the import; they are also left out of the message.
    if (damaged(findings)) {
      message = "Die Daten sind nicht in Ordnung, es wird nichts gebucht:\n";
      for (const Finding& finding : findings)
        if (!finding.note) message += findingLine(finding) + "\n";
      // The early returns bypass the unlocking at the end of the function, so each one after the
      // lock was taken has to release it itself.
      unlockBooks();
      return 1;
    }
    changeDirectory((dir.back() == '/' ? dir : dir + "/") + "daten");
    const int accounts = static_cast<int>(countAccounts().size());
    if (request.account < 1 || request.account > accounts) {
      message = "Ein Konto " + std::to_string(request.account) + " gibt es nicht (Konten: " +
                (accounts == 0 ? std::string("keine") : "1 bis " + std::to_string(accounts)) + ").\n";
      unlockBooks();
      return 1;
    }

    const std::vector<Statement> statements = readStatements();
    // Every entry's booking first: one that cannot be stored refuses the whole import.
    std::vector<std::vector<BookingRecord>> entryBookings;
    for (const Statement& statement : statements) {
      // One list for each statement, even an empty one, so entryBookings[s][e] belongs to entry e
      // of statement s.
      entryBookings.emplace_back();
      for (const StatementEntry& entry : statement.entries)
        entryBookings.back().push_back(bookingForEntry(entry, statement.file));
    }

    ChangeSet changes;
    BookingFile file = openBookingFile(accountFileName(FileKind::Konto, request.account, ".dat"));
    // Record 0 is the header: its number is the count of bookings, its memo the opening balance as
    // text. The bookings are records 1 to that count.
    BookingRecord header = readRecord(file, 0);
    std::vector<BookingRecord> existing;
    // Holds how many bookings share a key, not just whether one exists, because equal bookings are
    // legitimate.
    std::map<EntryKey, int> inAccount;
    int64_t balance = centsOf(decimalTextToNumber(header.memo));
    for (int k = 1; k <= header.number; ++k) {
      existing.push_back(readRecord(file, k));
      ++inAccount[keyOf(existing.back())];
      // Bookings not yet posted are kept in the file but do not count towards the balance.
      if (existing.back().posted == 1) balance += centsOf(existing.back().amount);
    }

    std::vector<BookingRecord> added;
    std::vector<PlannedStatement> planned;
    std::string entryLines;
    for (size_t s = 0; s < statements.size(); ++s) {
      const Statement& statement = statements[s];
      PlannedStatement plan;
      plan.label = statement.file;
      // Looking at the neighbours is enough when statements of one file stand together. The files
      // a, a, b give "a (Auszug 1)", "a (Auszug 2)" and "b".
      const bool several = (s > 0 && statements[s - 1].file == statement.file) ||
                           (s + 1 < statements.size() && statements[s + 1].file == statement.file);
      if (several) {
        int number = 1;
        for (size_t t = 0; t < s; ++t) number += statements[t].file == statement.file;
        plan.label += " (Auszug " + std::to_string(number) + ")";
      }
      plan.read = static_cast<int>(statement.entries.size());
      plan.closingCents = statement.closingCents;
      // Two equal entries of one statement are two bookings: an entry of the statement is
      // matched against what was in the account before it, never against its own twins.
      std::vector<BookingRecord> fresh;
      for (size_t e = 0; e < statement.entries.size(); ++e) {
        const BookingRecord& booking = entryBookings[s][e];
        const EntryKey key = keyOf(booking);
        std::string verdict;
        // Tested before the match, so an entry left out by date does not use up an equal booking
        // of the account.
        if (request.from != 0 && std::get<0>(key) < request.from) {
          ++plan.dropped;
          verdict = "vor dem " + germanDate(request.from) + ", ausgelassen";
        } else if (auto found = inAccount.find(key); found != inAccount.end() && found->second > 0) {
          // Each match uses up one booking: with one equal booking in the account and two equal
          // entries in the statement, the first is "schon da" and the second "neu".
          --found->second;
          ++plan.alreadyThere;
          verdict = "schon da";
        } else {
          fresh.push_back(booking);
          ++plan.booked;
          if (booking.posted == 1) balance += centsOf(booking.amount);
          verdict = "neu";
        }
        if (request.dryRun) {
          const std::string& where = statement.entries[e].where;
          entryLines += plan.label + (where.empty() ? "" : ", " + where) + ": " + booking.date + " | " +
                        exportText(booking.payee) + " | " + exportText(booking.memo) + " | " +
                        groupedAmountText(booking.amount) + (booking.posted == 1 ? "" : " (noch nicht gebucht)") +
                        " | " + verdict + "\n";
        }
      }
      // Counted only once the statement is finished, so a later statement that repeats one of
      // these finds it as already present.
      for (const BookingRecord& booking : fresh) ++inAccount[keyOf(booking)];
      added.insert(added.end(), fresh.begin(), fresh.end());
      plan.balanceCents = balance;
      planned.push_back(plan);
    }

    // Asked for all new bookings together and before the first write, so the account takes either
    // the whole import or nothing.
    if (!roomForBookings(header.number, static_cast<int>(added.size()))) {
      message = "Das Konto " + std::to_string(request.account) + " hat " + std::to_string(header.number) +
                " Buchungen; " + std::to_string(added.size()) + " weitere h\xC3\xA4tten keinen Platz (h\xC3\xB6" "chstens " +
                std::to_string(MaxBookings) + "). Es wird nichts gebucht.\n";
      discardChanges();
      unlockBooks();
      return 1;
    }

    double endBalance = static_cast<double>(balance) / 100;
    if (!request.dryRun && !added.empty()) {
      // Each goes behind every booking of the same or an earlier date, as the editor inserts
      // one: in date order, the statement's order kept among bookings of one day.
      std::stable_sort(added.begin(), added.end(), [](const BookingRecord& a, const BookingRecord& b) {
        return sortKey(a.date) < sortKey(b.date);
      });
      // A merge of two lists in date order: k is the next record to write, starting behind the
      // header, and next the first old booking not yet placed. The old ones were all read into
      // memory, so overwriting their records loses nothing.
      int k = 1;
      size_t next = 0;
      const auto store = [&file, &k](BookingRecord booking) {
        // The stored number must equal the record's place, so old bookings that move back are
        // renumbered too.
        booking.number = static_cast<int16_t>(k);
        writeRecord(file, k++, booking);
      };
      for (const BookingRecord& booking : added) {
        // With <= the old bookings of the same day stay in front. Old dates 1, 5, 5, 9 and a new 5
        // put the new one at place 4 and the 9 at place 5.
        while (next < existing.size() && sortKey(existing[next].date) <= sortKey(booking.date))
          store(existing[next++]);
        store(booking);
      }
      while (next < existing.size()) store(existing[next++]);
      // k already points behind the last record written, so the count is one less.
      header.number = static_cast<int16_t>(k - 1);
      writeBookingHeader(file, header);
      // Taken from the file after the bookings and header are written, and before it is closed; it
      // replaces the sum computed above.
      endBalance = closingBalance(file);
      closeFile(file);
      changes.commit();
    } else {
      closeFile(file);
      discardChanges();
    }

    report = entryLines;
    for (size_t s = 0; s < planned.size(); ++s) {
      const PlannedStatement& plan = planned[s];
      const bool last = s + 1 == planned.size();
      // Earlier statements show the running balance after their own entries; the last shows the
      // account's end balance.
      const int64_t shown = last ? centsOf(endBalance) : plan.balanceCents;
      report += plan.label + ": " + counted(plan.read, "Eintrag", "Eintr\xC3\xA4ge") + " gelesen, ";
      if (plan.dropped > 0) report += std::to_string(plan.dropped) + " vor dem " + germanDate(request.from) + " ausgelassen, ";
      report += std::to_string(plan.booked) + (request.dryRun ? " neu, " : " gebucht, ") +
                std::to_string(plan.alreadyThere) + " schon da; Endsaldo" + (request.dryRun ? " danach" : "") + ": " +
                amountText(shown);
      if (plan.closingCents) {
        // Whole cents allow an exact comparison. A balance of 1.000,00 against a closing balance
        // of 1.002,50 is reported as off by 2,50, without a sign.
        if (*plan.closingCents == shown)
          report += "; stimmt mit dem Schlusssaldo " + amountText(*plan.closingCents) + " des Auszugs \xC3\xBC" "berein";
        else
          report += "; weicht vom Schlusssaldo " + amountText(*plan.closingCents) + " des Auszugs um " +
                    amountText(std::llabs(*plan.closingCents - shown)) + " ab";
      }
      report += "\n";
    }
    if (request.dryRun) report += "Probelauf: es wurde nichts gebucht.\n";
    code = 0;
  } catch (const StatementError& error) {
    // A StatementError comes from reading or converting the statements, before the report gets any
    // text, so only the other handler clears it.
    discardChanges();
    message = statementErrorLine(error) + "\n";
    code = 1;
  } catch (const FileError& failure) {
    discardChanges();
    report.clear();
    message = fileErrorMessage(failure) + "\n";
    code = 1;
  }
  // Reached after success and after both kinds of caught error.
  unlockBooks();
  return code;
}
