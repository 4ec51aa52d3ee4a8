// The booking files of one data directory as the programs that only read them take them:
// each file read once, whole, through osCalls; each record's date read into its number once,
// its texts and numbers left in the file's bytes to be read where they lie. Nothing in it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/datetext.hpp"
#include "store/records.hpp"

// A booking file as read: its bytes as on disk, and of records 0..last, where last is the
// header's count held to the records there are (none without a header), what reading them
// costs: the date, in lists of their own (some 4 bytes a record, as a hundred thousand are held
// at once). The rest is read from the bytes; a Real6 is put together in a few instructions.
struct ViewedFile {
  bool present = false;
  std::vector<uint8_t> bytes;
  std::vector<DateNumber> dates;    // dateTextToNumber of the date text (its day as stored)
  std::vector<bool> namesDay;       // namesMonthAndDay of the date text, its length byte within the field
};

// One decoded record's numbers.
struct ViewedRecord {
  double amount = 0;
  DateNumber date = 0;
  int16_t frequency = 0;
  uint8_t posted = 0;
  bool namesDay = false;
};

// An account's three files (kontoN.dat, vorlN.dat, ablageN.dat).
struct ViewedAccount {
  ViewedFile konto;
  ViewedFile plan;
  ViewedFile archive;
};

// The accounts 1..n of the books, accounts[n - 1] being account n.
struct BooksView {
  std::vector<ViewedAccount> accounts;
};

// The bytes of the file at `path`, read whole without blocking. A file that is no regular file,
// cannot be opened or read, or ends before its length is a FileError, as the program names it.
std::vector<uint8_t> readWholeFile(const std::string& path);

// The file's records decoded from its bytes.
ViewedFile viewedFile(std::vector<uint8_t> bytes);

// Number of whole records in the file, and of those decoded.
long recordsIn(const ViewedFile& file);
inline size_t decodedIn(const ViewedFile& file) { return file.dates.size(); }

// Decoded record k (below decodedIn).
ViewedRecord recordAt(const ViewedFile& file, size_t k);

// The number stored in record k (below recordsIn): its place, in the header the count.
int16_t numberOf(const ViewedFile& file, long k);

// A text of record k (k below recordsIn) where it lies, its length byte held to its field.
std::string_view recordText(const ViewedFile& file, long k, BookingText text);

// Record k (below records.size()) as readRecord answers it.
BookingRecord viewedBooking(const ViewedFile& file, long k);
