// The account selection list: marks set and cleared by clicks on rows and buttons, the ways
// out, and at most 20 accounts listed, from the main menu as a user reaches it.
#include "reports/selection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen.hpp"
#include "shell/mainmenu.hpp"
#include "store/accountfiles.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

// An installation with accounts "KONTO 1".. written record by record, the data directory current.
struct Books {
  ScratchDir dir;
  explicit Books(int accounts) {
    installInto(dir.path.substr(0, dir.path.size() - 1));
    InstallPath = dir.path;
    enterDataDirectory();
    for (int n = 1; n <= accounts; ++n) {
      for (FileKind kind : {FileKind::Konto, FileKind::Vorl, FileKind::Ablage}) {
        BookingFile file = createBookingFile(accountFileName(kind, n, ".dat"));
        BookingRecord header{0, "", kind == FileKind::Ablage ? "" : "KONTO " + std::to_string(n), ".00", 0, 0, 1};
        writeRecord(file, 0, header);
        closeFile(file);
      }
    }
    writeSettingsInt3(dir.path + "tv.ini", 1, static_cast<int16_t>(accounts));
  }
};

// Buttons at x 300..424: Starten y 120, Alle wählen 170, Abwählen 220, Beenden 270.
Script& button(Script& s, int k) { return s.click(360, 85 + 50 * k); }
Script& row(Script& s, int n) { return s.click(150, 110 + 12 * n); }

// A script of one click on row n, its events as far apart as a person makes them.
Script clickedRow(int n) {
  Script s;
  s.step = 400;
  return row(s, n);
}

std::string marks(const SelectionFlags& flags) {
  std::string text;
  for (int n = 1; n <= SelectionRows; ++n) text += flags[static_cast<size_t>(n)] == 1 ? '1' : '0';
  return text;
}

}  // namespace

TEST(Selection, ReadAccountCountReadsSettingsRecordOne) {
  Books books(3);
  EXPECT_EQ(readAccountCount(), 3);
  EXPECT_EQ(countAccounts().size(), 3u);  // back in the data directory
}

TEST(Selection, MarksByClickAndButtonAndTheWaysOut) {
  struct Case {
    const char* name;
    std::vector<int> steps;  // > 0 a row, < 0 a button (-1 Starten .. -4 Beenden), 27 Esc, 99 right click
    std::string flags;
    bool started;
  };
  const std::string none(20, '0');
  const Case cases[] = {
      {"rows 1, 3, 2, then 3 again", {1, 3, 2, 3, -1}, "11000000000000000000", true},
      {"Alle wählen marks all 20, then row 4 off", {-2, 4, -1}, "11101111111111111111", true},
      {"Abwählen clears, then row 5", {-2, -3, 5, -1}, "00001000000000000000", true},
      {"Starten with nothing marked", {-1}, none, true},
      {"Beenden keeps the marks", {2, -4}, "01000000000000000000", false},
      {"Esc", {2, 27}, "01000000000000000000", false},
      {"right click", {2, 99}, "01000000000000000000", false},
      {"the shared line of rows 1 and 2 toggles row 2", {-5}, "01000000000000000000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Books books(5);
    Script s;
    s.step = 400;
    for (int step : c.steps) {
      if (step == 27) s.key(27);
      else if (step == 99) s.click(200, 300, 2);
      else if (step == -5) s.click(150, 128).click(360, 135);  // y 128 is row 1's bottom and row 2's top
      else if (step < 0) button(s, -step);
      else row(s, step);
    }
    HeadlessRun run(s);
    SelectionFlags flags{};
    flags.fill(1);
    bool started = !c.started;
    selectAccounts("     Kontenabschlu\xE1 - Dateiauswahl    ", 5, flags, started);
    EXPECT_EQ(marks(flags), c.flags);
    EXPECT_EQ(started, c.started);
    // Started wipes to blue; otherwise the screen is as before (black here).
    EXPECT_EQ(pixelAt(200, 200), c.started ? 1 : 0);
  }
}

TEST(Selection, TwentyOfTwentyOneAccountsListedFromTheMainMenu) {
  Books books(21);
  Script s;
  s.step = 400;
  s.click(260, 225);  // "Abschluß"
  row(s, 20);
  HeadlessRun run(s);
  try {
    runMainMenu();
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(textAt(122, 78, 38), "     Kontenabschlu\xE1 - Dateiauswahl    ") << "title";
  EXPECT_EQ(textAt(120, 120, 8), "KONTO 1 ");
  EXPECT_EQ(textAt(120, 348, 8), "KONTO 20");
  EXPECT_EQ(pixelAt(279, 346), 8) << "row 20 marked";
  EXPECT_EQ(pixelAt(279, 334), 1) << "row 19 not marked";
  // Nothing written below row 20: the rest of the list area is blue, its frame grey.
  for (int y = 357; y <= 369; ++y)
    for (int x = 119; x <= 281; ++x) ASSERT_NE(pixelAt(x, y), 15) << x << "," << y;
}

// With or without a mouse a framed row stands on the first account from the start: Up, Down
// and the wheel move it, the space bar marks and unmarks it, Enter starts (with nothing
// marked, on the framed account); a click on a row moves the frame there.
TEST(Selection, KeysAndTheWheelMarkRows) {
  constexpr int up = 72, down = 80;
  struct Case {
    const char* name;
    bool mouse;
    Script script;
    std::string flags;
    bool started;
    int framed;  // the row framed when the script runs out, 0 for none
  } cases[] = {
      {"Space, Down, Down, Space, Enter", false,
       Script().key(' ').extended(down).extended(down).key(' ').key(13), "10100000000000000000", true, 0},
      {"Space twice unmarks, Up stops at the first row", false,
       Script().extended(down).key(' ').key(' ').extended(up).extended(up).key(' ').key(13), "10000000000000000000",
       true, 0},
      {"Down stops at the last row", false,
       Script().extended(down).extended(down).extended(down).extended(down).extended(down).extended(down).key(' '),
       "00001000000000000000", false, 5},
      {"Escape leaves, the marks kept", false, Script().key(' ').key(27), "10000000000000000000", false, 0},
      {"with a mouse the frame on the first row from the start", true, Script(), "00000000000000000000", false, 1},
      {"with a mouse Down moves it to the second row", true, Script().extended(down), "00000000000000000000",
       false, 2},
      {"the wheel: two down, one up, marked", true, Script().wheel(-2).wheel(1).key(' ').key(13),
       "01000000000000000000", true, 0},
      {"the wheel stops at either end", true, Script().wheel(-1).wheel(-9).key(' ').wheel(9), "00001000000000000000",
       false, 1},
      {"Enter at once starts on the first account", false, Script().key(13), "10000000000000000000", true, 0},
      {"Enter at once, with a mouse", true, Script().key(13), "10000000000000000000", true, 0},
      {"Down, Enter: on the second", true, Script().extended(down).key(13), "01000000000000000000", true, 0},
      {"marks win over the frame", true, Script().key(' ').extended(down).key(13), "10000000000000000000", true, 0},
      {"a click on row 3 marks it and moves the frame there", true, clickedRow(3),
       "00100000000000000000", false, 3},
      {"a click on row 3, Space unmarks it again", true, clickedRow(3).key(' '),
       "00000000000000000000", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Books books(5);
    Script s = c.script;
    HeadlessRun run(s.wait(400), c.mouse);
    SelectionFlags flags{};
    bool started = !c.started;
    try {
      selectAccounts("     Kontenabschlu\xE1 - Dateiauswahl    ", 5, flags, started);
      EXPECT_EQ(started, c.started);
      EXPECT_EQ(pixelAt(200, 200), c.started ? 1 : 0);
    } catch (const ScriptEnded&) {
      EXPECT_FALSE(c.started);
      // The frame's lines at the framed row's top and bottom; a row's fill tells its mark.
      for (int y = 116; y <= 176; y += 12)
        EXPECT_EQ(pixelAt(200, y) == 15, c.framed > 0 && (y == 104 + 12 * c.framed || y == 116 + 12 * c.framed))
            << "y " << y;
      for (int n = 1; n <= 5; ++n) flags[static_cast<size_t>(n)] = pixelAt(200, 110 + 12 * n) == 8 ? 1 : 0;
      if (c.framed == 5) saveScreenPng(TALVERO_TEST_OUTPUT "/selection-keyboard.png", currentPalette().data(), 2);
    }
    EXPECT_EQ(marks(flags), c.flags);
  }
}
