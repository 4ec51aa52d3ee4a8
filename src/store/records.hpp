// The records of the data files, their byte layout, and the typed files that hold them:
// tv.ini (518-byte SettingsRecord) and every booking file (81-byte BookingRecord).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/booksnames.hpp"  // SettingsFileName
#include "store/recordfile.hpp"

constexpr size_t SettingsRecordSize = 518;
constexpr size_t BookingRecordSize = 81;

struct SettingsRecord {
  int16_t int1 = 0;
  int16_t int2 = 0;
  int16_t int3 = 0;
  std::string text1;  // CountedString[255]
  std::string text2;  // CountedString[255]
};

struct BookingRecord {
  int16_t number = 0;     // position 1..n; in the header the count n
  std::string date;       // CountedString[11], dd.mm.yy; empty in the header
  std::string payee;      // CountedString[28]; the account name in the header
  std::string memo;       // CountedString[28]; the opening-balance text in the header
  int16_t frequency = 0;  // FrequencyCode 1..5; 0 in the header
  double amount = 0;      // Real6; the balance value in the header
  uint8_t posted = 1;     // 1 = counts in the balance
};

// A booking's text without the blanks the editor pads it with (to 27 characters): the text
// as compared and shown.
std::string withoutTrailingBlanks(const std::string& text);

enum FrequencyCode : int16_t { None = 0, Once = 1, Monthly = 2, Quarterly = 3, HalfYearly = 4, Yearly = 5 };

// Display texts indexed by FrequencyCode (CP437).
extern const std::array<std::string, 6> FrequencyNames;

using SettingsBytes = std::array<uint8_t, SettingsRecordSize>;
using BookingBytes = std::array<uint8_t, BookingRecordSize>;

SettingsBytes encodeSettingsRecord(const SettingsRecord& record);
SettingsRecord decodeSettingsRecord(const SettingsBytes& bytes);
// False when the amount cannot be stored as a Real6.
bool encodeBookingRecord(const BookingRecord& record, BookingBytes& bytes);
BookingRecord decodeBookingRecord(const BookingBytes& bytes);

// A booking record's fields where they lie in its BookingRecordSize bytes, for a reader that
// takes only what it needs; a text's length byte is held to its field.
enum class BookingText { Date, Payee, Memo };
// Where each text lies, by BookingText: its length byte, then at most `capacity` characters.
struct BookingTextField {
  size_t offset;
  uint8_t capacity;
};
inline constexpr BookingTextField BookingTextFields[] = {{2, 11}, {14, 28}, {43, 28}};
BookingRecord bookingRecordAt(const uint8_t* record);  // decodeBookingRecord of those bytes
std::string_view bookingTextAt(const uint8_t* record, BookingText text);
int16_t bookingNumberAt(const uint8_t* record);
int16_t bookingFrequencyAt(const uint8_t* record);
double bookingAmountAt(const uint8_t* record);
uint8_t bookingPostedAt(const uint8_t* record);

struct BookingFile {
  RecordFile file;
};
struct SettingsFile {
  RecordFile file;
};

BookingFile openBookingFile(const std::string& name);
BookingFile createBookingFile(const std::string& name);
SettingsFile openSettingsFile(const std::string& name);
SettingsFile createSettingsFile(const std::string& name);

BookingRecord readRecord(const BookingFile& file, int k);
// The amount of booking k when it is posted, else 0; its texts are not decoded, so a sum
// over every booking of a file stays cheap.
double postedAmount(const BookingFile& file, int k);
SettingsRecord readRecord(const SettingsFile& file, int k);
// k may be the number of records, which appends. An amount that a Real6 cannot hold
// is refused with run-time error 205 (overflow) or 207 (not a number) before anything is written.
void writeRecord(const BookingFile& file, int k, const BookingRecord& record);
void writeRecord(const SettingsFile& file, int k, const SettingsRecord& record);
// Cuts the file after record n: it then holds records 0..n.
void truncateAfter(const BookingFile& file, int n);
void closeFile(BookingFile& file);
void closeFile(SettingsFile& file);
