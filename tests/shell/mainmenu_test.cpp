#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/graphics.hpp"
#include "platform/screen.hpp"
#include "shell/mainmenu.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"

namespace {

// The rows of the main menu at (210, 100): item k spans y 100 + 35k + 10 .. + 25.
int rowY(int k) { return 100 + 35 * k + 20; }
constexpr int RowX = 260;

// What the screen shows when the script runs out, or that the menu returned first.
struct Seen {
  bool returned = false;
  std::string title;   // the main menu's title cell
  std::string prompt;  // the quit question's tab
};

Seen runMenu(HeadlessRun&) {
  Seen seen;
  try {
    runMainMenu();
    seen.returned = true;
  } catch (const ScriptEnded&) {
  }
  seen.title = textAt(244, 115, 7);
  seen.prompt = textAt(222, 178, 16);
  return seen;
}

void blueScreen() {
  setColor(1);
  for (int i = 0; i <= 240; ++i) rectangle(i, i, 640 - i, 480 - i);
}

}  // namespace

TEST(MainMenu, QuitRule) {
  struct Case {
    const char* name;
    Script script;
    bool returned;
  } cases[] = {
      {"Beenden, Ja", Script().click(RowX, rowY(6)).click(320, 220), true},
      {"Beenden, Nein: the menu again", Script().click(RowX, rowY(6)).click(232, 220), false},
      {"Beenden, right button: leaving the box ends", Script().click(RowX, rowY(6)).click(320, 300, 2), true},
      {"Escape is Beenden, Escape in the box is Nein", Script().key(27).key(27), false},
      {"leaving the menu asks first", Script().click(400, 400, 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script);
    blueScreen();
    const Seen seen = runMenu(run);
    EXPECT_EQ(seen.returned, c.returned);
  }
}

// "Programm beenden" answered by keys, alike with a mouse and without: J ends, N, Escape and
// Enter on the highlighted "Nein" go back to the menu, Enter after moving to "Ja" ends.
TEST(MainMenu, TheQuitQuestionByKeys) {
  constexpr int left = 75, right = 77;
  struct Case {
    const char* name;
    std::function<void(Script&)> answer;
    bool returned;
  } cases[] = {
      {"j", [](Script& s) { s.key('j'); }, true},
      {"J", [](Script& s) { s.key('J'); }, true},
      {"n", [](Script& s) { s.key('n'); }, false},
      {"N", [](Script& s) { s.key('N'); }, false},
      {"Escape", [](Script& s) { s.key(27); }, false},
      {"Enter on Nein", [](Script& s) { s.key(13); }, false},
      {"Right, Enter", [](Script& s) { s.extended(right).key(13); }, true},
      {"Tab, Enter", [](Script& s) { s.key(9).key(13); }, true},
      {"Right, Left, Enter", [](Script& s) { s.extended(right).extended(left).key(13); }, false},
  };
  for (bool mouse : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mouse ? ", with a mouse" : ", without"));
      Script s = Script().key(27);  // the menu's Escape asks
      c.answer(s);
      HeadlessRun run(s, mouse);
      blueScreen();
      const Seen seen = runMenu(run);
      EXPECT_EQ(seen.returned, c.returned);
      if (!c.returned) {
        EXPECT_EQ(seen.title, "Talvero");
        EXPECT_NE(seen.prompt, "Programm beenden");
      }
    }
  }
}

TEST(MainMenu, ShowsTheMenuAndTheDateCorner) {
  HeadlessRun run(Script(), true, CalendarDate{5, 3, 2026});
  blueScreen();
  const Seen seen = runMenu(run);
  EXPECT_EQ(seen.title, "Talvero");
  EXPECT_EQ(textAt(549, 12, 8), "5.3.2026");
  const char* items[] = {"Konten", "Bilanz", "Abschlu\xE1", "Drucken", "Info", "Beenden"};
  for (int k = 1; k <= 6; ++k) {
    const std::string item = items[k - 1];
    const int indent = (8 - static_cast<int>(item.size()) + 2) / 2;
    EXPECT_EQ(textAt(210 + 25 + 9 * indent, 100 + 35 * k + 20, static_cast<int>(item.size())), item);
  }
  saveScreenPng(std::string(TALVERO_TEST_OUTPUT) + "/mainmenu.png", currentPalette().data(), 2);
}

TEST(MainMenu, AfterTheQuitQuestionSaysNeinTheMenuIsBack) {
  HeadlessRun run(Script().click(RowX, rowY(6)).click(232, 220));
  blueScreen();
  const Seen seen = runMenu(run);
  EXPECT_EQ(seen.title, "Talvero");
  EXPECT_NE(seen.prompt, "Programm beenden");
}

TEST(MainMenu, FirstMenuFadesInOnlyOnce) {
  HeadlessRun run(Script().at(3000).click(RowX, rowY(6)).click(232, 220).at(6000));
  blueScreen();
  getPalette(normalPalette);
  setPalette(blackPalette);
  setScreenRefresh(false);
  firstWindowFades = true;
  runMenu(run);
  EXPECT_FALSE(firstWindowFades);
  EXPECT_EQ(currentPalette(), normalPalette);
  // One fade: 64 frames with changing colours, all before the first click.
  int changes = 0;
  for (size_t i = 1; i < run.backend.frames.size(); ++i)
    if (run.backend.frames[i].colours != run.backend.frames[i - 1].colours) ++changes;
  EXPECT_EQ(changes, 63);
}

TEST(MainMenu, InformationScreenAndHints) {
  // Info, then OK by click: back in the menu.
  {
    HeadlessRun run(Script().click(RowX, rowY(5)).wait(500).click(210, 285));
    blueScreen();
    EXPECT_EQ(runMenu(run).title, "Talvero");
  }
  // Info shows its window; a click beside the buttons draws the tunnel anew.
  {
    HeadlessRun run(Script().click(RowX, rowY(5)).wait(500));
    blueScreen();
    runMenu(run);
    EXPECT_EQ(textAt(210, 190, 12), "   *TALVERO*");
    EXPECT_EQ(textAt(210, 250, 5), "V2.01");
    EXPECT_EQ(textAt(210, 287, 2), "OK");
    EXPECT_EQ(textAt(370, 287, 4), "INFO");
    EXPECT_EQ(pixelAt(125, 240), 1);
    saveScreenPng(std::string(TALVERO_TEST_OUTPUT) + "/info.png", currentPalette().data(), 2);
  }
  {
    HeadlessRun first(Script().click(RowX, rowY(5)).wait(500));
    blueScreen();
    runMenu(first);
    const std::vector<uint8_t> tunnel = screenCopy();
    HeadlessRun again(Script().click(RowX, rowY(5)).wait(500).click(600, 450).wait(500));
    blueScreen();
    runMenu(again);
    EXPECT_NE(screenCopy(), tunnel);
    EXPECT_EQ(textAt(210, 190, 12), "   *TALVERO*");
  }
  // INFO opens the hints page; a key closes it and the menu comes back.
  {
    HeadlessRun run(Script().click(RowX, rowY(5)).wait(500).click(380, 285).wait(500));
    blueScreen();
    runMenu(run);
    EXPECT_EQ(textAt(155, 175, 38), "     Doppelklick Links     - EDITIEREN");
    EXPECT_EQ(textAt(155, 190, 36), "   Links 1x und Rechts 1x  - L\x99SCHEN");
    EXPECT_EQ(textAt(155, 220, 39), "  Links 1x, dann \"Planung\" - \x9A" "BERNEHMEN");
    saveScreenPng(std::string(TALVERO_TEST_OUTPUT) + "/hints.png", currentPalette().data(), 2);
  }
  // The hints page closes by key and by its OK button.
  for (bool byKey : {true, false}) {
    Script script = Script().click(RowX, rowY(5)).wait(500).click(380, 285).wait(500);
    if (byKey) {
      script.key(13);
    } else {
      script.click(310, 260);
    }
    HeadlessRun run(script.wait(500));
    blueScreen();
    EXPECT_EQ(runMenu(run).title, "Talvero") << byKey;
  }
}

TEST(MainMenu, WithoutAMouseByDigits) {
  struct Case {
    const char* name;
    Script script;
    bool returned;
    std::string title;
  } cases[] = {
      {"6, J ends", Script().key('6').key('J'), true, ""},
      {"6, N: the menu again", Script().key('6').key('N'), false, "Talvero"},
      {"0 asks too", Script().key('0').key('J'), true, ""},
      {"5, space is ignored, Enter closes the info", Script().key('5').wait(500).key(' ').key(13), false, "Talvero"},
      {"4 opens the print manager, 3 is Ende", Script().key('4').key('3'), false, "Talvero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script, /*mouse=*/false);
    blueScreen();
    const Seen seen = runMenu(run);
    EXPECT_EQ(seen.returned, c.returned);
    if (!c.returned) {
      EXPECT_EQ(seen.title, c.title);
    }
  }
}

// Without a mouse, I on the information screen opens the hints page: the mouse gestures
// where they were, and below them the keys of every screen; a key closes it.
TEST(MainMenu, TheHintsPageListsTheKeysAndIOpensItWithoutAMouse) {
  {
    HeadlessRun run(Script().key('5').wait(500).key('I').wait(500), /*mouse=*/false);
    blueScreen();
    runMenu(run);
    EXPECT_EQ(textAt(155, 175, 38), "     Doppelklick Links     - EDITIEREN");
    EXPECT_EQ(textAt(155, 220, 39), "  Links 1x, dann \"Planung\" - \x9A" "BERNEHMEN");
    EXPECT_EQ(textAt(155, 250, 27), "         Mit der Tastatur :");
    const char* const firstWords[] = {"Men\x81s", "Konten", "", "Dateiauswahl", "Bearbeiten", "", "", "",
                                      "Bilanz", "F\x84llig", "Fragen", "\x9A" "berall"};
    for (int i = 0; i < 12; ++i) {
      const std::string caption = firstWords[i];
      const std::string column = caption.empty() ? "  " : ": ";  // a screen's second line goes on under the first
      EXPECT_EQ(textAt(50, 275 + 11 * i, 15), caption + std::string(13 - caption.size(), ' ') + column) << i;
    }
    EXPECT_EQ(textAt(50 + 15 * 8, 275 + 11 * 6, 45), "F2 Saldoangleich, F3 \x9A" "berweisung, F4 Planung,");
    EXPECT_EQ(textAt(50 + 15 * 8, 275 + 11 * 7, 46), "S Saldo bis zur Zeile, F5 Zeile in die Planung");
    EXPECT_EQ(textAt(50 + 15 * 8, 275 + 11 * 10, 49), "J Ja, N/Esc Nein, \x1B \x1A Tab Knopf, Enter dr\x81" "ckt ihn");
    // Everything on the page lies on the screen, inside the window.
    for (int y = 275; y <= 396; y += 11) EXPECT_EQ(pixelAt(605, y + 3), 8) << y;
    saveScreenPng(std::string(TALVERO_TEST_OUTPUT) + "/hints-keys.png", currentPalette().data(), 2);
  }
  HeadlessRun run(Script().key('5').wait(500).key('i').wait(500).key(13).wait(500), /*mouse=*/false);
  blueScreen();
  EXPECT_EQ(runMenu(run).title, "Talvero");
}

TEST(MainMenu, PrintManager) {
  HeadlessRun run(Script().click(RowX, rowY(4)));
  blueScreen();
  runMenu(run);
  // widest "Druck - Manager" (15): the title sits at indent 1.
  EXPECT_EQ(textAt(210 + 25 + 9, 115, 15), "Druck - Manager");
  EXPECT_EQ(textAt(210 + 25 + 9 * 6, 100 + 35 * 3 + 20, 4), "Ende");
}

// With a mouse present the menus take the keyboard as they do without one.
TEST(MainMenu, WithAMouseByKeys) {
  struct Case {
    const char* name;
    Script script;
    int x, y;
    std::string text;
  } cases[] = {
      {"1 opens the account overview", Script().key('1'), 122, 78, " Konto - \x9A" "bersicht "},
      {"Down, Enter opens it too", Script().extended(80).key(13), 122, 78, " Konto - \x9A" "bersicht "},
      {"4 opens the print manager", Script().key('4'), 210 + 25 + 9, 115, "Druck - Manager"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script, /*mouse=*/true);
    blueScreen();
    runMenu(run);
    EXPECT_EQ(textAt(c.x, c.y, static_cast<int>(c.text.size())), c.text);
  }
}
