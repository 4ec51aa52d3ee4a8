/*
 * Checks the view of a booking file held in memory against the reader that fetches single records
 * from disk. fileOf encodes a header and bookings into bytes, which go to viewedFile directly or
 * by way of a file and readWholeFile. Both readers must agree even on odd dates, frequencies and
 * lengths, and the view must stay within the bytes it has, whatever count the header claims.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "store/booksview.hpp"
#include "store/datetext.hpp"
#include "store/fileerror.hpp"
#include "store/records.hpp"
#include "support/tempdir.hpp"

namespace {

// Bookings as the program and the old one leave them, and some it never writes.
const std::vector<BookingRecord> Odd = {
    {1, "31.2.26", "M\x81LLER \x8e\x99\x9a\xe1", "MIETE", Monthly, -1234.5, 1},
    {2, "05.10.1995", "", "", Once, 0, 0},
    {3, " 5.10.95", "(CODE) =A;B", "RE: 7", Yearly, 1e9, 2},
    {9, "x5.10.95", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01", 9, -0.01, 1},
    {5, "0-5.10.95", "LADEN", "MEMO", -3, 1.0 / 3, 1},
    {6, "", "LEER", "", Quarterly, 42, 1},
    {7, "1.13.26", "FALSCH", "", HalfYearly, 7.77, 1},
    {8, "1.1." + std::string(9, '9'), "WEIT", "", Once, -99999.99, 1},
};

// The header comes first, so booking k starts at k * BookingRecordSize. Its count is taken as
// given and may disagree with the bookings that follow.
std::vector<uint8_t> fileOf(const BookingRecord& header, const std::vector<BookingRecord>& bookings) {
  std::vector<uint8_t> bytes;
  BookingBytes record{};
  EXPECT_TRUE(encodeBookingRecord(header, record));
  bytes.insert(bytes.end(), record.begin(), record.end());
  for (const BookingRecord& booking : bookings) {
    EXPECT_TRUE(encodeBookingRecord(booking, record));
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

}  // namespace

TEST(BooksView, EachRecordReadsAsTheRecordFileReadsIt) {
  ScratchDir dir;
  std::vector<uint8_t> bytes = fileOf({static_cast<int16_t>(Odd.size()), "", "GIRO", "100.00", 0, 100, 1}, Odd);
  // A length byte past its field, as only a damaged file has it: held to the field.
  bytes[4 * BookingRecordSize + 2] = 40;
  writeFileBytes("konto1.dat", bytes);
  const ViewedFile viewed = viewedFile(readWholeFile(dir.path + "konto1.dat"));
  RecordFile file = openRecordFile("konto1.dat", BookingRecordSize);
  const BookingFile typed{file};
  ASSERT_EQ(decodedIn(viewed), Odd.size() + 1);
  // Starts at 0, since the header is decoded like a booking: 8 bookings make 9 records.
  for (long k = 0; k <= static_cast<long>(Odd.size()); ++k) {
    SCOPED_TRACE(k);
    const BookingRecord read = readRecord(typed, static_cast<int>(k));
    const BookingRecord seen = viewedBooking(viewed, k);
    EXPECT_EQ(seen.number, read.number);
    EXPECT_EQ(seen.date, read.date);
    EXPECT_EQ(seen.payee, read.payee);
    EXPECT_EQ(seen.memo, read.memo);
    EXPECT_EQ(seen.frequency, read.frequency);
    EXPECT_EQ(seen.amount, read.amount);
    EXPECT_EQ(seen.posted, read.posted);
    EXPECT_EQ(recordText(viewed, k, BookingText::Payee), read.payee);
    const ViewedRecord decoded = recordAt(viewed, static_cast<size_t>(k));
    EXPECT_EQ(decoded.date, dateTextToNumber(read.date));
    // Record 4 carries the overlong length byte and must name no day, whatever its clipped date
    // text would give.
    EXPECT_EQ(decoded.namesDay, k != 4 && namesMonthAndDay(read.date));
    EXPECT_EQ(decoded.frequency, read.frequency);
    EXPECT_EQ(decoded.posted, read.posted);
  }
  closeRecordFile(file);
}

// recordsIn counts whole records, header included; decodedIn is the header plus its count, held
// between 0 and the bookings present. With 3 bookings, a count of 1 decodes 2 records, 9 decodes 4
// and -2 only the header.
TEST(BooksView, RecordsAreDecodedUpToTheHeadersCountHeldToTheFile) {
  struct Case {
    const char* what;
    int16_t count;
    size_t bookings;
    size_t extraBytes;
    long records;  // recordsIn
    size_t decoded;
  };
  const Case cases[] = {
      {"whole", 3, 3, 0, 4, 4},
      {"records past the count", 1, 3, 0, 4, 2},
      {"a count past the records", 9, 3, 0, 4, 4},
      {"a negative count", -2, 3, 0, 4, 1},
      {"a partial record at the end", 3, 3, 40, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = fileOf({c.count, "", "", "", 0, 0, 1}, std::vector<BookingRecord>(Odd.begin(), Odd.begin() + static_cast<long>(c.bookings)));
    // Four records and 40 bytes are 364 bytes, still only four whole records; the view keeps the
    // tail in its bytes all the same.
    bytes.resize(bytes.size() + c.extraBytes, 0x55);
    const ViewedFile viewed = viewedFile(bytes);
    EXPECT_EQ(recordsIn(viewed), c.records);
    EXPECT_EQ(decodedIn(viewed), c.decoded);
    EXPECT_EQ(viewed.bytes, bytes);
  }
  // One byte short of a record, so there is not even a header to take a count from.
  EXPECT_EQ(decodedIn(viewedFile(std::vector<uint8_t>(80, 0))), 0u) << "no header, nothing decoded";
  EXPECT_EQ(decodedIn(viewedFile({})), 0u);
}

TEST(BooksView, AFileThatCannotBeReadWholeIsAFileError) {
  ScratchDir dir;
  ASSERT_EQ(::mkdir("ordner", 0700), 0);
  // Nobody writes to this fifo, so an ordinary blocking open for reading would wait forever; the
  // expected code 5 also shows that readWholeFile does not.
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  struct Case {
    const char* name;
    int code;
  };
  for (const Case& c : {Case{"fehlt.dat", 2}, Case{"ordner", 5}, Case{"fifo", 5}}) {
    SCOPED_TRACE(c.name);
    try {
      readWholeFile(dir.path + c.name);
      // Reached only if the read succeeds, which would otherwise pass unnoticed.
      ADD_FAILURE() << "read";
    } catch (const FileError& failure) {
      EXPECT_EQ(failure.code, c.code);
    }
  }
  // An empty file is no failure: it gives no bytes and throws nothing.
  writeFileBytes("leer.dat", {});
  EXPECT_TRUE(readWholeFile(dir.path + "leer.dat").empty());
}
