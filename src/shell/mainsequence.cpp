#include "shell/mainsequence.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "periodic/adjustment.hpp"
#include "platform/backend.hpp"
#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/printabletext.hpp"
#include "platform/random.hpp"
#include "platform/screen.hpp"
#include "shell/mainmenu.hpp"
#include "shell/windowtitle.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/fileerror.hpp"
#include "store/oscalls.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"

namespace {

// tv's work on its books, from the start-up's lock to the end of the run.
std::optional<BooksSession> books;


void say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Ends the run before the first window: the window was never shown. Started from the
// desktop menu there is no terminal to read the line in, so a message window shows it too.
// It needs no books: they are let go first, for whoever comes next while it waits.
int refuse(const std::string& message) {
  backend().stop();
  books.reset();
  say(message);
  if (!::isatty(STDOUT_FILENO)) backend().showMessage(message);
  return 0;
}

// Started where no tv.ini lies, the user learns where that was and which program installs
// and starts in one go.
std::string noInstallationHere() {
  std::error_code failure;
  const std::string here = std::filesystem::current_path(failure).string();
  return "In " + (failure ? std::string(".") : printableText(here)) +
         " ist keine Talvero-Installation (keine tv.ini). Starten Sie Talvero mit \"talvero\" (oder "
         "\"talvero VERZEICHNIS\"): es legt die Installation an, wenn sie fehlt, und startet tv darin.";
}

// The installation path that record 3 of tv.ini names, with the rule named when the file
// cannot say it (too few records, or an empty path: the data directory would be taken
// relative to wherever the program runs).
std::string recordedInstallPath(const SettingsFile& settings) {
  const long records = recordCount(settings.file);
  if (records < 5)
    throw FileError{100, "Lesen", SettingsFileName,
                    "die Datei enthält " + std::to_string(records) + " statt mindestens 5 Einträgen"};
  const std::string path = readRecord(settings, 3).text1;
  if (path.empty()) throw FileError{100, "Lesen", SettingsFileName, "der Installationspfad in Eintrag 3 ist leer"};
  return path;
}

// The data directory is searched before anything in it is looked for (the journal first),
// so that one the program cannot go into (no permission, a loop of links, a name too long)
// is named itself, not by a file in it. A missing one reads as entering it would.
void checkDataDirectory() {
  const std::string dir = dataDirectoryOf(InstallPath);
  const int fd = osCalls.open((dir + "/.").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd >= 0) {
    osCalls.close(fd);
    return;
  }
  const int error = errno;
  throw FileError{dosErrorNumber(error, FileAccess::Directory), "Verzeichniswechsel", dir, pathProblem(error)};
}

int startUp() {
  startScreen();
  std::string reason;
  if (!backend().start(reason)) {
    say("Graphics error: " + reason);
    std::fputs("Talvero braucht eine grafische Sitzung: DISPLAY (X11) oder WAYLAND_DISPLAY muss eine "
               "erreichbare Anzeige nennen.\n",
               stderr);
    std::fflush(stderr);
    return 1;
  }
  detectMouse();
  seedRandom(backend().randomSeed());
  clearViewPort();
  setScreenRefresh(false);
  wipeScreen(1);
  getPalette(normalPalette);
  setPalette(blackPalette);

  SettingsFile settings;
  if (!tryOpenRecordFile(SettingsFileName, SettingsRecordSize, settings.file))
    return refuse("Bitte zuerst die Installation durchführen !!!\n" + noInstallationHere());
  InstallPath = recordedInstallPath(settings);
  closeFile(settings);
  backend().setTitle(booksTitle(InstallPath, std::getenv("HOME")));
  checkDataDirectory();
  // The books tv.ini names are the ones to guard, however this start reached them; a change
  // of several files that a crash cut short is completed before anything is read.
  books.emplace(InstallPath, BooksAccess::Changing, true);
  if (!books->held) return refuse("Talvero läuft bereits.");
  const bool completed = books->journalCompleted;
  settings = openSettingsFile(SettingsFileName);
  // A change completed from before the installation was moved or copied may bring back the
  // tv.ini of the old place: it goes on naming this one, as the launcher made it.
  if (SettingsRecord place = readRecord(settings, 3); completed && place.text1 != InstallPath) {
    place.text1 = InstallPath;
    writeRecord(settings, 3, place);
  }
  enterDataDirectory();
  const int count = static_cast<int>(countAccounts().size());
  leaveDataDirectory();
  SettingsRecord record = readRecord(settings, 1);
  record.int3 = static_cast<int16_t>(count);
  writeRecord(settings, 1, record);
  if (readRecord(settings, 4).int3 != LauncherMarker) {
    closeFile(settings);
    return refuse("Bitte starten Sie mit >TALVERO< !!!");
  }
  closeFile(settings);
  enterDataDirectory();
  return -1;
}

void shutDown() {
  leaveDataDirectory();
  writeSettingsInt3(SettingsFileName, 4, 0);
  fadePalette(blackPalette);
  clearDevice();
  restoreTextCursor();
  backend().stop();
}

int runMainSequence() {
  installSignalHandlers();
  const int refused = startUp();
  if (refused >= 0) return refused;
  firstWindowFades = true;
  try {
    runAccountAdjustment();
    runMainMenu();
  } catch (const QuitRequested&) {
    // The window was closed or the process was asked to end, at a wait for input: everything
    // confirmed is on disk (the wait committed it; a change set left open by the unwinding
    // dropped its part). The files the screen held open are let go, so that the shutdown's
    // own change is written: with any file still open it would wait for that file's close.
    discardChanges();
  }
  shutDown();
  return 0;
}

}  // namespace

int runTalvero() {
  // However the run ends, the next program may take the books.
  struct SessionEnd {
    ~SessionEnd() { books.reset(); }
  } sessionEnd;
  try {
    return runMainSequence();
  } catch (const FileError& error) {
    backend().stop();
    books.reset();  // nothing more is written; the message window may wait long
    const std::string line = fileErrorMessage(error);
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
    if (!::isatty(STDERR_FILENO)) backend().showMessage(line);
    return error.code;
  }
}
