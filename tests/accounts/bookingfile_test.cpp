/*
 * Tests account files on disk in a scratch directory: when a booking counts as posted, how dates
 * compare, and how insertion and removal keep the records in order. Record 0 is the header with
 * the booking count and the balance value; bookings follow from record 1, each holding its own
 * position as its number. The tests build a file with emptyAccount and booking, change it, and
 * read it back with contents, which expects the header count to match the file.
 */
#include <gtest/gtest.h>

#include "accounts/bookingfile.hpp"
#include "platform/today.hpp"
#include "support/tempdir.hpp"

namespace {

// An account file with the given opening text and balance value and no bookings.
BookingFile emptyAccount(const std::string& name, double balance) {
  BookingFile file = createBookingFile(name);
  // The opening text is fixed at 100.00, so callers pass 100 as the balance to make text and value
  // agree.
  writeRecord(file, 0, BookingRecord{0, "", "Giro", "     100.00", None, balance, 1});
  return file;
}

// The number stays 0 here, because insertByDate gives the booking the number of its place.
BookingRecord booking(const std::string& date, const std::string& payee, double amount, uint8_t posted = 1) {
  return BookingRecord{0, date, payee, "", Once, amount, posted};
}

// Payee and number of every booking, in file order, checked against the header count.
std::vector<std::pair<std::string, int>> contents(const BookingFile& file) {
  const BookingRecord header = readRecord(file, 0);
  EXPECT_EQ(recordCount(file.file), header.number + 1);
  std::vector<std::pair<std::string, int>> rows;
  for (int k = 1; k <= header.number; ++k) {
    const BookingRecord record = readRecord(file, k);
    rows.emplace_back(record.payee, record.number);
  }
  return rows;
}

using Rows = std::vector<std::pair<std::string, int>>;

}  // namespace

// Today itself counts as posted, the next day does not unless planning is set. "31.12.99" is read
// as 1999 and so lies in the past, and the fragment "5" is not posted.
TEST(BookingFile, PostedRuleAgainstAFixedToday) {
  fixClockDate({15, 6, 2026});
  struct Case {
    const char* date;
    bool planning;
    uint8_t posted;
  } cases[] = {
      {"15.06.26", false, 1}, {"14.06.26", false, 1}, {"16.06.26", false, 0}, {"16.06.26", true, 1},
      {"31.12.99", false, 1}, {"01.01.27", false, 0}, {"1.7.26", false, 0},   {"5", false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(postedFor(c.date, c.planning), c.posted) << c.date;
}

// The key is year, month and day as one number, so 24.12.95 gives 19951224. The two-digit year 00
// means 2000 and sorts behind 99.
TEST(BookingFile, SortKey) {
  EXPECT_EQ(sortKey("1.2.95"), sortKey("01.02.95"));
  EXPECT_EQ(sortKey("24.12.95"), 19951224);
  EXPECT_LT(sortKey("31.12.99"), sortKey("01.01.00"));
  EXPECT_EQ(sortKey("1.10.2026"), 20261001);
}

TEST(BookingFile, InsertKeepsDateOrderAndHeader) {
  ScratchDir dir;
  BookingFile file = emptyAccount("konto1.dat", 100);

  // The last argument is the number of bookings already in the file, so it rises by one with each
  // insertion. Bookings of the same date keep the order in which they were inserted, however the
  // date is written.
  insertByDate(file, booking("1.2.95", "erste", 10), 0);
  EXPECT_EQ(contents(file), (Rows{{"erste", 1}}));
  EXPECT_EQ(readRecord(file, 0).amount, 110);

  insertByDate(file, booking("01.02.95", "zweite", 20), 1);
  insertByDate(file, booking("1.2.95", "dritte", 30), 2);
  EXPECT_EQ(contents(file), (Rows{{"erste", 1}, {"zweite", 2}, {"dritte", 3}}));

  // Compared as text, "31.1.95" would sort behind "1.2.95". By date it goes to the front, and the
  // three bookings already there move back one record and are renumbered.
  insertByDate(file, booking("31.1.95", "januar", -5), 3);
  EXPECT_EQ(contents(file), (Rows{{"januar", 1}, {"erste", 2}, {"zweite", 3}, {"dritte", 4}}));

  insertByDate(file, booking("01.01.00", "jahr 2000", 1), 4);
  insertByDate(file, booking("31.12.99", "silvester", 2), 5);
  EXPECT_EQ(contents(file).back(), (std::pair<std::string, int>{"jahr 2000", 6}));
  EXPECT_EQ(contents(file)[4], (std::pair<std::string, int>{"silvester", 5}));

  // An unposted booking is stored but leaves the balance value alone.
  insertByDate(file, booking("01.01.30", "zukunft", 1000, 0), 6);
  const BookingRecord header = readRecord(file, 0);
  EXPECT_EQ(header.number, 7);
  EXPECT_DOUBLE_EQ(header.amount, 100 + 10 + 20 + 30 - 5 + 1 + 2);
  EXPECT_DOUBLE_EQ(closingBalance(file), 100 + 10 + 20 + 30 - 5 + 1 + 2);
  closeFile(file);
}

TEST(BookingFile, RemoveClosesTheGap) {
  ScratchDir dir;
  BookingFile file = emptyAccount("konto1.dat", 100);
  const char* names[] = {"b1", "b2", "b3", "b4", "b5"};
  const char* dates[] = {"01.03.96", "02.03.96", "03.03.96", "04.03.96", "05.03.96"};
  for (int i = 0; i < 5; ++i) insertByDate(file, booking(dates[i], names[i], 1), i);
  const BookingRecord headerBefore = readRecord(file, 0);

  // Booking 2 of 5 goes: the later ones move up one place with new numbers, and the cut shortens
  // the file from six records to five.
  removeBooking(file, 2, 5, true);
  EXPECT_EQ(fileByteSize(file.file), 5 * 81);
  BookingRecord header = readRecord(file, 0);
  EXPECT_EQ(header.number, headerBefore.number);  // the caller's to write
  EXPECT_EQ(header.amount, headerBefore.amount);
  header.number = 4;
  writeRecord(file, 0, header);
  EXPECT_EQ(contents(file), (Rows{{"b1", 1}, {"b3", 2}, {"b4", 3}, {"b5", 4}}));

  // Without cut the last record stays as a copy.
  removeBooking(file, 1, 4, false);
  EXPECT_EQ(fileByteSize(file.file), 5 * 81);
  EXPECT_EQ(readRecord(file, 3).payee, "b5");
  EXPECT_EQ(readRecord(file, 4).payee, "b5");
  closeFile(file);
}

TEST(BookingFile, RemovingTheOnlyBookingLeavesTheHeader) {
  ScratchDir dir;
  BookingFile file = emptyAccount("konto1.dat", 100);
  insertByDate(file, booking("01.03.96", "einzige", 1), 0);
  // The header still counts one booking afterwards, so this test goes by the file's length: one
  // record of 81 bytes.
  removeBooking(file, 1, 1, true);
  closeFile(file);
  EXPECT_EQ(fileBytes("konto1.dat").size(), 81u);
}
