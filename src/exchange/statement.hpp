// A bank statement as the statement readers (CSV, CAMT.053, MT940) give it to the import: its
// entries in the statement's own words, before any of them becomes a booking.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/today.hpp"

struct StatementEntry {
  CalendarDate date;    // the booking date; the value date where the statement has none
  int64_t cents = 0;    // signed: a credit is positive, a debit negative
  std::string payee;    // UTF-8: the counterparty's name, empty where the statement has none
  std::string purpose;  // UTF-8: the purpose (for SEPA texts the part after "SVWZ+")
  std::string where;    // the line or element it came from, for messages ("Zeile 12", "Ntry 3")
  bool pending = false; // the bank marks it as not yet booked (CAMT PDNG, a CSV row "vorgemerkt")
  std::string amountText = {};  // the amount as the file writes it, for messages
};

// The largest amount a reader gives, in cents: 15 digits before the decimal mark (leading zeros
// aside). A reader refuses more; the import refuses what a booking cannot hold.
constexpr int64_t MostStatementCents = 99'999'999'999'999'999;

struct Statement {
  std::string file;                     // the file as given on the command line
  std::vector<StatementEntry> entries;  // in the statement's order
  std::optional<int64_t> closingCents;  // its own closing balance (CAMT CLBD, MT940 :62F:)
  std::optional<CalendarDate> closingDate;  // the day that balance is for, where the statement says
};

// A reader's refusal of its input: thrown, and said as "FILE, WHERE: TEXT".
struct StatementError {
  std::string file;
  std::string where;  // the line, column or element ("Zeile 4, Spalte Betrag"), empty for the file
  std::string text;   // what is wrong, in German (UTF-8)
};

// "konto.csv, Zeile 4, Spalte Betrag: der Betrag \"1,2x\" ist keine Zahl".
std::string statementErrorLine(const StatementError& error);

// For the readers and the import: what is said of an amount a booking cannot hold, the amount
// as the file writes it: "der Betrag "..." ist außerhalb des Bereichs, den eine Buchung fasst
// (-99.999.999,00 bis 99.999.999,00)".
std::string amountOutOfRangeText(std::string_view written);

// For the readers: whether the file's `bytes` are nothing but blanks and line breaks (or nothing
// at all), a byte order mark aside: no statement of any format.
bool blankText(std::string_view bytes);
// For the readers: the refusal of such a file, saying which statements are read.
StatementError emptyFileError(const std::string& file);
// For the readers' refusals of a file of another kind: which statements Talvero reads.
std::string statementFormatsRead();

// For the readers: a text of the file as a message quotes it, cut after 40 bytes (at the start
// of a character) with "..." when longer, its line breaks blanks, so that a broken file of many
// megabytes still gets a message of a line.
std::string quotedText(std::string_view text);

// For the readers: the first `count` characters of the UTF-8 `text` (all of it when shorter), so
// that a message quoting a field of a fixed width never cuts a character.
std::string_view leadingCharacters(std::string_view text, size_t count);

// For the readers: the text with every run of blanks, tabs and line breaks made one blank, none
// at either end.
std::string singleBlanks(std::string_view text);

// For the readers: the memo of a SEPA purpose, the text after "SVWZ+" up to the next SEPA key
// ("EREF+", "ABWA+", ...); the whole text where there is no "SVWZ+".
std::string sepaMemo(const std::string& purpose);

// For the readers: the `count` digits of `text` from `from` on as a number; false when one is no
// digit or the text ends first.
bool readDigits(std::string_view text, size_t from, size_t count, int& value);
