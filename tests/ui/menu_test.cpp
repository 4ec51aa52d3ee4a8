/*
 * Tests the popup menu: which item a click or key chooses, what is drawn, and what is left on the
 * screen afterwards. The tests fill an item list whose element 0 is the title, run popupMenu on
 * scripted events and check the returned row number, with 0 for no choice. Time comes from the
 * backend's clock, so the 100 ms press of a chosen row and the fade-in can be checked exactly. The
 * date corner belongs to the picture too, as the menu opens its dialog when it is clicked.
 */
#include "ui/menu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "platform/today.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "ui/datecorner.hpp"
#include "ui/draw.hpp"

namespace {

// Lies outside the real answers, which run from 0 to the last row's number.
constexpr int keepsWaiting = -99;

// At (210, 100) the widest entry has 8 characters, so K = 80: row k spans
// (220, 35k + 110)-(315, 35k + 135).
void mainMenuItems() {
  // Fills the shared menuItems, which keeps its content after a test, so the tests that use it set
  // it first. \xE1 is one character, which makes "Abschlu\xE1" eight long.
  setMenuItems("Talvero", {"Konten", "Bilanz", "Abschlu\xE1", "Drucken", "Info", "Beenden"});
}

int rowX() { return 260; }
// About the middle of row k: row 2 spans y 180 to 205 and gives 192.
int rowY(int k) { return 35 * k + 122; }

int answer(const MenuItems& items, bool saveBackground = true) {
  try {
    return popupMenu(210, 100, 15, 8, 7, items, saveBackground, false);
  } catch (const ScriptEnded&) {
    // The panel stays on the screen in this case, whatever saveBackground says, so tests can read
    // it afterwards.
    return keepsWaiting;
  }
}

MenuItems fullMenu() {
  MenuItems items;
  items[0] = "Viele";
  // Fills every element behind the title. "Punkt 10" to "Punkt 15" have 8 characters, so the rows
  // are as wide as in the main menu and rowX() fits both.
  for (size_t k = 1; k < items.size(); ++k) items[k] = "Punkt " + std::to_string(k);
  return items;
}

}  // namespace

// Rows include their corner pixels: row 1 starts at (220, 145) and row 6 ends at (315, 345). Row 1
// ends at y 170 and row 2 starts at 180, so a click at 175 hits neither. Escape differs by mode:
// it gives the last item with a mouse and 0 without one. Up from nothing and up from row 1 both
// wrap to the last row, so Down, Up, Up goes 1, 6, 5.
TEST(PopupMenu, Answers) {
  struct Case {
    const char* name;
    bool mouse;
    Script script;  // the deciding event comes at 1000 ms
    int result;
    bool pressed;  // the chosen row plays its 100 ms animation
  } cases[] = {
      {"click on row 2", true, Script().at(1000).click(rowX(), rowY(2)), 2, true},
      {"click on row 1's top left corner", true, Script().at(1000).click(220, 145), 1, true},
      {"click on row 6's bottom right corner", true, Script().at(1000).click(315, 345), 6, true},
      {"click right of a row", true, Script().at(1000).click(316, rowY(3)), keepsWaiting, false},
      {"click between two rows", true, Script().at(1000).click(rowX(), 175), keepsWaiting, false},
      {"click on the title", true, Script().at(1000).click(rowX(), 115), keepsWaiting, false},
      {"click beside the menu", true, Script().at(1000).click(50, 300), keepsWaiting, false},
      {"click beside, then on row 4", true, Script().click(50, 300).at(1000).click(rowX(), rowY(4)), 4, true},
      {"both buttons ignored", true, Script().buttons(3, rowX(), rowY(1)).wait(20).buttons(0, rowX(), rowY(1)),
       keepsWaiting, false},
      {"right button", true, Script().at(1000).click(rowX(), rowY(2), 2), 0, false},
      {"mouse Escape: the last item", true, Script().at(1000).key(27), 6, false},
      {"mouse Escape over row 2", true, Script().move(rowX(), rowY(2)).at(1000).key(27), 6, true},
      {"mouse: key 3", true, Script().at(1000).key('3'), 3, true},
      {"mouse: Down, Down, Enter", true, Script().extended(80).extended(80).at(1000).key(13), 2, true},
      {"mouse: Up from nothing is the last item", true, Script().extended(72).at(1000).key(13), 6, true},
      {"mouse: key 0", true, Script().at(1000).key('0'), 0, false},
      {"mouse: letters, capitals H and P, 7 and Enter alone ignored", true, Script().type("aHP7").key(13),
       keepsWaiting, false},
      {"key 3", false, Script().at(1000).key('3'), 3, true},
      {"key 6, the last item", false, Script().at(1000).key('6'), 6, true},
      {"key above the items ignored", false, Script().type("79a").extended(80), keepsWaiting, false},
      {"key 7 ignored, then 2", false, Script().key('7').at(1000).key('2'), 2, true},
      {"key 0", false, Script().at(1000).key('0'), 0, false},
      {"key Escape", false, Script().at(1000).key(27), 0, false},
      {"key Down, Enter", false, Script().extended(80).at(1000).key(13), 1, true},
      {"key Down, Up, Up wraps round, Enter", false, Script().extended(80).extended(72).extended(72).at(1000).key(13),
       5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script, c.mouse);
    mainMenuItems();
    EXPECT_EQ(answer(menuItems), c.result);
    if (c.result != keepsWaiting) {
      // The clock must stop at the deciding event, plus 100 ms if a row was pressed. An earlier
      // event that wrongly closed the menu would show up here.
      EXPECT_EQ(run.backend.now, c.pressed ? 1100u : 1000u);
    }
  }
}

TEST(PopupMenu, TitleWithoutItems) {
  struct Case {
    const char* name;
    bool mouse;
    Script script;
    int result;
  } cases[] = {
      {"key 1 ignored", false, Script().key('1'), keepsWaiting},
      {"key 0", false, Script().key('0'), 0},
      {"key Escape", false, Script().key(27), 0},
      {"mouse Escape", true, Script().key(27), 0},
      {"right button", true, Script().click(rowX(), 130, 2), 0},
      {"left click below the title", true, Script().click(rowX(), 130), keepsWaiting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script, c.mouse);
    setMenuItems("Leer", {});
    EXPECT_EQ(answer(menuItems), c.result);
  }
  // The panel ends under the title: n = 1.
  HeadlessRun run(Script(), false);
  safeWipeScreen(1);
  setMenuItems("Leer", {});
  // Nothing ends this menu, so the panel can be measured. "Leer" has 4 characters, so K = 40 and
  // the right edge is at 210 + 40 + 35 = 285.
  EXPECT_EQ(answer(menuItems), keepsWaiting);
  // The body is 35 * 1 + 15 = 50 pixels high; the row below it belongs to the shadow.
  EXPECT_EQ(pixelAt(210 + 75, 100 + 50), 8);
  EXPECT_EQ(pixelAt(210 + 75, 100 + 51), 0);
  // Below the body but left of the shadow, which starts 15 pixels further in than the body.
  EXPECT_EQ(pixelAt(210 + 5, 100 + 51), 1);
}

TEST(PopupMenu, FifteenItems) {
  // At y 0 row 13 still starts on the screen, at y 465.
  {
    // Row 14 would start at y 500, so 13 is the last row a click can reach.
    HeadlessRun run(Script().click(rowX(), 470));
    EXPECT_EQ(popupMenu(210, 0, 15, 8, 7, fullMenu(), true, false), 13);
  }
  HeadlessRun run(Script().key('9'), false);
  // One digit is one choice, so 9 is the highest row a digit key can name.
  EXPECT_EQ(popupMenu(210, 0, 15, 8, 7, fullMenu(), true, false), 9);
}

TEST(PopupMenu, SetMenuItemsEmptiesTheRest) {
  // Old text in every element, so that anything setMenuItems does not clear is noticed.
  menuItems.fill("alt");
  setMenuItems("Titel", {"Eins", "Zwei"});
  EXPECT_EQ(menuItems[0], "Titel");
  EXPECT_EQ(menuItems[2], "Zwei");
  EXPECT_TRUE(std::all_of(menuItems.begin() + 3, menuItems.end(), [](const std::string& s) { return s.empty(); }));
}

TEST(PopupMenu, RestoresTheAreaUnderIt) {
  struct Case {
    bool mouse;
    bool save;
    Script script;
  } cases[] = {
      {false, true, Script().key('2')},
      {true, true, Script().click(rowX(), rowY(2))},
      {false, false, Script().key('2')},
      {true, false, Script().click(rowX(), rowY(2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mouse " << c.mouse << " save " << c.save);
    HeadlessRun run(c.script, c.mouse);
    for (int y = 0; y < ScreenHeight; ++y)
      for (int x = 0; x < ScreenWidth; ++x) putPixel(x, y, (x * 7 + y * 3) % 16);
    const std::vector<uint8_t> before = screenCopy();
    mainMenuItems();
    EXPECT_EQ(answer(menuItems, c.save), 2);
    // With save off the menu must still be there; this also proves that the comparison can fail.
    EXPECT_EQ(screenCopy() == before, c.save);
    // The title is 7 characters in a menu 8 wide, so its indent is (8 - 7 + 2) / 2 = 1 and it
    // starts at 210 + 25 + 9 = 244.
    EXPECT_EQ(textAt(244, 115, 7) == "Talvero", !c.save);
    // Without restoring, a mouse choice leaves the pointer hidden.
    if (c.mouse) {
      EXPECT_EQ(run.backend.pointerVisible, c.save);
    }
  }
}

TEST(PopupMenu, WidestEntrySetsTheWidth) {
  struct Case {
    std::string item;
    // The title counts as well: with "Info" the 7 characters of "Talvero" set the width.
    int widest;
    int titleX;  // "Talvero" centred by the indent rule
  } cases[] = {
      {"Info", 7, 210 + 25 + 9 * 1},
      {"Abschlu\xE1", 8, 210 + 25 + 9 * 1},
      {"Ein langer Eintrag", 18, 210 + 25 + 9 * 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    HeadlessRun run(Script(), false);
    safeWipeScreen(1);
    setMenuItems("Talvero", {c.item});
    EXPECT_EQ(answer(menuItems), keepsWaiting);
    // Ten pixels for each character of the widest entry, though a character is drawn only 8 wide.
    const int k = c.widest * 10;
    EXPECT_EQ(pixelAt(210 + k + 35, 105), 8);  // the body's right edge
    EXPECT_EQ(pixelAt(210 + k + 36, 105), 1);
    // Title and one item make n = 2: the body is 35 * 2 + 15 = 85 high, and the shadow reaches 15
    // further.
    EXPECT_EQ(pixelAt(210 + k + 50, 100 + 70 + 30), 0);  // the shadow's bottom right
    EXPECT_EQ(pixelAt(210 + k + 25, rowY(1)), 0);         // the row's outline
    EXPECT_EQ(textAt(c.titleX, 115, 7), "Talvero");
    // Integer division rounds down. "Info" in a width of 7 gives (7 - 4 + 2) / 2 = 2, so it starts
    // at 210 + 25 + 18 = 253.
    const int indent = (c.widest - static_cast<int>(c.item.size()) + 2) / 2;
    EXPECT_EQ(textAt(210 + 25 + 9 * indent, 155, static_cast<int>(c.item.size())), c.item);
  }
}

TEST(PopupMenu, DateCornerOpensTheDateEntry) {
  {
    HeadlessRun run(Script().click(600, 15));
    mainMenuItems();
    // Calls popupMenu directly, because answer() would swallow the exception. It comes from the
    // date dialog, which is still open with its prompt on the screen.
    EXPECT_THROW(popupMenu(210, 100, 15, 8, 7, menuItems, true, false), ScriptEnded);
    EXPECT_EQ(textAt(222, 168, 23), "Neues Datum eingeben : ");
  }
  // A new date typed, then the menu still answers a click on a row.
  HeadlessRun run(Script().click(600, 15).wait(500).extended(83).type("1.1.96").key(13).click(rowX(), rowY(1)));
  safeWipeScreen(1);
  showDateCorner(539, 0, 15, 7, 1, false);
  mainMenuItems();
  // The menu goes on after the dialog and returns only for the later click on row 1.
  EXPECT_EQ(popupMenu(210, 100, 15, 8, 7, menuItems, true, false), 1);
  EXPECT_EQ(today().year, 1996);
  EXPECT_EQ(textAt(549, 12, 8), "1.1.1996");
}

TEST(PopupMenu, RevealSwitchesOnAndFadesIn) {
  for (bool reveal : {true, false}) {
    SCOPED_TRACE(reveal);
    HeadlessRun run(Script().at(0).key('1'), false);
    getPalette(normalPalette);
    // Colours and screen are both switched off first, so that whatever popupMenu turns on can be
    // seen; normalPalette has to be saved before the black one is set.
    setPalette(blackPalette);
    setScreenRefresh(false);
    mainMenuItems();
    const uint32_t start = run.backend.now;
    EXPECT_EQ(popupMenu(210, 100, 15, 8, 7, menuItems, true, reveal), 1);
    EXPECT_EQ(screenRefreshOn(), reveal);
    EXPECT_EQ(currentPalette(), reveal ? normalPalette : blackPalette);
    // The fade takes 64 * 21 = 1344 ms and the press of row 1 another 100, so 1444 ms with reveal
    // and 100 without.
    EXPECT_EQ(run.backend.now - start, (reveal ? 64u * 21u : 0u) + 100u);
    if (reveal) {
      // The first frame logged with the refresh on.
      const auto firstShown = std::find_if(run.backend.frames.begin(), run.backend.frames.end(),
                                           [](const FrameLogEntry& frame) { return frame.refreshOn; });
      ASSERT_NE(firstShown, run.backend.frames.end());
      // The screen must come on while the colours are still black, or the menu would flash up
      // before it fades in.
      EXPECT_EQ(firstShown->colours, blackPalette);
    }
  }
}

// Nothing reads input while the menu fades in: a click made meanwhile counts once it is read,
// while the press that chose an item and is still held chooses nothing in the next menu.
TEST(PopupMenu, ClicksDuringTheFadeCountButAHeldOneDoesNot) {
  HeadlessRun run(Script().at(500).click(rowX(), rowY(6)).at(2000).buttons(1, rowX(), rowY(5))
                      .at(2120).move(rowX() + 1, rowY(5)).at(2150).buttons(0, rowX() + 1, rowY(5)));
  mainMenuItems();
  // The click at 500 ms falls into the fade of 1344 ms, is read after it and chooses row 6.
  EXPECT_EQ(popupMenu(210, 100, 15, 8, 7, menuItems, true, true), 6);
  // The press at 2000 ms chooses row 5, and its animation ends at 2100 with the button still down.
  EXPECT_EQ(answer(menuItems), 5);
  // The move at 2120 and the release at 2150 lie on row 5 too, but without a new press they choose
  // nothing.
  EXPECT_EQ(answer(menuItems), keepsWaiting);
}

TEST(PopupMenu, MainMenuOnABlueScreen) {
  HeadlessRun run(Script(), true, CalendarDate{21, 12, 2026});
  safeWipeScreen(1);
  showDateCorner(539, 0, 15, 7, 1, false);
  mainMenuItems();
  EXPECT_EQ(answer(menuItems), keepsWaiting);
  EXPECT_EQ(textAt(244, 115, 7), "Talvero");
  const char* rows[] = {"Konten", "Bilanz", "Abschlu\xE1", "Drucken", "Info", "Beenden"};
  for (int k = 1; k <= 6; ++k) {
    const std::string item = rows[k - 1];
    // The same rule that centres the title: "Konten" gets (8 - 6 + 2) / 2 = 2, "Abschlu\xE1" gets
    // 1.
    const int indent = (8 - static_cast<int>(item.size()) + 2) / 2;
    EXPECT_EQ(textAt(210 + 25 + 9 * indent, 35 * k + 120, static_cast<int>(item.size())), item);
  }
  EXPECT_EQ(textAt(549, 12, 10), "21.12.2026");
  saveScreenPng(TALVERO_TEST_OUTPUT "/menu.png", currentPalette().data(), 2);
}

// The keyboard's highlight is the row's frame drawn red; a choice leaves every frame black.
TEST(PopupMenu, TheHighlightIsARedFrame) {
  for (const bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "with a mouse" : "without a mouse");
    {
      // The inner block ends this run before the next one starts with a script of its own.
      HeadlessRun run(Script().extended(80).extended(80), mouse);
      mainMenuItems();
      EXPECT_EQ(answer(menuItems, false), keepsWaiting);
      EXPECT_EQ(pixelAt(rowX(), 35 * 2 + 110), 4);
      // Row 1 was highlighted first, so its frame must have gone back to black when the second
      // Down moved on.
      EXPECT_EQ(pixelAt(rowX(), 35 * 1 + 110), 0);
    }
    HeadlessRun run(Script().extended(80).extended(80).key(13), mouse);
    mainMenuItems();
    // The background is not put back, as the row's frame could not be read otherwise.
    EXPECT_EQ(answer(menuItems, false), 2);
    EXPECT_EQ(pixelAt(rowX(), 35 * 2 + 110), 0);
  }
}
