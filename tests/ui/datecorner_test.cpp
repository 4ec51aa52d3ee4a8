/*
 * Drives the date button at the top right of the screen, and the dialog that sets the program's
 * date, with scripted keys and clicks in place of a user. The tests start a HeadlessRun with a
 * script, with or without a mouse, call showDateCorner and then look at the pixels, at today() or
 * at the pointer's area. The last argument of showDateCorner decides whether it asks for a date
 * first or just draws the one in force. A script that runs out while the dialog still waits ends
 * the call with ScriptEnded.
 */
#include "ui/datecorner.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/graphics.hpp"
#include "platform/today.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "ui/draw.hpp"

namespace {

// Writes the date as the corner does, without leading zeros: {1, 1, 1996} gives "1.1.1996". Typed
// forms such as "01.01.1996" are thus compared by their meaning.
std::string dateText(const CalendarDate& date) {
  return std::to_string(date.day) + "." + std::to_string(date.month) + "." + std::to_string(date.year);
}

// The corner's text starts at (549, 12).
std::string cornerShown(int length) { return textAt(549, 12, length); }

constexpr int del = 83;  // the Del key's scan code clears the field

}  // namespace

TEST(DateCorner, ShowsTodayWithoutLeadingZeros) {
  struct Case {
    CalendarDate date;
    std::string text;
  } cases[] = {
      {{5, 3, 1995}, "5.3.1995"},
      {{21, 12, 2026}, "21.12.2026"},
      {{1, 10, 2000}, "1.10.2000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HeadlessRun run(Script(), true, c.date);
    safeWipeScreen(1);
    showDateCorner(539, 0, 15, 7, 1, false);
    const int length = static_cast<int>(c.text.size());
    EXPECT_EQ(cornerShown(length), c.text);
    // The cell behind the text must be blank, or a longer text would pass as its own beginning.
    EXPECT_EQ(textAt(549 + 8 * length, 12, 1), " ");
    EXPECT_EQ(pixelAt(539 + 8 * length + 20, 30), 0);  // the button's bottom right corner
    // Ten characters put the right edge at 539 + 80 + 20 = 639, so the next column, 640, is looked
    // at only if the screen has it. Eight characters end at 623.
    if (539 + 8 * length + 21 < ScreenWidth) {
      EXPECT_EQ(pixelAt(539 + 8 * length + 21, 30), 1);
    }
  }
}

TEST(DateCorner, DateEntry) {
  const CalendarDate before{5, 3, 1995};
  struct Case {
    const char* name;
    Script script;
    // The date in force once the dialog has closed; a refused or cancelled entry leaves `before`.
    CalendarDate after;
  } cases[] = {
      {"1.1.96", Script().extended(del).type("1.1.96").key(13), {1, 1, 1996}},
      {"01.01.1996", Script().extended(del).type("01.01.1996").key(13), {1, 1, 1996}},
      {"typed behind the offer: 5.3.19951 refused", Script().type("1").key(13), before},
      {"1.1.5: year 2005", Script().extended(del).type("1.1.5").key(13), {1, 1, 2005}},
      {"1.1.05: year 2005", Script().extended(del).type("1.1.05").key(13), {1, 1, 2005}},
      {"31.12.79: year 2079", Script().extended(del).type("31.12.79").key(13), {31, 12, 2079}},
      {"29.2.2000", Script().extended(del).type("29.2.2000").key(13), {29, 2, 2000}},
      {"1.13.96 refused", Script().extended(del).type("1.13.96").key(13), before},
      {"32.1.96 refused", Script().extended(del).type("32.1.96").key(13), before},
      {"29.2.1997 refused", Script().extended(del).type("29.2.1997").key(13), before},
      {"1.1.1979 refused", Script().extended(del).type("1.1.1979").key(13), before},
      {"1.1.2100 refused", Script().extended(del).type("1.1.2100").key(13), before},
      // The years a two-digit year can stand for: 1980 to 2079.
      {"1.1.2080 refused", Script().extended(del).type("1.1.2080").key(13), before},
      {"31.12.2079", Script().extended(del).type("31.12.2079").key(13), {31, 12, 2079}},
      {"31.12.1979 refused", Script().extended(del).type("31.12.1979").key(13), before},
      {"1.1.80: year 1980", Script().extended(del).type("1.1.80").key(13), {1, 1, 1980}},
      {"010196 comes back, then 8.1.96",
       Script().extended(del).type("010196").key(13).extended(del).type("8.1.96").key(13), {8, 1, 1996}},
      // The day ends at the 8th character and the month at the 9th, dot or not.
      {"0000000115: 1.1.2005", Script().extended(del).type("0000000115").key(13), {1, 1, 2005}},
      {"1.00000015: 1.1.2005", Script().extended(del).type("1.00000015").key(13), {1, 1, 2005}},
      {"1..96 comes back, then Escape", Script().extended(del).type("1..96").key(13).key(27), before},
      {"emptied and confirmed", Script().extended(del).key(13), before},
      {"Escape", Script().extended(del).type("1.1.96").key(27), before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script, false, before);
    safeWipeScreen(1);
    showDateCorner(539, 0, 15, 7, 1, true);
    const std::string shown = dateText(c.after);
    // Both the program's date and the drawn text are checked, since either could change without
    // the other.
    EXPECT_EQ(dateText(today()), shown);
    EXPECT_EQ(cornerShown(static_cast<int>(shown.size())), shown);
    EXPECT_EQ(textAt(222, 168, 23), std::string(23, ' '));  // the dialog is gone
    // Every later corner shows the date in force.
    showDateCorner(539, 0, 15, 7, 1, false);
    EXPECT_EQ(cornerShown(static_cast<int>(shown.size())), shown);
  }
}

TEST(DateCorner, RefusedAnswerKeepsAsking) {
  HeadlessRun run(Script().extended(del).type("010196").key(13), false);
  // The script holds no Escape, so the refused answer leaves the dialog waiting until the events
  // run out, and the prompt can still be read afterwards.
  EXPECT_THROW(showDateCorner(539, 0, 15, 7, 1, true), ScriptEnded);
  EXPECT_EQ(textAt(222, 168, 23), "Neues Datum eingeben : ");
}

TEST(DateCorner, WithTheMouse) {
  // The dialog at (200, 150): "OK" spans (222, 250)-(258, 280), "Abbruch" (328, 250)-(404, 280).
  // Typing starts after the press animation and the field's 100 ms, as keys that arrive
  // together are dropped but the first.
  struct Case {
    const char* name;
    Script script;
    // No date is passed to these runs, so a cancelled entry shows the default year, 2026.
    int year;
  } cases[] = {
      {"OK", Script().at(1000).extended(del).type("1.1.96").click(240, 265), 1996},
      {"Abbruch", Script().at(1000).extended(del).type("1.1.96").click(360, 265), 2026},
      {"right button", Script().at(1000).extended(del).type("1.1.96").click(300, 300, 2), 2026},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script);
    safeWipeScreen(1);
    showDateCorner(539, 0, 15, 7, 1, true);
    EXPECT_EQ(today().year, c.year);
    EXPECT_TRUE(run.backend.pointerVisible);
  }
}

TEST(DateCorner, ShorterTextClearsTheOldCorner) {
  HeadlessRun run(Script().extended(del).type("8.1.96").key(13), false);
  safeWipeScreen(1);
  showDateCorner(539, 0, 15, 7, 1, true);
  EXPECT_EQ(cornerShown(8), "8.1.1996");
  // Eight characters of 8 pixels and 20 more put the new right edge at 623; column 630 beyond it
  // must be back in the ground colour 1.
  EXPECT_EQ(pixelAt(539 + 64 + 20, 30), 0);
  EXPECT_EQ(pixelAt(630, 15), 1);  // where the old, wider button was
}

TEST(DateCorner, AreaIndependentOfTheText) {
  struct Case {
    int x;
    int y;
    // "8.1.1996" gives a button that ends at x 623 and y 30, yet (630, 15) and (639, 31) count as
    // inside. The pairs 544/545, 0/1 and 31/32 pin down the left, upper and lower limits.
    bool inside;
  } cases[] = {
      {545, 1, true},   {639, 31, true}, {630, 15, true},  {544, 15, false},
      {600, 0, false},  {600, 32, false}, {560, 31, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    HeadlessRun run(Script().at(0).move(c.x, c.y), true, CalendarDate{8, 1, 1996});
    showDateCorner(539, 0, 15, 7, 1, false);
    EXPECT_EQ(pointerInDateCorner(), c.inside);
  }
}
