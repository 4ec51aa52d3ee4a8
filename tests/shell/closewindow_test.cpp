// Closing the window (or SIGTERM) while a screen waits ends the program the normal way
// from every screen: the launcher marker reset, the window closed, exit code 0, and the files
// as the last confirmed change left them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/mainsequence.hpp"
#include "store/accountfiles.hpp"
#include "store/recordfile.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/faultinjection.hpp"
#include "platform/screen.hpp"
#include "support/headless.hpp"
#include "support/consoleread.hpp"
#include "support/screenread.hpp"

namespace {

using Tree = std::map<std::string, std::vector<uint8_t>>;

struct Ending {
  bool killed = false;  // the script ran out: the program gone there, as if killed
  int code = -1;
  bool windowClosed = false;
  bool fadedOut = false;
};

// Runs tv as the launcher starts it; `look` reads the screen where the script ends.
Ending runTv(const Script& script, std::string (*look)() = nullptr, std::string* seen = nullptr) {
  HeadlessRun run(script);
  const TalveroRun ran = runTalveroUntilScriptEnds();
  Ending ending;
  ending.code = ran.code;
  ending.killed = ran.scriptEnded;
  if (ran.scriptEnded && look) *seen = look();
  EXPECT_EQ(ran.out, "");
  ending.windowClosed = !run.backend.started;
  ending.fadedOut = !run.backend.frames.empty() && run.backend.frames.back().colours == blackPalette;
  return ending;
}

// The data directory's files and the installation's report files; tv.ini apart.
Tree booksOf(const std::string& root) {
  Tree tree = treeSnapshot(root);
  tree.erase("tv.ini");
  return tree;
}

constexpr int del = 83;

// The main menu once it has faded in, each event when the screen before has settled.
Script inTheMainMenu() {
  Script script;
  script.step = 400;
  return script.at(3000);
}

// The account editor of the first account, reached once the main menu has faded in.
Script inTheEditor() {
  Script script = openFirstAccount();
  for (ScriptedEvent& event : script.events) event.at += 3000;
  script.t += 3000;
  return script;
}

}  // namespace

TEST(CloseWindow, EveryScreenEndsNormallyWithTheConfirmedFiles) {
  const struct Case {
    const char* where;
    Script script;
    std::string (*look)();  // what shows that the screen waits
    std::string shown;
    int bookings;  // in konto1.dat afterwards
  } cases[] = {
      {"the booking editor", inTheEditor(), [] { return textAt(30, 17, 19); }, "Konto - Name : GIRO", 1},
      {"the entry form, one booking confirmed and the next half typed",
       inTheEditor()
           .click(70, 445)
           .extended(del).type("1.12.26").key(13).type("miete").key(13).key(13).key(13).key(13).type("400").key(13)
           .key(13)  // "Weiter"
           .extended(del).type("2.12.26").key(13).type("strom"),
       [] { return textAt(136, 330, 5); }, "STROM", 2},
      {"the planning view", inTheEditor().click(310, 445), [] { return textAt(30, 17, 14); }, "Planung : GIRO", 1},
      {"the dialog \"Saldoangleich\"", inTheEditor().click(500, 372).type("80"), [] { return textAt(272, 168, 17); },
       "Neuer Endsaldo : ", 1},
      {"the running balance box", inTheEditor().click(300, 95, 2), [] { return textAt(252, 318, 7); }, "Saldo :", 1},
      // The report writes at full speed: the key that halts it comes 150 ms after the Enter
      // that starts it, while its first lines scroll in.
      {"a bookings report on the screen, halted by a key",
       [] {
         Script s = inTheMainMenu().click(260, 262).click(260, 157).click(150, 122).click(360, 135).click(250, 227)
                        .type("0\r");
         s.t -= 400 - 150;
         return s.key(' ');
       }(),
       [] { return consoleLine(10); }, "Geplante Buchungen :", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    LaunchedInstallation books({{"GIRO", "100.00", 100}});
    writeBookingFile("konto1.dat", "GIRO", "100.00", 100, {bookingOf("1.11.26", "LOHN", 2000)}, true);
    leaveDataDirectory();
    markAdjustedToday("tv.ini");
    const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
    const Tree initial = treeSnapshot(root);

    // Killed where the window is closed below: the files that were confirmed by then.
    Script kill = c.script;
    std::string shown;
    ASSERT_TRUE(runTv(kill.wait(2000), c.look, &shown).killed);
    EXPECT_EQ(shown, c.shown);
    changeDirectory(root);
    const Tree confirmed = booksOf(root);
    restoreTree(root, initial);

    Script close = c.script;
    const Ending ending = runTv(close.wait(2000).closeWindow());
    changeDirectory(root);
    ASSERT_FALSE(ending.killed);
    EXPECT_EQ(ending.code, 0);
    EXPECT_TRUE(ending.windowClosed);
    EXPECT_TRUE(ending.fadedOut);
    EXPECT_EQ(settingsInt3("tv.ini", 4), 0);
    EXPECT_TRUE(booksOf(root) == confirmed);
    EXPECT_EQ(headerOf("daten/konto1.dat").number, c.bookings);
    EXPECT_EQ(dataCheckLines(root), std::vector<std::string>{});
  }
}
