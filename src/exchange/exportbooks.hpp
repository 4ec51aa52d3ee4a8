// The books as the export programs take them along: every account's name, opening balance,
// bookings and (on request) archived bookings, read through the program's own file layer
// after the data check has found them whole, with full dates and the chosen months only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "store/booksview.hpp"
#include "store/records.hpp"

struct ExportOptions {
  std::vector<int> accounts;  // account numbers; empty for all
  int fromMonth = 0;          // full year x 100 + month, inclusive; 0 for no bound
  int toMonth = 0;
  bool archive = false;       // archived bookings too, taken back out of the opening balance
};

struct ExportedBooking {
  int account = 0;
  bool archived = false;
  int record = 0;             // its record number in kontoN.dat or ablageN.dat
  BookingRecord booking;      // as on disk
  int year = 0;               // the date in full
  int month = 0;
  int day = 0;               // a day past the month's end (31.2.26) is the month's last
  std::string isoDate;        // "1995-03-01"
  bool dayMoved = false;      // the date text's day lies past its month's end
};

struct ExportedAccount {
  int number = 0;
  std::string name;           // the header's name, UTF-8, trailing blanks gone
  std::string journalName;    // the name in the journal, which no other account of the books has
  double opening = 0;         // balance before the first exported booking
  double endBalance = 0;      // opening text + every posted booking: the program's "Endsaldo:"
  std::string openingDate;    // ISO date of the first exported booking (today without one)
  std::vector<ExportedBooking> bookings;  // account file, then archive, in file order
};

// Where an exported booking lies: enough to read it again and to put it in the journal's order.
struct BookingPlace {
  int date = 0;           // year x 10000 + month x 100 + day, as isoDate
  int account = 0;        // index into the accounts exported
  int position = 0;       // index among that account's exported bookings (file, then archive)
  bool archived = false;
  int record = 0;
  bool dayMoved = false;  // as ExportedBooking's
};

// The exported bookings one at a time, by their place.
using BookingAt = std::function<ExportedBooking(const BookingPlace&)>;
// Where the export's text goes, piece by piece.
using ExportSink = std::function<void(const std::string&)>;

// The date of an ISO date text ("1995-03-01") as BookingPlace has it.
int isoDateNumber(const std::string& isoDate);

// A month (full year x 100 + month, as ExportOptions names them) counted from year 0, so that
// consecutive months are consecutive numbers; and back.
int monthIndex(int monthNumber);
int monthNumberAt(int index);

// The places of bookings held in memory, account by account in their order.
std::vector<BookingPlace> placesOf(const std::vector<ExportedAccount>& accounts);

// Reads the installation in `dir` (absolute). False, with `problem` set to the lines to show
// (German, UTF-8), when the books are not whole or hold a date that names no day and month,
// or an account asked for does not exist. A file the program cannot read is a FileError.
bool readExportBooks(const std::string& dir, const ExportOptions& options, const std::string& today,
                     std::vector<ExportedAccount>& accounts, std::string& problem);

// The books as the scan read them: every account's files, read once by the data check.
struct ExportFiles {
  BooksView books;
};

// Like readExportBooks, but the accounts keep no bookings: `places` says where each exported
// one lies, account by account in file order, and `files` holds the books as the data check
// read them, each booking to be taken from there by its place (empty on false). So the books
// are checked whole before anything is written, and read once.
bool scanExportBooks(const std::string& dir, const ExportOptions& options, const std::string& today,
                     std::vector<ExportedAccount>& accounts, std::vector<BookingPlace>& places, ExportFiles& files,
                     std::string& problem);
ExportedBooking exportedBooking(const ExportFiles& files, const std::vector<ExportedAccount>& accounts,
                                const BookingPlace& place);
void closeExportFiles(ExportFiles& files);

// Text as it leaves for today's tools: UTF-8, trailing blanks gone.
std::string exportText(const std::string& cp437);
// The same appended to `out`, for the many texts of a long export.
void appendExportText(std::string& out, const std::string& cp437);

// plainAmountText(amount, 0) ("-1234.50") appended to `out`.
void appendAmountText(std::string& out, double amount);

// An account's name as hledger and ledger read it: single blanks only (a no-break space is a
// blank to hledger, and two blanks or a tab end a name), none at either end, "-" for ":" (a
// sub-account), "," for ";" (a comment), and round brackets for square ones, which are kept
// for telling twins apart. Empty when the name is.
std::string journalAccountName(const std::string& utf8);

// The frequency's name, UTF-8 ("monatlich", "¼ jährlich"); "ohne" for one outside 1..5.
std::string frequencyName(int frequency);
