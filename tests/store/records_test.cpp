/*
 * Pins the byte layout of booking and settings records against hex fixtures, so that files stay
 * readable in the existing format. The fixture functions build the same records in memory that the
 * hex files hold as bytes; writing must reproduce those bytes and reading must give back those
 * fields. Further tests cover negative numbers, texts that are too long and the stored frequency
 * names.
 */
#include <gtest/gtest.h>

#include "store/records.hpp"
#include "support/tempdir.hpp"

namespace {

// The texts are in code page 437, where 0x81 is ü. Changing a field here requires the matching
// change in booking_record.hex.
BookingRecord fixtureBooking() {
  return BookingRecord{3, "24.12.95", "M\x81ller", "Miete", Monthly, -1234.5, 1};
}

// In a header the number is the count of bookings that follow, here 2, and the memo holds an
// amount as right-aligned text.
BookingRecord fixtureHeader() { return BookingRecord{2, "", "Girokonto", "    1234.50", None, 100.0, 1}; }

SettingsRecord fixtureSettings() { return SettingsRecord{24, 12, 95, "/home/u/tv/", ""}; }

void expectSameBooking(const BookingRecord& a, const BookingRecord& b) {
  EXPECT_EQ(a.number, b.number);
  EXPECT_EQ(a.date, b.date);
  EXPECT_EQ(a.payee, b.payee);
  EXPECT_EQ(a.memo, b.memo);
  EXPECT_EQ(a.frequency, b.frequency);
  EXPECT_EQ(a.amount, b.amount);
  EXPECT_EQ(a.posted, b.posted);
}

}  // namespace

TEST(Records, FixturesHaveTheRecordSizes) {
  EXPECT_EQ(hexFixture("booking_record.hex").size(), BookingRecordSize);
  EXPECT_EQ(hexFixture("header_record.hex").size(), BookingRecordSize);
  EXPECT_EQ(hexFixture("settings_record.hex").size(), SettingsRecordSize);
}

TEST(Records, BookingFileWrittenByteForByte) {
  ScratchDir dir;
  BookingFile file = createBookingFile("konto1.dat");
  writeRecord(file, 0, fixtureHeader());
  writeRecord(file, 1, fixtureBooking());
  closeFile(file);

  // The file is nothing but the records in order, so the expected content is the two fixtures
  // joined, with no prefix or padding.
  std::vector<uint8_t> expected = hexFixture("header_record.hex");
  const std::vector<uint8_t> booking = hexFixture("booking_record.hex");
  expected.insert(expected.end(), booking.begin(), booking.end());
  EXPECT_EQ(fileBytes("konto1.dat"), expected);
}

TEST(Records, BookingFileReadFromFixture) {
  ScratchDir dir;
  std::vector<uint8_t> bytes = hexFixture("header_record.hex");
  const std::vector<uint8_t> booking = hexFixture("booking_record.hex");
  // The header counts two bookings, and a file must hold what its header counts.
  for (int i = 0; i < 2; ++i) bytes.insert(bytes.end(), booking.begin(), booking.end());
  // Offset 2 is the date's length byte, right behind the two-byte number.
  bytes[2 + 9] = 'X';  // garbage behind the empty date's length byte is ignored
  writeFileBytes("konto1.dat", bytes);

  BookingFile file = openBookingFile("konto1.dat");
  expectSameBooking(readRecord(file, 0), fixtureHeader());
  expectSameBooking(readRecord(file, 1), fixtureBooking());
  closeFile(file);
}

TEST(Records, SettingsRecordByteForByte) {
  ScratchDir dir;
  SettingsFile file = createSettingsFile("tv.ini");
  writeRecord(file, 0, fixtureSettings());
  closeFile(file);
  EXPECT_EQ(fileBytes("tv.ini"), hexFixture("settings_record.hex"));

  writeFileBytes("tv.ini", hexFixture("settings_record.hex"));
  file = openSettingsFile("tv.ini");
  const SettingsRecord read = readRecord(file, 0);
  closeFile(file);
  EXPECT_EQ(read.int1, 24);
  EXPECT_EQ(read.int2, 12);
  EXPECT_EQ(read.int3, 95);
  EXPECT_EQ(read.text1, "/home/u/tv/");
  EXPECT_EQ(read.text2, "");
}

TEST(Records, NegativeInt16AndLongTexts) {
  // As a 16-bit value -2 is 0xFFFE, stored low byte first as FE FF. The payee of 29 characters is
  // cut to its capacity of 28 without encoding failing.
  BookingRecord record = fixtureBooking();
  record.number = -2;
  record.payee = std::string(29, 'p');
  BookingBytes bytes{};
  ASSERT_TRUE(encodeBookingRecord(record, bytes));
  EXPECT_EQ(bytes[0], 0xFE);
  EXPECT_EQ(bytes[1], 0xFF);
  const BookingRecord back = decodeBookingRecord(bytes);
  EXPECT_EQ(back.number, -2);
  EXPECT_EQ(back.payee, std::string(28, 'p'));
}

// In code page 437, 0xAC is ¼, 0xAB is ½ and 0x84 is ä. The names at 0, 3 and 4 are ten characters
// wide; for index 5 only the start is compared, which leaves its padding open.
TEST(Records, FrequencyNames) {
  EXPECT_EQ(FrequencyNames[0], std::string(10, ' '));
  EXPECT_EQ(FrequencyNames[3], "\xAC j\x84hrlich");
  EXPECT_EQ(FrequencyNames[4], "\xAB j\x84hrlich");
  EXPECT_EQ(FrequencyNames[5].substr(0, 3), "j\x84h");
}
