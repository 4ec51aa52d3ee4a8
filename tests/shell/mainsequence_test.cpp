#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/screen.hpp"
#include "shell/mainsequence.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/fileerror.hpp"
#include "store/oscalls.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

// An installation in a scratch directory, started from there as the launcher would.
struct Installed {
  ScratchDir dir;
  // dir.path ends in a slash; this is the same path without it.
  std::string path() { return dir.path.substr(0, dir.path.size() - 1); }
  explicit Installed(bool marked = true, int accounts = 0) {
    installInto(path());
    // Has to come before the run: without the marker the program counts the accounts and then
    // refuses to go on.
    if (marked) writeSettingsInt3("tv.ini", 4, LauncherMarker);
    InstallPath = dir.path;
    enterDataDirectory();
    for (int i = 0; i < accounts; ++i) createAccount("Konto " + std::to_string(i + 1), ".00", 0);
    leaveDataDirectory();
    // Back to 0 after the accounts are made, so a count found here later can only come from the
    // program's own start.
    writeSettingsInt3("tv.ini", 1, 0);
    markAdjustedToday("tv.ini");
  }
  // Takes the full path, because a run may leave the process in another directory.
  int16_t settingsInt3(int k) { return ::settingsInt3(dir.path + "tv.ini", k); }
};

// "Beenden" in the main menu, then "Ja" in the quit question.
Script& clickJa(Script& script) { return script.click(260, 330).click(320, 220); }

}  // namespace

// Started where there is no tv.ini, tv says so, where, and which program installs and starts.
TEST(MainSequence, WithoutInstallationOnlyTheMessage) {
  ScratchDir dir;
  HeadlessRun run;
  const TalveroRun outcome = runTalveroUntilScriptEnds();
  const std::string message = "Bitte zuerst die Installation durchführen !!!\nIn " +
                              dir.path.substr(0, dir.path.size() - 1) +
                              " ist keine Talvero-Installation (keine tv.ini). Starten Sie Talvero mit \"talvero\" "
                              "(oder \"talvero VERZEICHNIS\"): es legt die Installation an, wenn sie fehlt, und "
                              "startet tv darin.";
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.out, message + "\n");
  EXPECT_FALSE(pathExists("tv.ini"));
  EXPECT_FALSE(run.backend.shown);
  // Standard output is no terminal here, as from the desktop menu: a message window says it too.
  EXPECT_EQ(run.backend.messages, std::vector<std::string>{message});
  EXPECT_EQ(run.backend.title, "");
}

// The window's title names the books tv.ini names, the home directory as "~".
TEST(MainSequence, TheWindowTitleNamesTheBooks) {
  Installed install;
  const char* const home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  const std::string path = install.path();
  const std::string parent = path.substr(0, path.rfind('/'));
  ::setenv("HOME", parent.c_str(), 1);
  HeadlessRun run(Script().at(3000));
  const TalveroRun outcome = runTalveroUntilScriptEnds();
  if (home)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");
  ASSERT_TRUE(outcome.scriptEnded);
  EXPECT_EQ(run.backend.title, "Talvero \xE2\x80\x93 ~" + path.substr(parent.size()));
  EXPECT_TRUE(run.backend.shown);
}

TEST(MainSequence, WithoutTheLauncherRefusesAfterCounting) {
  Installed install(/*marked=*/false, /*accounts=*/2);
  HeadlessRun run;
  const TalveroRun outcome = runTalveroUntilScriptEnds();
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.out, "Bitte starten Sie mit >TALVERO< !!!\n");
  EXPECT_EQ(run.backend.messages, std::vector<std::string>{"Bitte starten Sie mit >TALVERO< !!!"});
  // The constructor left 0 here, so the 2 shows that counting comes before the marker is looked
  // at.
  EXPECT_EQ(install.settingsInt3(1), 2);
  EXPECT_EQ(install.settingsInt3(4), 0);
  EXPECT_FALSE(run.backend.shown);
}

// A refusal's message window may wait long, and a tv killed meanwhile must leave nothing
// held: the books are let go before it shows, after a refusal and after an error line alike.
TEST(MainSequence, TheBooksAreFreeWhileTheMessageShows) {
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "a damaged booking file" : "started without the launcher");
    Installed install(/*marked=*/damaged, /*accounts=*/1);
    if (damaged) writeFileBytes("daten/konto1.dat", {});
    HeadlessRun run;
    const std::string books = install.dir.path + "daten";
    int tried = -1;
    run.backend.whileMessageShows = [&] {
      const int other = ::open(books.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      tried = ::flock(other, LOCK_EX | LOCK_NB);
      ::close(other);
    };
    const TalveroRun outcome = runTalveroUntilScriptEnds();
    EXPECT_EQ(outcome.code, damaged ? 100 : 0) << outcome.err;
    ASSERT_EQ(run.backend.messages.size(), 1u);
    EXPECT_EQ(tried, 0) << "the books were still held while the message showed";
  }
}

TEST(MainSequence, GraphicsErrorEndsWithOne) {
  Installed install;
  HeadlessRun run;
  run.backend.failStart = "No available video device";
  const TalveroRun outcome = runTalveroUntilScriptEnds();
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.out, "Graphics error: No available video device\n");
  EXPECT_NE(outcome.err.find("DISPLAY"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("WAYLAND_DISPLAY"), std::string::npos);
  // One newline in all: the hint naming both variables stays on a single line.
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
  EXPECT_TRUE(run.backend.messages.empty());
  EXPECT_EQ(install.settingsInt3(4), LauncherMarker);
}

TEST(MainSequence, NormalRunCountsFadesInAndResetsTheMarker) {
  Installed install(true, 3);
  Script script;
  script.at(3000);
  HeadlessRun run(clickJa(script));
  const TalveroRun outcome = runTalveroUntilScriptEnds();
  // False means the program came back through "Ja"; had the clicks missed, the input would have
  // run out in the menu instead.
  ASSERT_FALSE(outcome.scriptEnded);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(install.settingsInt3(1), 3);
  EXPECT_EQ(install.settingsInt3(4), 0);

  // The picture comes up black with the window drawn on blue, then fades in 64 steps.
  const std::vector<FrameLogEntry>& frames = run.backend.frames;
  // Frames logged while refresh is off were not visible, so the fade is measured from the first
  // one with refresh on.
  size_t first = 0;
  while (first < frames.size() && !frames[first].refreshOn) ++first;
  // Stops the test here if the log is too short, since the lines below index up to first + 64.
  ASSERT_LT(first + 64, frames.size());
  EXPECT_EQ(frames[first].colours, blackPalette);
  EXPECT_NE(frames[first + 62].colours, normalPalette);  // white needs 63 units
  EXPECT_EQ(frames[first + 64].colours, normalPalette);
  const uint32_t fadeTime = frames[first + 64].at - frames[first].at;
  // 64 steps of 20 make 1280; the upper limit leaves 120 for the rest of the work between frames.
  EXPECT_GE(fadeTime, 1280u);
  EXPECT_LE(fadeTime, 1400u);
  // Shutdown fades to black again.
  EXPECT_EQ(frames.back().colours, blackPalette);
  EXPECT_TRUE(run.backend.tones.empty());
}

TEST(MainSequence, TheFirstWindowIsTheMainMenuOnBlue) {
  Installed install;
  // No event follows the wait, so the run is cut off in the main menu and the screen can still be
  // read afterwards.
  HeadlessRun run(Script().at(5000));
  const TalveroRun outcome = runTalveroUntilScriptEnds();
  ASSERT_TRUE(outcome.scriptEnded);
  EXPECT_EQ(textAt(244, 115, 7), "Talvero");
  EXPECT_EQ(pixelAt(5, 5), 1);
  EXPECT_EQ(currentPalette(), normalPalette);
  saveScreenPng(std::string(TALVERO_TEST_OUTPUT) + "/startup.png", currentPalette().data(), 2);
  // An abnormal end keeps the marker.
  EXPECT_EQ(install.settingsInt3(4), LauncherMarker);
}

TEST(MainSequence, NeinAsksAgainAndClosingTheWindowEndsNormally) {
  Installed install;
  // The click at x 232 is "Nein", left of "Ja" at 320. Closing the window at 6000 must then count
  // as a normal end, which resets the marker.
  HeadlessRun run(Script().at(3000).click(260, 330).click(232, 220).at(6000).closeWindow());
  const TalveroRun outcome = runTalveroUntilScriptEnds();
  ASSERT_FALSE(outcome.scriptEnded);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(install.settingsInt3(4), 0);
}

TEST(MainSequence, LeavingTheQuitQuestionEndsNormally) {
  Installed install;
  // The last argument is the mouse button: button 2, away from both answers, leaves the question
  // and ends the program as "Ja" does.
  HeadlessRun run(Script().at(3000).click(260, 330).click(100, 400, 2));
  const TalveroRun outcome = runTalveroUntilScriptEnds();
  ASSERT_FALSE(outcome.scriptEnded);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(install.settingsInt3(4), 0);
}

TEST(MainSequence, CtrlBreakOnlySoundsTheTone) {
  Installed install(true, 1);
  InstallPath = install.dir.path;
  const std::vector<uint8_t> kontoBefore = fileBytes("daten/konto1.dat");
  Script script;
  // The wait until 9000 outlasts the tone, which starts around 4000 and lasts 2500, before the
  // program is asked to quit.
  script.at(4000).breakKey().at(9000);
  HeadlessRun run(clickJa(script));
  const TalveroRun outcome = runTalveroUntilScriptEnds();
  EXPECT_EQ(outcome.code, 0);
  ASSERT_EQ(run.backend.tones.size(), 2u);
  EXPECT_EQ(run.backend.tones[0].hz, 1000);
  // A frequency of 0 is logged when the tone is switched off, so one tone makes two entries.
  EXPECT_EQ(run.backend.tones[1].hz, 0);
  EXPECT_EQ(run.backend.tones[1].at - run.backend.tones[0].at, 2500u);
  EXPECT_EQ(fileBytes(install.dir.path + "daten/konto1.dat"), kontoBefore);
}

TEST(MainSequence, ASecondProgramTouchesNothing) {
  Installed install;
  const std::vector<uint8_t> before = fileBytes("tv.ini");
  const int other = ::open("daten", O_RDONLY | O_DIRECTORY);
  // A flock belongs to the open file description, so this one blocks the program's own attempt
  // even though both are in the same process. It lasts until the descriptor is closed.
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  HeadlessRun run;
  const TalveroRun outcome = runTalveroUntilScriptEnds();
  ::close(other);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.out, "Talvero läuft bereits.\n");
  EXPECT_EQ(run.backend.messages, std::vector<std::string>{"Talvero läuft bereits."});
  EXPECT_EQ(fileBytes("tv.ini"), before);
}

// One program at a time on a set of books, however each reached them: a tv started here,
// whose tv.ini names the other installation through a link, meets the lock of the other's
// books, whether the running program took it by their real path or through the link.
TEST(MainSequence, ASecondProgramOnTheSameBooksByAnotherPathTouchesNothing) {
  Installed other;
  // The link lies beside the scratch directory, not inside it, so the test removes it itself.
  const std::string link = other.path() + "-verweis";
  ASSERT_EQ(::symlink(other.path().c_str(), link.c_str()), 0);
  // Made second, so that tv.ini below means this installation and not the other one.
  Installed here;
  SettingsFile settings = openSettingsFile("tv.ini");
  SettingsRecord record = readRecord(settings, 3);
  record.text1 = link + "/";
  writeRecord(settings, 3, record);
  closeFile(settings);
  const std::vector<uint8_t> hereBefore = fileBytes("tv.ini");
  const std::vector<uint8_t> otherBefore = fileBytes(other.dir.path + "tv.ini");
  // Both names open the same directory, and the lock sits on that directory rather than on the
  // name used to reach it.
  for (const std::string& held : {other.dir.path + "daten", link + "/daten"}) {
    SCOPED_TRACE(held);
    const int running = ::open(held.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);
    HeadlessRun run;
    const TalveroRun outcome = runTalveroUntilScriptEnds();
    ::close(running);
    // The run may have moved to the other books; the relative tv.ini below and in the next round
    // needs this directory again.
    ASSERT_EQ(::chdir(here.dir.path.c_str()), 0);
    EXPECT_FALSE(outcome.scriptEnded);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.out, "Talvero läuft bereits.\n");
    EXPECT_EQ(fileBytes("tv.ini"), hereBefore);
    EXPECT_EQ(fileBytes(other.dir.path + "tv.ini"), otherBefore);
  }
  ::unlink(link.c_str());
  EXPECT_EQ(dataCheckLines(other.dir.path), std::vector<std::string>{});
}

TEST(MainSequence, MissingDataDirectoryIsRunTimeErrorThree) {
  Installed install;
  // rmdir removes only an empty directory, which is why this installation has no accounts.
  ASSERT_EQ(::rmdir("daten"), 0);
  HeadlessRun run;
  const TalveroRun outcome = runTalveroUntilScriptEnds();
  EXPECT_EQ(outcome.code, 3);
  // rfind with position 0 matches only at the very start, so this compares the beginning of the
  // line and leaves the path open.
  EXPECT_EQ(outcome.err.rfind("Laufzeitfehler 3: Pfad nicht gefunden: ", 0), 0u) << outcome.err;
  // The message window carries the same text as standard error, less the final newline.
  EXPECT_EQ(run.backend.messages, std::vector<std::string>{outcome.err.substr(0, outcome.err.size() - 1)});
  EXPECT_EQ(install.settingsInt3(4), LauncherMarker);
}

// tv works where tv.ini says, even when it was started elsewhere; only the launcher adopts.
TEST(MainSequence, WorksOnTheBooksTheStoredPathNames) {
  Installed other(true, 2);
  const std::string otherPath = other.dir.path;
  Installed here;
  SettingsFile settings = openSettingsFile("tv.ini");
  SettingsRecord record = readRecord(settings, 3);
  record.text1 = otherPath;
  writeRecord(settings, 3, record);
  closeFile(settings);
  HeadlessRun run(Script().at(5000));
  EXPECT_TRUE(runTalveroUntilScriptEnds().scriptEnded);
  EXPECT_EQ(here.settingsInt3(1), 2);  // the other directory's two accounts
  SettingsFile after = openSettingsFile(here.dir.path + "tv.ini");
  // The start must leave the stored path as it is, although tv.ini itself lies elsewhere.
  EXPECT_EQ(readRecord(after, 3).text1, otherPath);
  closeFile(after);
}

// A change of several files that a crash cut short is completed by the next start before
// anything is read: the accounts are counted as the change left them.
TEST(MainSequence, TheStartCompletesAJournalLeftBehind) {
  Installed install(true, 3);
  InstallPath = install.dir.path;
  enterDataDirectory();
  osCalls.rename = [](const char* a, const char* b) {
    static int calls = 0;
    // The counter outlives each call, so exactly the second rename fails and the others reach the
    // real one. The deletion then stops with its journal already on disk.
    if (++calls == 2) {
      errno = EIO;
      return -1;
    }
    return realOsCalls().rename(a, b);
  };
  EXPECT_THROW(deleteAccount(1), FileError);
  // The real calls must be back before the run, which needs rename to complete the change.
  osCalls = realOsCalls();
  discardChanges();
  leaveDataDirectory();
  ASSERT_TRUE(pathExists("daten/talvero.jnl"));
  HeadlessRun run(Script().at(5000));
  EXPECT_TRUE(runTalveroUntilScriptEnds().scriptEnded);
  EXPECT_FALSE(pathExists(install.dir.path + "daten/talvero.jnl"));
  // Deleting account 1 of 3 moves the later ones down a number, so the file that disappears is
  // konto3.dat and the count becomes 2.
  EXPECT_FALSE(pathExists(install.dir.path + "daten/konto3.dat"));
  EXPECT_EQ(install.settingsInt3(1), 2);
}

// A path full of garbage (a damaged tv.ini) reaches the error line escaped, never raw.
TEST(MainSequence, ErrorLinesShowControlCodesEscaped) {
  Installed install;
  SettingsFile settings = openSettingsFile("tv.ini");
  SettingsRecord record = readRecord(settings, 3);
  // Bell, newline, an escape sequence that clears a terminal, and a byte above ASCII: each must
  // appear as \x and two hex digits, while the printable "[2J" stays as it is.
  record.text1 = "/nirgends\a\n\x1b[2J\xff/";
  writeRecord(settings, 3, record);
  closeFile(settings);
  HeadlessRun run;
  const TalveroRun outcome = runTalveroUntilScriptEnds();
  EXPECT_EQ(outcome.code, 3);
  EXPECT_EQ(outcome.err, "Laufzeitfehler 3: Pfad nicht gefunden: /nirgends\\x07\\x0A\\x1B[2J\\xFF/daten "
                         "(Verzeichniswechsel)\n");
}

// Only a missing tv.ini means "not installed"; one that is there but cannot be opened is an
// error, never an invitation to install over the books.
TEST(MainSequence, ASettingsFileThatCannotBeOpenedIsErrorFive) {
  for (const char* kind : {"a loop of links", "a directory"}) {
    SCOPED_TRACE(kind);
    ScratchDir dir;
    if (std::string(kind) == "a directory") {
      ASSERT_EQ(::mkdir("tv.ini", 0755), 0);
    } else {
      // A link to itself: the name exists, but opening it fails because following it never ends.
      ASSERT_EQ(::symlink("tv.ini", "tv.ini"), 0);
    }
    HeadlessRun run;
    const TalveroRun outcome = runTalveroUntilScriptEnds();
    EXPECT_EQ(outcome.code, 5);
    // Empty output shows that the request to install first was not printed.
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.rfind("Laufzeitfehler 5: Zugriff verweigert: tv.ini", 0), 0u) << outcome.err;
  }
}

TEST(MainSequence, ShortSettingsFileIsAReadError) {
  Installed install;
  std::vector<uint8_t> bytes = fileBytes("tv.ini");
  // Records are 518 bytes and numbered from 0, so 2072 bytes keep records 0 to 3 and cut off
  // record 4, the marker, which the start has to read.
  bytes.resize(4 * 518);
  writeFileBytes("tv.ini", bytes);
  HeadlessRun run;
  const TalveroRun outcome = runTalveroUntilScriptEnds();
  EXPECT_EQ(outcome.code, 100);
  EXPECT_NE(outcome.err.find("tv.ini"), std::string::npos);
}
