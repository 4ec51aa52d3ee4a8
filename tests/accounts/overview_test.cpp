#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "accounts/overview.hpp"
#include "platform/graphics.hpp"
#include "platform/screen.hpp"
#include "shell/mainmenu.hpp"
#include "store/accountfiles.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/books.hpp"
#include "support/tempdir.hpp"
#include "ui/datecorner.hpp"

namespace {

// An installation in a scratch directory with the data directory current, as while the
// main menu runs.
struct Installed {
  ScratchDir dir;
  explicit Installed(int accounts = 0) {
    installInto(dir.path.substr(0, dir.path.size() - 1));
    InstallPath = dir.path;
    enterDataDirectory();
    for (int i = 1; i <= accounts; ++i) createAccount("KONTO " + std::to_string(i), ".00", 0);
  }
  int storedCount() { return settingsInt3(dir.path + "tv.ini", 1); }
};

void addBooking(const std::string& file, const std::string& payee, double amount) {
  BookingFile booking = openBookingFile(file);
  BookingRecord head = readRecord(booking, 0);
  head.number += 1;
  writeRecord(booking, head.number, BookingRecord{head.number, "01.02.26", payee, "", Once, amount, 1});
  writeRecord(booking, 0, head);
  closeFile(booking);
}

std::string padded(std::string name) { return name.append(20 - name.size(), ' '); }

// The five buttons, 50 pixels apart from " Bearbeiten  " at y 120; list row j at y 108 + 12 j.
enum Button { Edit = 1, New = 2, Delete = 3, Rename = 4, Leave = 5 };
Script press(Script script, Button button) { return script.click(360, 85 + 50 * button).wait(500); }
Script row(Script script, int j) { return script.click(150, 110 + 12 * j).wait(400); }
std::string rowText(int j, int length) { return textAt(120, 108 + 12 * j, length); }
int rowTop(int j) { return 104 + 12 * j; }

// The prompt of a one-button box at (200, 180), such as "Keine Konto gewählt".
std::string boxPrompt() { return textAt(222, 198, 19); }

// Runs the overview as the main menu calls it; false when the script ran out first.
bool runOverview(HeadlessRun&) {
  try {
    showAccountOverview(15, 8, 7, 1, "konto.dat", true);
    return true;
  } catch (const ScriptEnded&) {
    return false;
  }
}

void blueScreen() {
  setColor(1);
  for (int i = 0; i <= 240; ++i) rectangle(i, i, 640 - i, 480 - i);
}

void savePng(const std::string& name) {
  saveScreenPng(std::string(TALVERO_TEST_OUTPUT) + "/" + name, currentPalette().data(), 2);
}

const char* const Kinds[] = {"konto", "vorl", "ablage"};

}  // namespace

TEST(AccountOverview, CreateRenameAndDeleteFromTheMainMenu) {
  Installed install;
  struct NewAccount {
    const char* typedName;
    const char* typedBalance;
    const char* payee;
    const char* memo;
    double amount;
  } accounts[] = {
      {"Giro", "250", "GIRO", "250.00", 250},
      {"Sparbuch", "-12,5", "SPARBUCH", "-12.5", -12.5},
      {"Kasse", "1,2,3", "KASSE", "1.2.3", 0},
  };

  // "Konten" in the main menu; each account by name and opening balance, each dialog ended
  // by Enter; then account 2 renamed.
  Script script;
  script.click(260, 155).wait(300);
  for (const NewAccount& a : accounts)
    script = press(script, New).type(a.typedName).key(13).wait(200).type(a.typedBalance).key(13).wait(300);
  script = press(row(script, 2), Rename).extended(83).type("Bank").key(13).wait(300);
  {
    HeadlessRun run(script);
    blueScreen();
    try {
      runMainMenu();
    } catch (const ScriptEnded&) {
    }
    EXPECT_EQ(rowText(1, 4), "GIRO");
    EXPECT_EQ(rowText(2, 4), "BANK");
    EXPECT_EQ(rowText(3, 5), "KASSE");
    savePng("overview-three.png");
  }
  EXPECT_EQ(install.storedCount(), 3);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const NewAccount& a = accounts[n - 1];
    const BookingRecord konto = headerOf("konto" + std::to_string(n) + ".dat");
    EXPECT_EQ(konto.payee, padded(n == 2 ? "BANK" : a.payee));
    EXPECT_EQ(konto.memo, a.memo);
    EXPECT_EQ(konto.amount, a.amount);
    EXPECT_EQ(konto.number, 0);
    // The planning file keeps the name it was created with until an adjustment.
    const BookingRecord vorl = headerOf("vorl" + std::to_string(n) + ".dat");
    EXPECT_EQ(vorl.payee, padded(a.payee));
    EXPECT_EQ(vorl.memo, a.memo);
    EXPECT_EQ(vorl.amount, 0);
    EXPECT_EQ(headerOf("ablage" + std::to_string(n) + ".dat").payee, "");
  }

  // Account 2 deleted: account 3's files become account 2's, and the highlight stays on row 2.
  addBooking("konto3.dat", "MIETE", -500);
  std::vector<std::vector<uint8_t>> third;
  for (const char* kind : Kinds) third.push_back(fileBytes(std::string(kind) + "3.dat"));
  const Script deletion = press(row(Script(), 2), Delete).key(13).wait(400);
  {
    HeadlessRun run(deletion);
    runOverview(run);
    EXPECT_EQ(rowText(1, 4), "GIRO");
    EXPECT_EQ(rowText(2, 5), "KASSE");
    EXPECT_EQ(rowText(3, 5), "     ");
    EXPECT_EQ(pixelAt(270, 118), 1);  // row 1 in the list colour
    EXPECT_EQ(pixelAt(270, 130), 8);  // row 2 highlighted
    savePng("overview-deleted.png");
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(fileBytes(std::string(Kinds[k]) + "2.dat"), third[static_cast<size_t>(k)]) << Kinds[k];
    EXPECT_FALSE(pathExists(std::string(Kinds[k]) + "3.dat")) << Kinds[k];
  }
  EXPECT_EQ(install.storedCount(), 2);
  EXPECT_EQ(headerOf("konto1.dat").payee, padded("GIRO"));
}

TEST(AccountOverview, SelectionShowsAndCancelledRenameKeepsTheName) {
  struct Case {
    const char* name;
    std::string stored;  // account 2's name before
    Script script;
    bool secondHighlighted;
    std::string after;  // account 2's name after; the file is untouched when it is `stored`
  } cases[] = {
      {"a click selects row 2", "KONTO 2", row(Script(), 2), true, "KONTO 2"},
      {"row 1 after row 2 moves the bar", "KONTO 2", row(row(Script(), 2), 1), false, "KONTO 2"},
      {"rename cancelled by Escape", "KONTO 2", press(row(Script(), 2), Rename).type("X").key(27).wait(300), true,
       "KONTO 2"},
      {"rename cancelled by Abbruch", "KONTO 2",
       press(row(Script(), 2), Rename).type("X").click(250, 315).wait(300), true, "KONTO 2"},
      {"rename to blanks refused", "KONTO 2", press(row(Script(), 2), Rename).extended(83).key(13).wait(300), true,
       "KONTO 2"},
      // The dialog offers only "GIRO" of it; cancelling must not cut the name.
      {"a name with a double blank, cancelled", "GIRO  BANK",
       press(row(Script(), 2), Rename).type("X").key(27).wait(300), true, "GIRO  BANK"},
      {"rename by OK", "KONTO 2", press(row(Script(), 2), Rename).type("x").click(130, 315).wait(300), true,
       padded("KONTO 2X")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installed install(2);
    BookingRecord head = headerOf("konto2.dat");
    head.payee = c.stored;
    BookingFile file = openBookingFile("konto2.dat");
    writeRecord(file, 0, head);
    closeFile(file);
    const std::vector<uint8_t> before = fileBytes("konto2.dat");
    HeadlessRun run(c.script);
    runOverview(run);
    EXPECT_EQ(pixelAt(270, 130) == 8, c.secondHighlighted);
    if (&c == &cases[1]) savePng("overview-selected.png");
    EXPECT_EQ(rowText(2, 10), padded(c.after).substr(0, 10));
    if (c.after == c.stored) {
      EXPECT_EQ(fileBytes("konto2.dat"), before);
    } else {
      EXPECT_EQ(headerOf("konto2.dat").payee, c.after);
    }
  }
}

TEST(AccountOverview, OpeningAnAccountBacksItUp) {
  struct Case {
    const char* name;
    int account;
    Script script;
  } cases[] = {
      {"Bearbeiten", 2, press(row(Script(), 2), Edit)},
      {"second click on the row", 1, row(row(Script(), 1), 1)},
      {"second click after another row", 2, row(row(row(Script(), 1), 2), 2)},
      {"the button held on the row", 2, Script().move(150, 134).buttons(1, 150, 134).wait(450).buttons(0, 150, 134)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installed install(2);
    for (const char* kind : {"konto", "vorl"})
      for (int n = 1; n <= 2; ++n) addBooking(std::string(kind) + std::to_string(n) + ".dat", "BUCHUNG", 10.0 * n);
    const std::vector<uint8_t> konto = fileBytes("konto" + std::to_string(c.account) + ".dat");
    const std::vector<uint8_t> vorl = fileBytes("vorl" + std::to_string(c.account) + ".dat");
    // Escape ends the editor at once, and again the overview.
    Script script = c.script;
    HeadlessRun run(script.wait(500).key(27).wait(500).key(27));
    EXPECT_TRUE(runOverview(run));
    EXPECT_EQ(fileBytes("konto" + std::to_string(c.account) + ".bak"), konto);
    EXPECT_EQ(fileBytes("vorl" + std::to_string(c.account) + ".bak"), vorl);
    const int other = 3 - c.account;
    EXPECT_FALSE(pathExists("konto" + std::to_string(other) + ".bak"));
    EXPECT_FALSE(pathExists("vorl" + std::to_string(other) + ".bak"));
  }
}

// Holding the left button on a row past the pause opens the account while the button is
// still down: the overview looks again after its pause instead of sleeping until the release.
TEST(AccountOverview, AButtonHeldOnARowOpensItWhileHeld) {
  Installed install(2);
  // Pressed on row 2 and never let go; Escape 1.5 s later, then again.
  Script script = Script().move(150, 134).buttons(1, 150, 134).wait(1500).key(27).wait(500).key(27);
  HeadlessRun run(script);
  EXPECT_TRUE(runOverview(run));
  EXPECT_TRUE(pathExists("konto2.bak")) << "the editor did not open while the button was held";
  EXPECT_FALSE(pathExists("konto1.bak"));
}

TEST(AccountOverview, RefusalsCreateNothing) {
  struct Case {
    const char* name;
    int accounts;
    Script script;
    std::string prompt;  // of the box at (200, 180) when the script runs out; "" for none
  } cases[] = {
      {"Bearbeiten without accounts", 0, press(Script(), Edit), "Keine Konto gew\x84hlt"},
      {"delete without accounts", 0, press(Script(), Delete), "Keine Konto gew\x84hlt"},
      {"rename without accounts", 0, press(Script(), Rename), "Keine Konto gew\x84hlt"},
      {"delete, Nein", 2, press(row(Script(), 1), Delete).click(210, 265).wait(300), ""},
      {"new account cancelled by Escape", 2, press(Script(), New).type("Neu").key(27).wait(300), ""},
      {"new account cancelled by Abbruch", 0, press(Script(), New).type("Neu").click(320, 265).wait(300), ""},
      {"new account with an empty name", 1, press(Script(), New).key(13).wait(300), ""},
      // The box's OK lies over "Konto löschen": a press held on from it belongs to the box.
      {"a press held on from the box", 0,
       press(Script(), Edit).move(305, 245).buttons(1, 305, 245).wait(250).buttons(0, 305, 245).wait(300), ""},
      {"the 21st account", 20, press(Script(), New), "Maximal 20 Konten !"},
      {"a 22nd account of old data", 21, press(Script(), New), "Maximal 20 Konten !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installed install(c.accounts);
    std::vector<std::vector<uint8_t>> files;
    for (int n = 1; n <= c.accounts; ++n)
      for (const char* kind : Kinds) files.push_back(fileBytes(kind + std::to_string(n) + ".dat"));
    {
      HeadlessRun run(c.script);
      EXPECT_FALSE(runOverview(run));
      if (c.prompt.empty()) {
        EXPECT_NE(boxPrompt(), "Keine Konto gew\x84hlt");
        EXPECT_NE(boxPrompt(), "Maximal 20 Konten !");
      } else {
        EXPECT_EQ(boxPrompt(), c.prompt);
      }
      if (c.accounts == 21) savePng("overview-limit.png");
    }
    // The box closes with Enter, and nothing was created or lost.
    Script closing = c.script;
    if (!c.prompt.empty()) closing.key(13).wait(300);
    HeadlessRun run(closing.key(27));
    EXPECT_TRUE(runOverview(run));
    std::vector<std::vector<uint8_t>> after;
    for (int n = 1; n <= c.accounts; ++n)
      for (const char* kind : Kinds) after.push_back(fileBytes(kind + std::to_string(n) + ".dat"));
    EXPECT_EQ(after, files);
    for (const char* kind : Kinds) EXPECT_FALSE(pathExists(kind + std::to_string(c.accounts + 1) + ".dat")) << kind;
    EXPECT_EQ(install.storedCount(), c.accounts);
  }
}

TEST(AccountOverview, ScreenAndLeaving) {
  struct Case {
    const char* name;
    int accounts;
    Script script;
  } cases[] = {
      {"Escape", 0, Script().key(27)},
      {"the right button", 3, Script().click(600, 450, 2)},
      {"Beenden", 3, press(row(Script(), 2), Leave)},
      // Enter, Ins, Del, F2, Up and Down are the buttons' and the list's keys.
      {"other keys are read and ignored", 1, Script().type("ab").key(9).extended(63).key(27)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installed install(c.accounts);
    HeadlessRun run(c.script);
    blueScreen();
    showDateCorner(539, 0, 15, 7, 1, false);
    const std::vector<uint8_t> before = screenCopy();
    EXPECT_TRUE(runOverview(run));
    EXPECT_EQ(screenCopy(), before);
  }

  // The screen as it waits: the list, the buttons, the notice without accounts.
  for (int accounts : {0, 21}) {
    SCOPED_TRACE(accounts);
    Installed install(accounts);
    HeadlessRun run;
    blueScreen();
    EXPECT_FALSE(runOverview(run));
    EXPECT_EQ(textAt(122, 78, 19), " Konto - \x9A" "bersicht ");
    const char* captions[] = {" Bearbeiten  ", " Neues Konto ", "Konto l\x94schen", " Name \x84ndern ",
                              "   Beenden   "};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(textAt(310, 132 + 50 * k, 13), captions[k]);
    EXPECT_EQ(textAt(549, 12, 10), "23.12.2026");
    if (accounts == 0) {
      EXPECT_EQ(textAt(135, 127, 16), "  Keine Konten  ");
      EXPECT_EQ(textAt(135, 138, 14), "   vorhanden !");
      savePng("overview-empty.png");
    } else {
      EXPECT_EQ(rowText(1, 7), "KONTO 1");
      EXPECT_EQ(rowText(20, 8), "KONTO 20");
      // Account 21 stays on disk but has no row: nothing is written over the lower frame.
      for (int x = 110; x <= 290; ++x)
        for (int y = 363; y <= 370; ++y) ASSERT_NE(pixelAt(x, y), 15) << x << "," << y;
      savePng("overview-twenty.png");
    }
  }
}

// An opening balance out of the amount range is not taken: the dialog asks again with an
// empty field, nothing is created meanwhile, and the balance typed then is stored.
TEST(AccountOverview, AnOpeningBalanceOutOfRangeIsAskedAgain) {
  struct Case {
    const char* name;
    const char* answers;  // after "123456789" and Enter
    bool created;
    const char* memo;
    double amount;
  } cases[] = {
      {"asked again", "", false, "", 0},
      {"asked again, then 250", "250\r", true, "250.00", 250},
      {"asked again, then the largest balance", "-99999999\r", true, "-99999999.00", -99999999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installed install;
    Script script;
    script.click(260, 155).wait(300);
    script = press(script, New).type("Giro").key(13).wait(200).type("123456789").key(13).wait(300);
    {
      HeadlessRun run(script.type(c.answers).wait(300));
      try {
        runMainMenu();
      } catch (const ScriptEnded&) {
      }
      if (!c.created) {
        EXPECT_EQ(textAt(222, 168, 15), "Anfangssaldo : ");
        EXPECT_EQ(textAt(222, 210, 12), std::string(12, ' '));
      } else {
        EXPECT_EQ(rowText(1, 4), "GIRO");
      }
    }
    EXPECT_EQ(pathExists("konto1.dat"), c.created);
    EXPECT_EQ(install.storedCount(), c.created ? 1 : 0);
    EXPECT_EQ(dataCheckLines(install.dir.path), std::vector<std::string>{});
    if (!c.created) continue;
    const BookingRecord konto = headerOf("konto1.dat");
    EXPECT_EQ(konto.memo, c.memo);
    EXPECT_EQ(konto.amount, c.amount);
  }
}

// Without a mouse every button has its key: Ins creates, F2 renames, Del deletes through the
// same question, Enter opens the account; Up and Down move the highlight, which stands on a
// row from the start.
TEST(AccountOverview, EveryButtonFromTheKeyboardWithoutAMouse) {
  constexpr int up = 72, down = 80, ins = 82, del = 83, f2 = 60;
  LaunchedInstallation books({});
  Script s;
  s.step = 400;
  s.at(3000).key('1');  // "Konten"
  for (const char* account : {"Giro\r250\r", "Kasse\r10\r", "Spar\r-5\r"}) s.extended(ins).type(account);
  s.extended(up).extended(f2).extended(del).type("Bar\r");                      // account 2 renamed
  s.extended(down).extended(del).key('J');                                      // account 3 deleted
  s.extended(up).key(13).key(27);                                               // account 1 opened, left
  s.extended(down).extended(down);                                              // the last row, and no further
  {
    HeadlessRun run(s, /*mouse=*/false);
    runMainMenuUntilScriptEnds();
    EXPECT_EQ(textAt(122, 78, 19), " Konto - \x9A" "bersicht ");
    EXPECT_EQ(rowText(1, 5), "GIRO ");
    EXPECT_EQ(rowText(2, 5), "BAR  ");
    EXPECT_EQ(rowText(3, 5), "     ");
    EXPECT_EQ(pixelAt(270, 118), 1);  // row 1 in the list colour
    EXPECT_EQ(pixelAt(270, 130), 8);  // row 2 highlighted
    savePng("overview-keyboard.png");
  }
  EXPECT_EQ(settingsInt3(books.dir.path + "tv.ini", 1), 2);
  EXPECT_EQ(headerOf("konto1.dat").payee, padded("GIRO"));
  EXPECT_EQ(headerOf("konto1.dat").memo, "250.00");
  EXPECT_EQ(headerOf("konto2.dat").payee, padded("BAR"));
  EXPECT_EQ(headerOf("konto2.dat").memo, "10.00");
  for (const char* kind : Kinds) EXPECT_FALSE(pathExists(kind + std::string("3.dat"))) << kind;
  // Enter opened account 1, and only that one, in the editor.
  EXPECT_EQ(fileBytes("konto1.bak"), fileBytes("konto1.dat"));
  EXPECT_FALSE(pathExists("konto2.bak"));
  EXPECT_EQ(dataCheckLines(books.dir.path), std::vector<std::string>{});
}

// "Konto löschen ?" (Ja | Nein) answered by keys, alike with a mouse and without: J and Enter
// on the highlighted Ja delete the account; N, Escape and Enter after moving to Nein keep it.
TEST(AccountOverview, TheDeleteQuestionByKeys) {
  constexpr int left = 75, right = 77, del = 83;
  struct Case {
    const char* name;
    std::function<void(Script&)> answer;
    bool deleted;
  } cases[] = {
      {"j", [](Script& s) { s.key('j'); }, true},
      {"J", [](Script& s) { s.key('J'); }, true},
      {"n", [](Script& s) { s.key('n'); }, false},
      {"N", [](Script& s) { s.key('N'); }, false},
      {"Escape", [](Script& s) { s.key(27); }, false},
      {"Enter on Ja", [](Script& s) { s.key(13); }, true},
      {"Right, Enter", [](Script& s) { s.extended(right).key(13); }, false},
      {"Tab, Enter", [](Script& s) { s.key(9).key(13); }, false},
      {"Right, Left, Enter", [](Script& s) { s.extended(right).extended(left).key(13); }, true},
  };
  for (bool mouse : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mouse ? ", with a mouse" : ", without"));
      Installed install(2);
      Script s;
      s.step = 300;
      s.extended(del);  // on the first row, highlighted from the start
      c.answer(s);
      s.wait(300);
      HeadlessRun run(s, mouse);
      EXPECT_FALSE(runOverview(run));
      EXPECT_EQ(install.storedCount(), c.deleted ? 1 : 2);
      EXPECT_EQ(headerOf("konto1.dat").payee, c.deleted ? "KONTO 2" : "KONTO 1");
      EXPECT_EQ(pathExists("konto2.dat"), !c.deleted);
      EXPECT_EQ(rowText(1, 7), c.deleted ? "KONTO 2" : "KONTO 1");
    }
  }
}

// The wheel moves the highlight as Up and Down do: from the first row, where it stands from
// the start, a notch up or down a row, never past either end; Enter then opens that row.
TEST(AccountOverview, TheWheelMovesTheHighlight) {
  struct Case {
    const char* name;
    std::vector<int> notches;
    int row;
  } cases[] = {
      {"no notch: the first row", {}, 1},
      {"a notch down: the second row", {-1}, 2},
      {"three down, one up", {-1, -1, -1, 1}, 3},
      {"several notches at once", {-3}, 4},
      {"not past the last row", {-9}, 5},
      {"not past the first row", {-1, 5}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchedInstallation books(
        {{"A", ".00", 0}, {"B", ".00", 0}, {"C", ".00", 0}, {"D", ".00", 0}, {"E", ".00", 0}});
    Script s;
    s.step = 400;
    s.at(3000).click(260, 155);  // "Konten"
    for (int n : c.notches) s.wheel(n).wait(350);
    {
      HeadlessRun run(s);
      runMainMenuUntilScriptEnds();
      for (int j = 1; j <= 5; ++j) EXPECT_EQ(pixelAt(270, rowTop(j) + 2), j == c.row ? 8 : 1) << "row " << j;
    }
    HeadlessRun run(s.key(13).wait(400).key(27));
    runMainMenuUntilScriptEnds();
    for (int n = 1; n <= 5; ++n)
      EXPECT_EQ(pathExists("konto" + std::to_string(n) + ".bak"), n == c.row) << "account " << n;
    EXPECT_EQ(dataCheckLines(books.dir.path), std::vector<std::string>{});
  }
}

// With or without a mouse the highlight stands on the first row when the overview opens, so
// Enter and "Bearbeiten" open that account at once; a click moves the highlight to its row,
// one below the last name leaves it where it is.
TEST(AccountOverview, TheHighlightStandsOnTheFirstRowFromTheStart) {
  struct Case {
    const char* name;
    bool mouseOnly;
    std::function<void(Script&)> input;  // after "1" in the main menu
    int opened;                          // the account whose backup the editor made
  } cases[] = {
      {"Enter opens the first account", false, [](Script& s) { s.key(13); }, 1},
      {"Down, Enter the second", false, [](Script& s) { s.extended(80).key(13); }, 2},
      {"Bearbeiten clicked at once opens the first", true, [](Script& s) { s.click(360, 135); }, 1},
      {"a click on row 3, then Enter", true, [](Script& s) { s.click(150, 110 + 36).key(13); }, 3},
      {"a click below the last name, then Enter", true, [](Script& s) { s.click(150, 300).key(13); }, 1},
  };
  for (const bool mouse : {true, false})
    for (const Case& c : cases) {
      if (c.mouseOnly && !mouse) continue;
      SCOPED_TRACE(std::string(c.name) + (mouse ? ", with a mouse" : ", without a mouse"));
      LaunchedInstallation books({{"ERSTES", ".00", 0}, {"ZWEITES", ".00", 0}, {"DRITTES", ".00", 0}});
      {
        Script s;
        s.step = 400;
        s.at(3000).key('1');
        HeadlessRun run(s, mouse);
        runMainMenuUntilScriptEnds();
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(pixelAt(270, rowTop(j) + 2), j == 1 ? 8 : 1) << "row " << j;
        if (mouse) savePng("overview-opened.png");
      }
      Script s;
      s.step = 400;
      s.at(3000).key('1');
      c.input(s);
      HeadlessRun run(s, mouse);
      runMainMenuUntilScriptEnds();
      const char* const names[] = {"ERSTES ", "ZWEITES", "DRITTES"};
      EXPECT_EQ(textAt(30, 17, 22), std::string("Konto - Name : ") + names[c.opened - 1]);
      EXPECT_NE(boxPrompt(), "Keine Konto gew\x84hlt");
      for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(pathExists("konto" + std::to_string(n) + ".bak"), n == c.opened) << "account " << n;
    }
}

// A new account's name is cut at 20 characters: each key typed past them is refused with
// the short beep, with and without a mouse.
TEST(AccountOverview, KeysPastTheNamesTwentyCharactersBeep) {
  for (bool mouse : {true, false}) {
    SCOPED_TRACE(mouse);
    Installed install;
    Script s = mouse ? press(Script(), New) : Script().extended(82).wait(500);
    s.type("ABCDEFGHIJKLMNOPQRSTUVW").key(13).wait(300).type("5").key(13).wait(300);
    HeadlessRun run(s, mouse);
    EXPECT_FALSE(runOverview(run));
    int beeps = 0;
    for (const ToneLogEntry& tone : run.backend.tones) beeps += tone.hz == 3000;
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(headerOf("konto1.dat").payee, "ABCDEFGHIJKLMNOPQRST");
  }
}
