/*
 * Converts bookings and settings between structs and fixed byte layouts, and reads and writes them
 * as numbered records through the record file layer. Encoding and decoding use the same hard-coded
 * offsets, so a layout change must be made on both sides. In a booking file record 0 is a header
 * whose number field holds the count of bookings, and openBookingFile checks that count against
 * the file's length before handing the file out. Changes stay in memory until the record file
 * layer commits them.
 */
#include "store/records.hpp"

#include <algorithm>
#include <cmath>

#include "store/countedstring.hpp"
#include "store/fileerror.hpp"
#include "store/real6.hpp"

// A hex escape runs on to the first character that is not a hex digit, so a letter from a to f
// directly after one would be swallowed into it; the blank and the h here end it.
const std::array<std::string, 6> FrequencyNames = {
    "          ", "einmalig", "monatlich", "\xAC j\x84hrlich", "\xAB j\x84hrlich", "j\x84hrlich"};

namespace {

// Low byte first, whatever the machine's own order: -2 is 0xFFFE and is stored as FE FF.
void putInt16(uint8_t* at, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  at[0] = static_cast<uint8_t>(bits & 0xFF);
  at[1] = static_cast<uint8_t>(bits >> 8);
}

int16_t getInt16(const uint8_t* at) { return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8))); }

}  // namespace

SettingsBytes encodeSettingsRecord(const SettingsRecord& record) {
  SettingsBytes bytes{};
  putInt16(&bytes[0], record.int1);
  putInt16(&bytes[2], record.int2);
  putInt16(&bytes[4], record.int3);
  encodeCountedString(record.text1, 255, &bytes[6]);
  encodeCountedString(record.text2, 255, &bytes[262]);
  return bytes;
}

SettingsRecord decodeSettingsRecord(const SettingsBytes& bytes) {
  return SettingsRecord{getInt16(&bytes[0]), getInt16(&bytes[2]), getInt16(&bytes[4]),
                        decodeCountedString(&bytes[6], 255), decodeCountedString(&bytes[262], 255)};
}

// The amount is encoded first, so that on false the caller's bytes are still untouched.
bool encodeBookingRecord(const BookingRecord& record, BookingBytes& bytes) {
  Real6 amount{};
  if (!encodeReal6(record.amount, amount)) return false;
  // Clears what the buffer held before, so no old bytes remain in places the fields below leave
  // unwritten.
  bytes.fill(0);
  putInt16(&bytes[0], record.number);
  // The order must be that of BookingTextFields, which bookingTextAt indexes by BookingText.
  const std::string* const texts[] = {&record.date, &record.payee, &record.memo};
  for (size_t t = 0; t < 3; ++t)
    encodeCountedString(*texts[t], BookingTextFields[t].capacity, &bytes[BookingTextFields[t].offset]);
  putInt16(&bytes[72], record.frequency);
  for (size_t i = 0; i < amount.size(); ++i) bytes[74 + i] = amount[i];
  bytes[80] = record.posted;
  return true;
}

BookingRecord decodeBookingRecord(const BookingBytes& bytes) { return bookingRecordAt(bytes.data()); }

BookingRecord bookingRecordAt(const uint8_t* record) {
  return BookingRecord{bookingNumberAt(record),
                       std::string(bookingTextAt(record, BookingText::Date)),
                       std::string(bookingTextAt(record, BookingText::Payee)),
                       std::string(bookingTextAt(record, BookingText::Memo)),
                       bookingFrequencyAt(record),
                       bookingAmountAt(record),
                       bookingPostedAt(record)};
}

// The view points into the record and is valid only as long as that buffer; bookingRecordAt copies
// it into strings for this reason.
std::string_view bookingTextAt(const uint8_t* record, BookingText text) {
  const BookingTextField& field = BookingTextFields[static_cast<size_t>(text)];
  // A length byte from disk may exceed the field. With a capacity of 30, a stored 200 gives 30, so
  // the view stays inside the field.
  const uint8_t length = std::min(record[field.offset], field.capacity);
  return {reinterpret_cast<const char*>(record + field.offset + 1), length};
}

int16_t bookingNumberAt(const uint8_t* record) { return getInt16(record); }

int16_t bookingFrequencyAt(const uint8_t* record) { return getInt16(record + 72); }

double bookingAmountAt(const uint8_t* record) {
  Real6 amount{};
  std::copy_n(record + 74, amount.size(), amount.begin());
  return decodeReal6(amount);
}

uint8_t bookingPostedAt(const uint8_t* record) { return record[80]; }

namespace {

// Why a booking file cannot be read safely, or "" when it can: its bookings must all be
// whole records behind the header, or reading them would run into garbage or past the end.
std::string bookingFileDamage(const RecordFile& file) {
  const long long size = fileByteSize(file);
  if (size % static_cast<long long>(BookingRecordSize) != 0)
    return "die Länge von " + std::to_string(size) + " Bytes ist keine ganze Zahl von Einträgen zu " +
           std::to_string(BookingRecordSize) + " Bytes";
  // Division drops a partial record, so this count is exact only after the length check above. An
  // empty file passes that check and is caught here.
  const long records = recordCount(file);
  if (records == 0) return "die Datei enthält keinen Kopfeintrag";
  BookingBytes header{};
  readRecordBytes(file, 0, header.data());
  const int count = getInt16(&header[0]);
  // With 5 records the header may name 0 to 4 bookings. Fewer than the file holds is accepted.
  if (count < 0 || count > records - 1)
    return "der Kopfeintrag nennt " + std::to_string(count) + " Buchungen, die Datei enthält " +
           std::to_string(records - 1);
  return "";
}

}  // namespace

// A damaged file ends the program here, before anything is read from it or written to it.
BookingFile openBookingFile(const std::string& name) {
  BookingFile file{openRecordFile(name, BookingRecordSize)};
  const std::string damage = bookingFileDamage(file.file);
  if (!damage.empty()) {
    // Closed before the throw, since a handle left open would keep later changes from being
    // committed when the other files close.
    closeRecordFile(file.file);
    throw FileError{100, "Öffnen", name, damage};
  }
  return file;
}
// The new file has no records, not even a header; record 0 must be written before openBookingFile
// accepts it.
BookingFile createBookingFile(const std::string& name) { return {createRecordFile(name, BookingRecordSize)}; }
SettingsFile openSettingsFile(const std::string& name) { return {openRecordFile(name, SettingsRecordSize)}; }
SettingsFile createSettingsFile(const std::string& name) { return {createRecordFile(name, SettingsRecordSize)}; }

BookingRecord readRecord(const BookingFile& file, int k) {
  BookingBytes bytes{};
  readRecordBytes(file.file, k, bytes.data());
  return decodeBookingRecord(bytes);
}

// Gives 0 unless the posted byte is exactly 1, and leaves the text fields undecoded.
double postedAmount(const BookingFile& file, int k) {
  BookingBytes bytes{};
  readRecordBytes(file.file, k, bytes.data());
  return bookingPostedAt(bytes.data()) == 1 ? bookingAmountAt(bytes.data()) : 0;
}

SettingsRecord readRecord(const SettingsFile& file, int k) {
  SettingsBytes bytes{};
  readRecordBytes(file.file, k, bytes.data());
  return decodeSettingsRecord(bytes);
}

void writeRecord(const BookingFile& file, int k, const BookingRecord& record) {
  BookingBytes bytes{};
  // Encoding fails before the file is touched. NaN is reported as 207, an infinite or too large
  // amount as 205.
  if (!encodeBookingRecord(record, bytes))
    throw FileError{std::isnan(record.amount) ? 207 : 205, "Schreiben", file.file.name};
  writeRecordBytes(file.file, k, bytes.data());
}

void writeRecord(const SettingsFile& file, int k, const SettingsRecord& record) {
  const SettingsBytes bytes = encodeSettingsRecord(record);
  writeRecordBytes(file.file, k, bytes.data());
}

// One more than n because of the header: n = 3 keeps records 0 to 3. The count in the header is
// not changed here, so it must be n or less by the time the file is next opened.
void truncateAfter(const BookingFile& file, int n) { truncateRecords(file.file, static_cast<long>(n) + 1); }
void closeFile(BookingFile& file) { closeRecordFile(file.file); }
void closeFile(SettingsFile& file) { closeRecordFile(file.file); }

// Strips blanks only, not tabs or line ends; an empty or all-blank text gives an empty string.
std::string withoutTrailingBlanks(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}
