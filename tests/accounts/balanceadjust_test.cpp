#include "accounts/balanceadjust.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/bookinglist.hpp"
#include "platform/screen.hpp"
#include "store/recordfile.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

std::string pad(const std::string& text, size_t length) { return text + std::string(length - text.size(), ' '); }

const std::string Del = "\x03";

// Keys typed one by one into the open dialog; Del stands for the Del key.
Script answer(const std::string& text) {
  Script script;
  script.at(1000);
  for (char c : text) {
    if (c == Del[0])
      script.extended(83);
    else
      script.key(static_cast<unsigned char>(c));
  }
  return script;
}

// konto1.dat with the opening-balance text and bookings of the given amounts, dated in January.
void writeAccount(const std::string& opening, const std::vector<double>& amounts, double balanceValue) {
  BookingFile file = createBookingFile("konto1.dat");
  writeRecord(file, 0,
              BookingRecord{static_cast<int16_t>(amounts.size()), "", "Giro", opening, None, balanceValue, 1});
  for (size_t i = 0; i < amounts.size(); ++i) {
    const int16_t k = static_cast<int16_t>(i + 1);
    writeRecord(file, k,
                BookingRecord{k, std::to_string(k) + ".1.26  ", pad("LADEN", 27), pad("", 27), Once, amounts[i], 1});
  }
  closeFile(file);
}

// The editor's screen on konto1.dat with its closing line, the adjustment, and the closing
// line drawn again, as the command loop does.
EditorState adjusted() {
  EditorState state;
  state.fileName = "konto1.dat";
  buildEditorScreen(state);
  drawClosingLine(state);
  adjustBalance(state);
  drawClosingLine(state);
  EXPECT_EQ(textAt(421, 369, 23), state.closingLine);
  closeFile(state.file);
  return state;
}

// True when a pixel of the "Endsaldo:" line's text is drawn in the colour.
bool closingTextIn(int colour) {
  for (int y = 369; y < 377; ++y)
    for (int x = 421; x < 421 + 23 * 8; ++x)
      if (pixelAt(x, y) == colour) return true;
  return false;
}

}  // namespace

TEST(BalanceAdjustment, BooksTheDifference) {
  struct Case {
    const char* name;
    std::string opening;
    std::string keys;
    bool booked;
    double amount;   // of the adjustment
    double balance;  // afterwards
    const char* closingLine;
  } cases[] = {
      {"lower", "100.00", "80\r", true, -20, 80, "Endsaldo:         80,00"},
      {"higher, from red to white", "-50.00", "25,5\r", true, 75.5, 25.5, "Endsaldo:         25,50"},
      {"two minus signs read as 0", "100.00", "1--\r", true, -100, 0, "Endsaldo:          0,00"},
      {"half a cent and more", "100.006", "100\r", true, -0.006, 100, "Endsaldo:        100,00"},
      {"the same balance", "100.00", "100\r", false, 0, 100, "Endsaldo:        100,00"},
      {"below half a cent", "100.004", "100\r", false, 0, 100.004, "Endsaldo:        100,00"},
      {"a blank answer", "100.00", "\r", false, 0, 100, "Endsaldo:        100,00"},
      {"emptied", "1234567.89", Del + "\r", false, 0, 1234567.89, "Endsaldo:  1.234.567,89"},
      {"cancelled", "1234567.89", "12\x1b", false, 0, 1234567.89, "Endsaldo:  1.234.567,89"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    writeAccount(c.opening, {}, 7);
    const std::vector<uint8_t> before = fileBytes("konto1.dat");
    HeadlessRun run(answer(c.keys), true, {5, 3, 2026});
    const EditorState state = adjusted();
    EXPECT_DOUBLE_EQ(state.balance, c.balance);
    EXPECT_EQ(textAt(421, 369, 23), c.closingLine);
    EXPECT_TRUE(closingTextIn(c.balance >= 0 ? 15 : 4));
    if (!c.booked) {
      EXPECT_EQ(fileBytes("konto1.dat"), before);
      EXPECT_EQ(state.bookingCount, 0);
      continue;
    }
    EXPECT_EQ(state.bookingCount, 1);
    EXPECT_EQ(state.firstShown, 1);
    EXPECT_EQ(state.lastShown, 1);
    BookingFile file = openBookingFile("konto1.dat");
    EXPECT_EQ(recordCount(file.file), 2);
    const BookingRecord header = readRecord(file, 0);
    EXPECT_EQ(header.number, 1);
    EXPECT_DOUBLE_EQ(header.amount, c.balance);
    EXPECT_EQ(header.memo, c.opening);  // the opening balance stays
    const BookingRecord b = readRecord(file, 1);
    EXPECT_EQ(b.number, 1);
    EXPECT_EQ(b.date, "5.3.26  ");
    EXPECT_EQ(b.payee, "Saldoangleich" + std::string(14, ' '));
    EXPECT_EQ(b.memo, std::string(16, ' '));
    EXPECT_EQ(b.frequency, Once);
    EXPECT_NEAR(b.amount, c.amount, 1e-9);
    EXPECT_EQ(b.posted, 1);
    closeFile(file);
    EXPECT_EQ(textAt(25, 90, 27), "   1 5.3.26   Saldoangleich");
  }
}

TEST(BalanceAdjustment, AppendedBehindLaterBookingsInRowSeven) {
  struct Case {
    size_t count;  // bookings before
    int16_t firstShown;
    int row;  // where the adjustment is drawn
  } cases[] = {{5, 1, 6}, {6, 1, 7}, {7, 2, 7}, {12, 7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ScratchDir dir;
    std::vector<double> amounts(c.count, 10);
    writeAccount("0", amounts, 10.0 * static_cast<double>(c.count));
    {
      // The last booking is dated after today: the adjustment still goes behind it.
      BookingFile file = openBookingFile("konto1.dat");
      BookingRecord last = readRecord(file, static_cast<int>(c.count));
      last.date = "1.1.27  ";
      last.posted = 0;
      writeRecord(file, static_cast<int>(c.count), last);
      closeFile(file);
    }
    HeadlessRun run(answer("0\r"), true, {23, 12, 2026});
    const EditorState state = adjusted();
    const int16_t n = static_cast<int16_t>(c.count + 1);
    EXPECT_EQ(state.bookingCount, n);
    EXPECT_EQ(state.firstShown, c.firstShown);
    EXPECT_EQ(state.lastShown, n);
    BookingFile file = openBookingFile("konto1.dat");
    EXPECT_EQ(readRecord(file, 0).number, n);
    EXPECT_DOUBLE_EQ(readRecord(file, 0).amount, 0);
    EXPECT_EQ(readRecord(file, static_cast<int>(c.count)).date, "1.1.27  ");
    const BookingRecord b = readRecord(file, n);
    EXPECT_EQ(b.date, "23.12.26");
    EXPECT_DOUBLE_EQ(b.amount, -10.0 * static_cast<double>(c.count - 1));
    closeFile(file);
    // Rows above show the bookings before it, in order; nothing stands below it.
    const std::string number = std::to_string(n);
    EXPECT_EQ(textAt(25, 40 * c.row + 50, 27), pad(std::string(4 - number.size(), ' ') + number + " 23.12.26", 14) +
                                                   "Saldoangleich");
    const std::string above = std::to_string(n - 1);
    EXPECT_EQ(textAt(25, 40 * (c.row - 1) + 50, 14),
              pad(std::string(4 - above.size(), ' ') + above + " 1.1.27", 14));
    if (c.row < 7) {
      EXPECT_EQ(textAt(25, 330, 20), std::string(20, ' '));
    }
  }
}

TEST(BalanceAdjustment, PictureOfTheDialog) {
  ScratchDir dir;
  writeAccount("100.00", {-12.5, 40}, 127.5);
  HeadlessRun run(answer("80"), true, {5, 3, 2026});
  EditorState state;
  state.fileName = "konto1.dat";
  buildEditorScreen(state);
  drawClosingLine(state);
  EXPECT_THROW(adjustBalance(state), ScriptEnded);
  saveScreenPng(TALVERO_TEST_OUTPUT "/balanceadjust.png", currentPalette().data(), 2);
  EXPECT_EQ(textAt(272, 168, 17), "Neuer Endsaldo : ");
  EXPECT_EQ(textAt(272, 210, 12), "80          ");  // the field started empty
  closeFile(state.file);
}

// From the main menu: a new closing balance out of the amount range books nothing, the
// dialog asks again with an empty field, and a balance typed then is booked.
TEST(BalanceAdjustment, ABalanceOutOfRangeIsAskedAgain) {
  struct Case {
    const char* name;
    const char* keys;  // typed into the dialog opened by a click on "Endsaldo:"
    bool askedAgain;   // the dialog open when the script ends
    int count;         // bookings stored
    double balance;    // the header's balance value
    const char* closingLine;
  } cases[] = {
      {"999999999999", "999999999999\r", true, 0, 100, ""},
      {"999999999999, then 80", "999999999999\r80\r", false, 1, 80, "Endsaldo:         80,00"},
      {"99999999,99, then Abbruch", "99999999,99\r\x1b", false, 0, 100, "Endsaldo:        100,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchedInstallation books({{"GIRO", "100.00", 100}});
    Script s = openFirstAccount();
    s.click(500, 372).type(c.keys).wait(500);
    {
      HeadlessRun session(s);
      runMainMenuUntilScriptEnds();
      if (c.askedAgain) {
        EXPECT_EQ(textAt(272, 168, 17), "Neuer Endsaldo : ");
        EXPECT_EQ(textAt(272, 210, 12), std::string(12, ' '));
      } else {
        EXPECT_EQ(textAt(421, 369, 23), c.closingLine);
      }
    }
    const BookingRecord header = headerOf("konto1.dat");
    EXPECT_EQ(header.number, c.count);
    EXPECT_DOUBLE_EQ(header.amount, c.balance);
    if (c.count == 1) {
      BookingFile file = openBookingFile("konto1.dat");
      const BookingRecord b = readRecord(file, 1);
      closeFile(file);
      EXPECT_EQ(b.payee, "Saldoangleich" + std::string(14, ' '));
      EXPECT_DOUBLE_EQ(b.amount, -20);
    }
    EXPECT_EQ(dataCheckLines(books.dir.path), std::vector<std::string>{});
  }
}
