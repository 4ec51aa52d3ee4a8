/*
 * Checks the booking entry form at two levels. The first tests call the form or its frequency list
 * directly: a text becomes key presses, a HeadlessRun feeds them in, and the booking, the default
 * date and the screen are compared afterwards. The later tests go through the main menu with an
 * account file on disk, so that storing, sorting and redrawing are covered too. A script that runs
 * out throws ScriptEnded, which is how a test can stop inside a field that is still being edited.
 * The HeadlessRun is therefore created before the form or menu starts and stays alive for the
 * screen checks.
 */
#include "accounts/entryform.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "accounts/bookinglist.hpp"
#include "platform/graphics.hpp"
#include "platform/screen.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"
#include "ui/draw.hpp"

namespace {

// The text must not be longer than length, because the subtraction is unsigned and would wrap to a
// huge count. Bytes are counted, so an umlaut in the one-byte character set takes one place.
std::string pad(const std::string& text, size_t length) { return text + std::string(length - text.size(), ' '); }

// Keys of a script as text: the control codes below stand for the keys without a character.
const std::string Enter = "\r";
const std::string Esc = "\x1b";
// The codes 1 to 4 are private to these tests and reach the form only after keys() has turned them
// into extended keys or a click; Enter and Esc are the real key codes 13 and 27.
const std::string Up = "\x01";
const std::string Down = "\x02";
const std::string Del = "\x03";
const std::string Click = "\x04";  // a left click beside the form
// Enter in date, payee and memo, and in the frequency list.
const std::string ToAmount = Enter + Enter + Enter + Enter;

// Characters without a case of their own go through as plain keys. The cast to unsigned char keeps
// bytes such as \x81 positive where char is signed.
Script keys(const std::string& text) {
  Script script;
  for (char c : text) {
    switch (c) {
      case '\x01': script.extended(72); break;
      case '\x02': script.extended(80); break;
      case '\x03': script.extended(83); break;
      case '\x04': script.click(300, 200); break;
      default: script.key(static_cast<unsigned char>(c));
    }
  }
  return script;
}

// The empty texts are deliberate: a field the form has passed comes back padded with blanks, one
// it never reached stays empty, so the expected bookings show how far the keys got.
BookingRecord newBooking() { return BookingRecord{4, "", "", "", Once, 0, 1}; }

BookingRecord stored(double amount) {
  return BookingRecord{2, "1.1.95  ", pad("MIETE", 27), pad("JANUAR", 27), Monthly, amount, 1};
}

// Number and posted mark are carried over from b, so an expectation built here also demands that
// the form leaves those two alone.
BookingRecord with(BookingRecord b, const std::string& date, const std::string& payee, const std::string& memo,
                   int16_t frequency, double amount) {
  b.date = date;
  b.payee = payee;
  b.memo = memo;
  b.frequency = frequency;
  b.amount = amount;
  return b;
}

// Texts are compared with their padding: "5.3.95" and "5.3.95  " count as different.
void expectBooking(const BookingRecord& actual, const BookingRecord& expected) {
  EXPECT_EQ(actual.number, expected.number);
  EXPECT_EQ(actual.date, expected.date);
  EXPECT_EQ(actual.payee, expected.payee);
  EXPECT_EQ(actual.memo, expected.memo);
  EXPECT_EQ(actual.frequency, expected.frequency);
  EXPECT_DOUBLE_EQ(actual.amount, expected.amount);
  EXPECT_EQ(actual.posted, expected.posted);
}

// True when a pixel of (x1, y1)-(x2, y2) has the colour.
bool areaHasColour(int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (pixelAt(x, y) == colour) return true;
  return false;
}

// Runs the form in a fresh state; false when it still waits for input as the script ends.
bool runForm(EditorState& state, BookingRecord& booking) {
  // The booking is passed by reference, so whatever the form had already written is still visible
  // to the caller after the exception. That is how the cases check a form stopped halfway.
  try {
    editBookingForm(state, booking);
    return true;
  } catch (const ScriptEnded&) {
    return false;
  }
}

// 27 is the padded length of payee and memo; the 11 below is the number of cells checked in an
// amount field, where a cleared field has to be blank.
const std::string Blank27(27, ' ');
const std::string Blank11(11, ' ');

}  // namespace

TEST(EntryForm, Cases) {
  using Text = std::tuple<int, int, std::string>;
  struct Case {
    const char* name;
    BookingRecord in;
    std::string keys;
    BookingRecord out;
    // Also tells whether a date was accepted. The state starts with "5.3.95"; an accepted or
    // defaulted date is written back padded to eight characters, while a refused one such as
    // "1995" leaves the unpadded start value although the booking already holds "1995    ".
    std::string defaultDate;
    int waitingAt;  // x of the field still edited (its red frame), 0 when the form has ended
    std::vector<Text> screen;
  };
  const BookingRecord fresh = newBooking();
  // In the first case four Enters lead to Einzahlung at x 410, and three more go 410 to 515, back
  // to 410 and again to 515, where the form still waits because both amounts are empty. In the
  // second a 7 typed at that point lands in Auszahlung and is stored as -7. The sign thus comes
  // from the field, not from the typed text.
  const Case cases[] = {
      {"Enter everywhere alternates between the amount fields", fresh, ToAmount + Enter + Enter + Enter,
       with(fresh, "5.3.95  ", Blank27, Blank27, Once, 0), "5.3.95  ", 515,
       {{33, 330, "4"}, {368, 330, "ein"}, {410, 330, Blank11}}},
      {"... until an amount is typed", fresh, ToAmount + Enter + Enter + Enter + "7" + Enter,
       with(fresh, "5.3.95  ", Blank27, Blank27, Once, -7), "5.3.95  ", 0, {}},
      {"Einzahlung 50", fresh, ToAmount + "50" + Enter, with(fresh, "5.3.95  ", Blank27, Blank27, Once, 50),
       "5.3.95  ", 0, {{410, 330, "50         "}}},
      {"Auszahlung 50", fresh, ToAmount + Enter + "50" + Enter,
       with(fresh, "5.3.95  ", Blank27, Blank27, Once, -50), "5.3.95  ", 0,
       {{410, 330, Blank11}, {515, 330, "50         "}}},
      {"editing -20: Enter twice keeps it", stored(-20), ToAmount + Enter + Enter, stored(-20), "1.1.95  ", 0,
       {{33, 330, "2"}, {368, 330, "mon"}, {410, 330, Blank11}, {515, 330, "20.00      "}}},
      {"editing 20: cleared Einzahlung, 5 in Auszahlung", stored(20), ToAmount + Del + Enter + "5" + Enter,
       stored(-5), "1.1.95  ", 0, {{410, 330, Blank11}, {515, 330, "5          "}}},
      {"editing 20: Enter keeps it", stored(20), ToAmount + Enter, stored(20), "1.1.95  ", 0,
       {{410, 330, "20.00      "}}},
      {"123456789 is rejected, both amount fields blanked", fresh, ToAmount + "123456789" + Enter,
       with(fresh, "5.3.95  ", Blank27, Blank27, Once, 0), "5.3.95  ", 410,
       {{410, 330, Blank11}, {515, 330, Blank11}}},
      {"99999999 is the largest", fresh, ToAmount + Enter + "99999999" + Enter,
       with(fresh, "5.3.95  ", Blank27, Blank27, Once, -99999999), "5.3.95  ", 0, {}},
      {"a rejected amount keeps an edited booking's", stored(20), ToAmount + Del + "123456789" + Enter,
       stored(20), "1.1.95  ", 0, {}},
      {"letters in an amount give 0", fresh, ToAmount + "P" + Enter,
       with(fresh, "5.3.95  ", Blank27, Blank27, Once, 0), "5.3.95  ", 410, {}},
      {"1.2.95 is stored padded and becomes the default", fresh, Del + "1.2.95" + Enter + "m\x81ller" + Enter +
       Enter + Enter + "1" + Enter,
       with(fresh, "1.2.95  ", pad("M\x9aLLER", 27), Blank27, Once, 1), "1.2.95  ", 0,
       {{65, 330, "1.2.95  "}, {136, 330, "M\x9aLLER"}}},
      {"1995 is asked for again", fresh, Del + "1995" + Enter, with(fresh, "1995    ", "", "", Once, 0), "5.3.95",
       65, {}},
      {"a four-digit year is taken", fresh, Del + "1995" + Enter + Del + "1.2.1995" + Enter + Esc,
       with(fresh, "1.2.1995", Blank27, "", Once, 0), "1.2.1995", 0, {}},
      {"Escape in the date after typing brings the default back", fresh, Del + "1.2.95" + Esc,
       with(fresh, "5.3.95  ", "", "", Once, 0), "5.3.95  ", 0, {}},
      {"a date that names no month or day is asked for again", fresh,
       Del + "32.13.99" + Enter + Del + "1.13.26" + Enter + Del + "0.5.26" + Enter + Del + "99.99.99" + Enter,
       with(fresh, "99.99.99", "", "", Once, 0), "5.3.95", 65, {}},
      {"31.2.26 names one", fresh, Del + "31.2.26" + Enter + Esc, with(fresh, "31.2.26 ", Blank27, "", Once, 0),
       "31.2.26 ", 0, {}},
      {"a longer date stays whole", with(fresh, "1.10.2026", "", "", Once, 0), Enter + Esc,
       with(fresh, "1.10.2026", Blank27, "", Once, 0), "1.10.2026", 0, {{65, 330, "1.10.202"}}},  // the payee field touches the 9th cell's blank column
      {"Escape in the date keeps the defaults", fresh, Esc, with(fresh, "5.3.95  ", "", "", Once, 0),
       "5.3.95  ", 0, {}},
      {"Escape in the payee keeps its initial text", stored(20), Enter + "X" + Esc, stored(20), "1.1.95  ", 0,
       {}},
      {"Up from Einzahlung: the list again, then the memo", fresh,
       ToAmount + Up + Down + Enter + "abc" + Enter + Enter + "1" + Enter,
       with(fresh, "5.3.95  ", Blank27, pad("ABC", 27), Monthly, 1), "5.3.95  ", 0, {{368, 330, "mon"}}},
      {"Up from the date moves on", fresh, Up + Up + Esc, with(fresh, "5.3.95  ", Blank27, "", Once, 0),
       "5.3.95  ", 0, {}},
      {"Up from the payee goes back to the date", stored(20), Enter + Up + Del + "2.2.95" + Enter + Esc,
       with(stored(20), "2.2.95  ", pad("MIETE", 27), pad("JANUAR", 27), Monthly, 20), "2.2.95  ", 0, {}},
      {"Escape in the list keeps the highlighted entry", fresh,
       Enter + Enter + Enter + Down + Down + Esc + "1" + Enter,
       with(fresh, "5.3.95  ", Blank27, Blank27, Quarterly, 1), "5.3.95  ", 0, {{368, 330, "\xAC j"}}},
      {"Down on jaehrlich does nothing", fresh,
       Enter + Enter + Enter + Down + Down + Down + Down + Down + Up + Enter + "1" + Enter,
       with(fresh, "5.3.95  ", Blank27, Blank27, HalfYearly, 1), "5.3.95  ", 0, {}},
      {"typed capitals neither move nor end the list", fresh,
       Enter + Enter + Enter + "HPM" + Enter + "1" + Enter,
       with(fresh, "5.3.95  ", Blank27, Blank27, Once, 1), "5.3.95  ", 0, {}},
      {"clicks end fields without a marker", fresh, Enter + "AB" + Click + Enter + Enter + Enter + "5" + Click,
       with(fresh, "5.3.95  ", pad("AB", 27), Blank27, Once, -5), "5.3.95  ", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(keys(c.keys));
    EditorState state;
    // Set afresh for each case, because the form changes it and a date typed in one case would
    // otherwise become the default of the next.
    state.defaultDate = "5.3.95";
    BookingRecord booking = c.in;
    const bool finished = runForm(state, booking);
    EXPECT_EQ(finished, c.waitingAt == 0);
    expectBooking(booking, c.out);
    EXPECT_EQ(state.defaultDate, c.defaultDate);
    if (!finished) {
      // The frame lies two pixels left of and above the field's text, which starts at y 330;
      // colour 4 there shows that this field is the one being edited.
      EXPECT_EQ(pixelAt(c.waitingAt - 2, 328), 4);
    }
    for (const auto& [x, y, text] : c.screen) EXPECT_EQ(textAt(x, y, static_cast<int>(text.size())), text) << x;
    // The mouse pointer is hidden while the form waits for input and has to be back once it has
    // returned.
    EXPECT_EQ(run.backend.pointerVisible, finished);
  }
}

TEST(EntryForm, TheMinusOfAuszahlungShowsInTheTextColour) {
  HeadlessRun run(keys(ToAmount + Enter + "5" + Enter));
  EditorState state;
  state.defaultDate = "5.3.95";
  // Colours and background are set before the form runs, as the minus is expected in the colour 15
  // chosen here. It is looked for at x 508 to 514, just left of the Auszahlung text at 515.
  setDrawColours(15, 8);
  bar(25, 325, 610, 350);
  BookingRecord booking = newBooking();
  ASSERT_TRUE(runForm(state, booking));
  EXPECT_TRUE(areaHasColour(508, 330, 514, 337, 15));
}

TEST(EntryForm, TheNextBookingStartsWithTheDateJustUsed) {
  // One script serves both forms: the first takes the keys up to the Enter after "1", the second
  // finds the rest. The second types no date, so its "1.2.95  " can only come from the shared
  // state, which started with "5.3.95".
  HeadlessRun run(keys(Del + "1.2.95" + Enter + Enter + Enter + Enter + "1" + Enter + ToAmount + "2" + Enter));
  EditorState state;
  state.defaultDate = "5.3.95";
  BookingRecord first = newBooking();
  BookingRecord second = newBooking();
  ASSERT_TRUE(runForm(state, first));
  ASSERT_TRUE(runForm(state, second));
  EXPECT_EQ(first.date, "1.2.95  ");
  EXPECT_EQ(second.date, "1.2.95  ");
  EXPECT_DOUBLE_EQ(second.amount, 2);
}

TEST(EntryForm, FrequencyList) {
  // Left at the highlighted entry with each key that ends the list; the area under it comes back.
  struct Case {
    // Entries run from 1 to 5 without wrapping at either end. A start outside that range counts as
    // 1: start 0 with Enter gives 1, start 9 with Down and Enter gives 2.
    int start;
    std::string keys;
    int chosen;
  } cases[] = {
      {1, Enter, 1}, {3, Esc, 3}, {2, Down + "\x05", 3}, {4, Up + "\x06", 3}, {1, Up + Up + Enter, 1},
      {5, Down + Enter, 5}, {0, Enter, 1}, {9, Down + Enter, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Script script;
    // Translated here instead of by keys(), which has no codes for Left and Right and would pass
    // \x05 and \x06 on as ordinary characters.
    for (char k : c.keys) {
      if (k == '\x05') script.extended(75);       // Left
      else if (k == '\x06') script.extended(77);  // Right
      else if (k == Up[0]) script.extended(72);
      else if (k == Down[0]) script.extended(80);
      else script.key(k);
    }
    HeadlessRun run(script);
    // Neighbouring pixels get different colours, (0,0) 0, (1,0) 5 and (0,1) 1, so that a
    // background restored a pixel off or left with a gap does not go unnoticed, as it could on a
    // plain screen.
    for (int y = 0; y < ScreenHeight; ++y)
      for (int x = 0; x < ScreenWidth; ++x) putPixel(x, y, (x * 5 + y) % 16);
    const std::vector<uint8_t> before = screenCopy();
    EditorState state;
    EXPECT_EQ(chooseFrequency(state, c.start), c.chosen);
    EXPECT_TRUE(screenCopy() == before);
  }
}

TEST(EntryForm, PictureOfTheListOverTheForm) {
  ScratchDir dir;
  BookingFile file = createBookingFile("konto1.dat");
  // The header has to agree with the two bookings below: count 2, and the balance 70 is the
  // opening 100.00 less 20 and 10.
  writeRecord(file, 0, BookingRecord{2, "", "Giro", "     100.00", None, 70, 1});
  writeRecord(file, 1, BookingRecord{1, "1.1.95  ", pad("MIETE", 27), pad("JANUAR", 27), Monthly, -20, 1});
  writeRecord(file, 2, BookingRecord{2, "3.1.95  ", pad("GEHALT", 27), Blank27, Monthly, -10, 1});
  // Closed before the editor screen is built from the file name in the state; from then on the
  // test uses state.file and closes that one at the end.
  closeFile(file);

  // Left waiting in the list after Down, on an edited booking.
  HeadlessRun run(keys(Enter + Enter + Enter + Down));
  EditorState state;
  state.fileName = "konto1.dat";
  state.defaultDate = "5.3.95";
  buildEditorScreen(state);
  BookingRecord booking = readRecord(state.file, 2);
  EXPECT_FALSE(runForm(state, booking));
  saveScreenPng(TALVERO_TEST_OUTPUT "/entryform.png", currentPalette().data(), 2);

  const std::string names[] = {"einmalig", "monatlich", "\xAC j\x84hrlich", "\xAB j\x84hrlich", "j\x84hrlich"};
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    // The entries are 15 pixels apart, the first at y 345 and the fifth at 405, below the form's
    // own row at 330. The form's fields can therefore still be read while the list is open.
    EXPECT_EQ(textAt(368, 15 * i + 330, static_cast<int>(names[i - 1].size())), names[i - 1]);
    EXPECT_EQ(pixelAt(363, 15 * i + 329), i == 3 ? 7 : 8);  // the highlight, moved from 2 to 3
  }
  EXPECT_EQ(pixelAt(470, 430), 0);   // the shadow
  EXPECT_EQ(pixelAt(362, 342), 15);  // the frame
  EXPECT_EQ(textAt(33, 330, 1), "2");
  EXPECT_EQ(textAt(65, 330, 8), "3.1.95  ");
  EXPECT_EQ(textAt(136, 330, 6), "GEHALT");
  // The amount field has not been reached yet, so the value stands right-aligned with its minus.
  // Once edited, a payment shows left-aligned and without the sign, as "20.00      " for -20 in
  // the cases above.
  EXPECT_EQ(textAt(515, 330, 10), "    -10.00");
  closeFile(state.file);
}

namespace {

// GIRO (opening balance 100.00) holding `bookings`, the data directory current.
struct Giro : LaunchedInstallation {
  explicit Giro(const std::vector<BookingRecord>& bookings) : LaunchedInstallation({{"GIRO", "100.00", 100}}) {
    // The header made by the installation is read first, since writing the file anew replaces it;
    // name and opening balance text are carried over from it.
    const BookingRecord header = headerOf("konto1.dat");
    writeBookingFile("konto1.dat", header.payee, header.memo, 100, bookings, true);
  }
  // The data check of the whole installation, one line per broken rule.
  std::vector<std::string> findings() const {
    return dataCheckLines(dir.path);
  }
};

// Dates, payees (trailing blanks dropped) and amounts of konto1.dat as on disk.
std::string bookingsOnDisk() {
  // Amounts are given in hundredths to avoid decimal formatting, so 5 appears as 500. A payee of
  // blanks only becomes an empty text, because npos + 1 is 0. The date is not trimmed, so any
  // padding in it would show.
  BookingFile file = openBookingFile("konto1.dat");
  std::string text;
  for (int k = 1; k <= readRecord(file, 0).number; ++k) {
    const BookingRecord b = readRecord(file, k);
    text += (text.empty() ? "" : " | ") + b.date + " " + b.payee.substr(0, b.payee.find_last_not_of(' ') + 1) + " " +
            std::to_string(static_cast<int>(b.amount * 100));
  }
  closeFile(file);
  return text;
}

// The number and date at the start of list row r.
std::string rowStart(int r) { return textAt(25, 40 * r + 50, 14); }

constexpr int del = 83;

// An overload beside the newBooking() without arguments: this one adds the click that opens the
// form to the script and returns the same script for chaining.
Script& newBooking(Script& s) { return s.click(70, 445); }  // "  Eingabe  "

}  // namespace

// A monthly series from a typed "1.9.2026" makes "1.10.2026": Enter through the form keeps it,
// where a cut to the field's eight cells would store the year 202 and sort it first.
TEST(EntryForm, EnterThroughTheFormKeepsALongerDate) {
  Giro books({bookingOf("5.9.2026", "LOHN", 2000), bookingOf("1.10.2026", "MIETE", -400, Monthly)});
  Script s = openFirstAccount();
  // The first click marks the row and the second opens it for editing; y 135 is 40 * 2 + 55, the
  // middle of list row 2.
  s.click(300, 135).click(300, 135);  // booking 2
  // Date, payee, memo, frequency, the empty Einzahlung and then Auszahlung, which holds the 400:
  // six fields, one Enter for each.
  for (int i = 0; i < 6; ++i) s.key(13);
  HeadlessRun session(s);
  runMainMenuUntilScriptEnds();
  EXPECT_EQ(bookingsOnDisk(), "5.9.2026 LOHN 200000 | 1.10.2026 MIETE -40000");
  EXPECT_EQ(rowStart(2), "   2 1.10.2026");
  // 100 opening balance + 2000 - 400.
  EXPECT_EQ(headerOf("konto1.dat").amount, 1700);
  EXPECT_EQ(books.findings(), std::vector<std::string>{});
}

// Asked for again as a text without two dots is: the next keys still go to the date field.
TEST(EntryForm, ADateThatNamesNoMonthOrDayIsAskedForAgain) {
  for (const char* typed : {"1.13.26", "0.5.26", "99.99.99", "32.1.26"}) {
    SCOPED_TRACE(typed);
    Giro books({});
    Script s = openFirstAccount();
    // If the refused date had been taken, the second Del and "22.12.26" would go to the payee. The
    // "x" as stored payee proves that the form had stayed in the date field.
    newBooking(s).extended(del).type(typed).key(13).extended(del).type("22.12.26").key(13);
    s.type("x").key(13).key(13).key(13).type("5").key(13).key(27);  // "Abbruch" after it
    HeadlessRun session(s);
    runMainMenuUntilScriptEnds();
    EXPECT_EQ(bookingsOnDisk(), "22.12.26 X 500");
    EXPECT_EQ(rowStart(1), "   1 22.12.26 ");
    EXPECT_EQ(books.findings(), std::vector<std::string>{});
  }
}

// Escape before anything was typed cancels: nothing stored, no question after it, the list
// as it was (eight bookings, the last seven shown). A payee typed is a booking, as before.
TEST(EntryForm, EscapeOnAnEmptyNewBookingStoresNothing) {
  std::vector<BookingRecord> eight;
  for (int day = 1; day <= 8; ++day) eight.push_back(bookingOf(std::to_string(day) + ".12.26", "B", day));
  struct Case {
    const char* name;
    // Del is written as \x03 and translated below. A literal is split after a hex escape when a
    // hex digit follows, since "\x0322" would be read as one escape.
    std::string keys;  // after "  Eingabe  "
    bool stored;
  } cases[] = {
      {"Escape at once", "\x1b", false},
      {"a date typed, Escape in the payee", "\x03" "22.12.26\r\x1b", false},
      {"Escape in the memo after Enter", "\r\r\x1b", false},
      {"a payee typed, then Escape: stored, and the question", "\rx\r\x1b\x1b", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new installation for each case, so that the booking stored by the last one cannot affect
    // another.
    Giro books(eight);
    const std::vector<uint8_t> before = fileBytes("konto1.dat");
    Script s = openFirstAccount();
    newBooking(s);
    for (char k : c.keys) k == '\x03' ? s.extended(del) : s.key(static_cast<unsigned char>(k));
    HeadlessRun session(s);
    runMainMenuUntilScriptEnds();
    if (c.stored) {
      EXPECT_EQ(headerOf("konto1.dat").number, 9);
      // The new booking takes today's date by default, sorts behind 8.12.26 as number 9 and
      // appears on the last row, so the list has moved on by one.
      EXPECT_EQ(rowStart(7), "   9 23.12.26 ");
    } else {
      // The whole file is compared, so a booking written and removed again would be noticed if it
      // left any byte changed.
      EXPECT_EQ(fileBytes("konto1.dat"), before);
      // Row r shows booking r + 1: the list still ends on booking 8, with booking 2 on row 1.
      for (int r = 1; r <= 7; ++r) EXPECT_EQ(rowStart(r), "   " + std::to_string(r + 1) + " " + std::to_string(r + 1) + ".12.26  ");
    }
    EXPECT_EQ(textAt(30, 17, 19), "Konto - Name : GIRO");
    EXPECT_EQ(books.findings(), std::vector<std::string>{});
  }
}

// "Straße" and "Größe" keep their ß when upper-cased.
TEST(EntryForm, SharpSIsTypedAndKept) {
  Giro books({});
  Script s = openFirstAccount();
  // The literals are split before the "e" because it is a hex digit and would be drawn into the
  // escape \xe1. The Enter keys confirm the default date, payee, memo, frequency and amount, and
  // the final 27 answers the question after the form.
  newBooking(s).key(13).type("gr\x94\xe1" "e").key(13).type("stra\xe1" "e").key(13).key(13).type("5").key(13).key(27);
  HeadlessRun session(s);
  runMainMenuUntilScriptEnds();
  BookingFile file = openBookingFile("konto1.dat");
  const BookingRecord b = readRecord(file, 1);
  closeFile(file);
  // The o umlaut changes from \x94 to its capital \x99 while \xe1 stays as typed; the padding
  // still brings the text to 27 bytes.
  EXPECT_EQ(b.payee, pad("GR\x99\xe1" "E", 27));
  EXPECT_EQ(b.memo, pad("STRA\xe1" "E", 27));
  EXPECT_EQ(textAt(25, 90, 20), "   1 23.12.26 GR\x99\xe1" "E ");
  // The memo stands on the row's second text line, ten pixels lower and directly under the payee:
  // 14 cells of 8 pixels after x 25 give 137.
  EXPECT_EQ(textAt(137, 100, 6), "STRA\xe1" "E");
  EXPECT_EQ(books.findings(), std::vector<std::string>{});
}
