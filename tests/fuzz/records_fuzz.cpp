// The record decoders on arbitrary bytes: a booking record, a settings record and a counted
// string read whatever a damaged file holds, and what they read is written back as the same
// record, with only the bytes no field uses cleared.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzzcheck.hpp"
#include "store/countedstring.hpp"
#include "store/records.hpp"

namespace {

int16_t int16At(const uint8_t* at) { return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8))); }

std::string textAt(const uint8_t* field, int capacity) {
  return std::string(reinterpret_cast<const char*>(field + 1), std::min<int>(field[0], capacity));
}

// A counted field as the encoder leaves it: length held to the capacity, the rest zero.
void canonicalField(uint8_t* field, int capacity) {
  const int length = std::min<int>(field[0], capacity);
  field[0] = static_cast<uint8_t>(length);
  std::memset(field + 1 + length, 0, static_cast<size_t>(capacity - length));
}

void checkCountedString(const uint8_t* data, size_t size) {
  if (size == 0) return;
  const int capacity = data[0];
  // A heap block of exactly the field's size: a read past it is an ASan report.
  const auto field = std::make_unique<uint8_t[]>(static_cast<size_t>(capacity) + 1);
  std::memset(field.get(), 0, static_cast<size_t>(capacity) + 1);
  std::memcpy(field.get(), data + 1, std::min(size - 1, static_cast<size_t>(capacity) + 1));
  const std::string text = decodeCountedString(field.get(), capacity);
  FUZZ_CHECK(text == textAt(field.get(), capacity), "capacity " + std::to_string(capacity) + ", read " + escaped(text));

  // Any text stored into a field reads back cut to the capacity, with the rest zeroed.
  const std::string stored(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto target = std::make_unique<uint8_t[]>(static_cast<size_t>(capacity) + 1);
  std::memset(target.get(), 0xA5, static_cast<size_t>(capacity) + 1);
  encodeCountedString(stored, capacity, target.get());
  const std::string back = decodeCountedString(target.get(), capacity);
  FUZZ_CHECK(back == stored.substr(0, static_cast<size_t>(capacity)), "stored " + escaped(stored) + ", read " + escaped(back));
  for (int i = 1 + static_cast<int>(back.size()); i <= capacity; ++i)
    FUZZ_CHECK(target[static_cast<size_t>(i)] == 0, "byte " + std::to_string(i) + " of the field not cleared");
}

void checkBookingRecord(const uint8_t* data, size_t size) {
  BookingBytes bytes{};
  std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
  const BookingRecord record = decodeBookingRecord(bytes);
  FUZZ_CHECK(record.number == int16At(&bytes[0]), "number");
  FUZZ_CHECK(record.date == textAt(&bytes[2], 11), "date " + escaped(record.date));
  FUZZ_CHECK(record.payee == textAt(&bytes[14], 28), "payee " + escaped(record.payee));
  FUZZ_CHECK(record.memo == textAt(&bytes[43], 28), "memo " + escaped(record.memo));
  FUZZ_CHECK(record.frequency == int16At(&bytes[72]), "frequency");
  FUZZ_CHECK(std::isfinite(record.amount), "amount " + std::to_string(record.amount));
  FUZZ_CHECK(record.posted == bytes[80], "posted");

  // Any record read can be written back (its amount always fits a Real6) ...
  BookingBytes written{};
  FUZZ_CHECK(encodeBookingRecord(record, written), "amount " + std::to_string(record.amount) + " refused");
  // ... as the same bytes, but for the unused rest of each text and the fraction of a zero.
  BookingBytes expected = bytes;
  canonicalField(&expected[2], 11);
  canonicalField(&expected[14], 28);
  canonicalField(&expected[43], 28);
  if (expected[74] == 0) std::fill(expected.begin() + 74, expected.begin() + 80, 0);
  for (size_t i = 0; i < expected.size(); ++i)
    FUZZ_CHECK(written[i] == expected[i], "byte " + std::to_string(i) + " written as " + std::to_string(written[i]) +
                                              ", expected " + std::to_string(expected[i]));
  const BookingRecord again = decodeBookingRecord(written);
  FUZZ_CHECK(again.amount == record.amount, "amount changed by writing it back");
}

void checkSettingsRecord(const uint8_t* data, size_t size) {
  SettingsBytes bytes{};
  std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
  const SettingsRecord record = decodeSettingsRecord(bytes);
  FUZZ_CHECK(record.int1 == int16At(&bytes[0]) && record.int2 == int16At(&bytes[2]) && record.int3 == int16At(&bytes[4]),
             "integers");
  FUZZ_CHECK(record.text1 == textAt(&bytes[6], 255), "text1 " + escaped(record.text1));
  FUZZ_CHECK(record.text2 == textAt(&bytes[262], 255), "text2 " + escaped(record.text2));

  const SettingsBytes written = encodeSettingsRecord(record);
  SettingsBytes expected = bytes;
  canonicalField(&expected[6], 255);
  canonicalField(&expected[262], 255);
  for (size_t i = 0; i < expected.size(); ++i)
    FUZZ_CHECK(written[i] == expected[i], "byte " + std::to_string(i) + " written as " + std::to_string(written[i]) +
                                              ", expected " + std::to_string(expected[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  checkCountedString(data, size);
  checkBookingRecord(data, size);
  checkSettingsRecord(data, size);
  // The same bytes once more at the other record's offsets, so that each field sees more kinds.
  if (size > BookingRecordSize) checkBookingRecord(data + size - BookingRecordSize, BookingRecordSize);
  return 0;
}
