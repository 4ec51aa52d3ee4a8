// What lies in the books' directories that the program did not put there: a journal naming
// paths, foreign files or lines of another form; a journal carried along by a moved or
// copied installation; a link in a temporary file's place; a directory where a file must be
// replaced. The program changes nothing outside the books, and inside them only what its
// user asks for; what it refuses, it says, naming the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shell/mainsequence.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/fileerror.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/faultinjection.hpp"
#include "support/headless.hpp"
#include "support/tempdir.hpp"

namespace {

namespace fs = std::filesystem;

// Every entry below `dir` as it is: a file's bytes, a link's target, a directory's name.
std::map<std::string, std::string> everything(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    if (entry.is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "<dir>";
    } else {
      const std::vector<uint8_t> bytes = fileBytes(entry.path().string());
      entries[name] = std::string(bytes.begin(), bytes.end());
    }
  }
  return entries;
}

void writeText(const std::string& path, const std::string& text) {
  writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// tv started in `root` (the start-up, then the main menu) until the script runs out.
TalveroRun startIn(const std::string& root, const Script& script) {
  EXPECT_EQ(::chdir(root.c_str()), 0);
  HeadlessRun run(script);
  const TalveroRun outcome = runTalveroUntilScriptEnds();
  EXPECT_EQ(::chdir(root.c_str()), 0);
  return outcome;
}

// From the start: past the fade-in, "Konten", the first account, "Bearbeiten" (which backs the
// account up), and a while in the editor.
Script openFirstAccountAfterStart() {
  Script s;
  s.step = 400;
  s.at(3000).click(260, 157).click(200, 122).click(360, 135).at(12000);
  return s;
}

std::string rootOf(const LaunchedInstallation& books) { return books.dir.path.substr(0, books.dir.path.size() - 1); }

}  // namespace

// A journal naming anything but the books' own files by their plain names ends the start with
// error 100, naming the journal and its line; not a byte changes, the foreign files least.
TEST(PlantedFiles, AJournalNamingAnythingButTheBooksIsRefusedAndChangesNothing) {
  struct Case {
    const char* what;
    bool inDataDirectory;
    std::string lines;  // {root} stands for the installation directory
    std::string reason;
  } cases[] = {
      {"an absolute path", true, "R\t{root}/fremd/.bashrc~\t{root}/fremd/.bashrc\n",
       "Zeile 1 nennt \"{root}/fremd/.bashrc\", keine Datei der B\xC3\xBC" "cher"},
      {"a way out with ..", true, "R\tkonto1.dat~\tkonto1.dat\nR\t../fremd/.bashrc~\t../fremd/.bashrc\n",
       "Zeile 2 nennt \"../fremd/.bashrc\", keine Datei der B\xC3\xBC" "cher"},
      {"a foreign name", false, "R\t.bashrc~\t.bashrc\n", "Zeile 1 nennt \".bashrc\", keine Datei der B\xC3\xBC" "cher"},
      {"an erasure of a foreign file", true, "U\t{root}/fremd/.bashrc\n",
       "Zeile 1 nennt \"{root}/fremd/.bashrc\", keine Datei der B\xC3\xBC" "cher"},
      {"an erasure of a foreign name", false, "U\t.bashrc\n",
       "Zeile 1 nennt \".bashrc\", keine Datei der B\xC3\xBC" "cher"},
      {"a temporary file of another", true, "R\tkonto2.dat~\tkonto1.dat\n",
       "Zeile 1 nennt \"konto2.dat~\" statt \"konto1.dat~\" als Zwischendatei"},
      {"a malformed line", true, "R\tkonto1.dat~\tkonto1.dat\nkaputt\n",
       "Zeile 2 ist weder ein Umbenennen (R) noch ein L\xC3\xB6schen (U)"},
      {"a last line without its end", true, "U\tkonto1.dat", "Zeile 1 endet ohne Zeilenende"},
  };
  const auto withRoot = [](std::string text, const std::string& root) {
    for (size_t at; (at = text.find("{root}")) != std::string::npos;) text.replace(at, 6, root);
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LaunchedInstallation books({{"GIRO", "100.00", 100}, {"KASSE", ".00", 0}});
    const std::string root = rootOf(books);
    markAdjustedToday(root + "/tv.ini");
    // The foreign files, each with a temporary file beside it that a rename would move over it.
    fs::create_directory(root + "/fremd");
    for (const std::string& dir : {root + "/fremd", root, root + "/daten"}) {
      writeText(dir + "/.bashrc", "alias ls='ls -l'\n");
      writeText(dir + "/.bashrc~", "rm -rf ~\n");
    }
    writeText(root + "/daten/konto1.dat~", "neu");
    const std::string journal = root + (c.inDataDirectory ? "/daten/" : "/") + JournalName;
    writeText(journal, withRoot(c.lines, root));
    const auto before = everything(root);

    const TalveroRun outcome = startIn(root, Script().at(5000));
    EXPECT_EQ(outcome.code, 100);
    EXPECT_EQ(outcome.err, "Laufzeitfehler 100: Lesefehler: " + journal + " (Lesen): " + withRoot(c.reason, root) +
                               "; Talvero schlie\xC3\x9Ft dieses Journal nicht ab und hat nichts ge\xC3\xA4ndert\n");
    EXPECT_EQ(everything(root), before);
    const std::string finding = (c.inDataDirectory ? "daten/" : "") + std::string(JournalName) +
                                ": das Journal einer unterbrochenen \xC3\x84nderung ist besch\xC3\xA4" "digt: " +
                                withRoot(c.reason, root) +
                                "; Talvero schlie\xC3\x9Ft es nicht ab und startet nicht, solange es da ist";
    const std::vector<std::string> lines = dataCheckLines(root);
    EXPECT_NE(std::find(lines.begin(), lines.end(), finding), lines.end()) << testing::PrintToString(lines);
  }
}

// A crash in the middle of deleting account 1 of 3 leaves a journal; the installation is then
// moved, or copied and the copy started. The start completes the change in the new place; the
// original keeps every byte, its journal included.
TEST(PlantedFiles, AJournalInAMovedOrCopiedInstallationCompletesThere) {
  for (const bool copied : {false, true}) {
    SCOPED_TRACE(copied ? "copied" : "moved");
    ScratchDir place;
    const std::string original = place.path + "alt";
    const std::string moved = place.path + "neu";
    installInto(original);
    writeSettingsInt3(original + "/tv.ini", 4, LauncherMarker);  // the crash came in a run
    InstallPath = original + "/";
    enterDataDirectory();
    for (const char* name : {"EINS", "ZWEI", "DREI"}) createAccount(name, ".00", 0);
    const std::vector<uint8_t> secondAccount = fileBytes("konto2.dat");
    failRename(3);
    EXPECT_THROW(deleteAccount(1), FileError);
    stopInjecting();
    discardChanges();
    ASSERT_TRUE(pathExists(original + "/daten/" + JournalName));
    EXPECT_EQ(::chdir(place.path.c_str()), 0);
    if (copied)
      fs::copy(original, moved, fs::copy_options::recursive);
    else
      fs::rename(original, moved);
    const auto originalBefore = copied ? everything(original) : std::map<std::string, std::string>{};
    // As the launcher adopts the installation: record 3 names its new place (written here
    // byte by byte, so that the temporary files the journal names stay as the crash left them).
    std::vector<uint8_t> settings = fileBytes(moved + "/tv.ini");
    SettingsBytes bytes{};
    std::copy_n(settings.begin() + 3 * 518, 518, bytes.begin());
    SettingsRecord record = decodeSettingsRecord(bytes);
    record.text1 = moved + "/";
    bytes = encodeSettingsRecord(record);
    std::copy(bytes.begin(), bytes.end(), settings.begin() + 3 * 518);
    writeFileBytes(moved + "/tv.ini", settings);

    const TalveroRun outcome = startIn(moved, Script().at(8000));
    EXPECT_TRUE(outcome.scriptEnded) << outcome.err;
    EXPECT_FALSE(pathExists(moved + "/daten/" + JournalName));
    EXPECT_FALSE(pathExists(moved + "/daten/konto3.dat"));
    EXPECT_EQ(fileBytes(moved + "/daten/konto1.dat"), secondAccount);
    if (copied) {
      EXPECT_EQ(everything(original), originalBefore);
    }
    EXPECT_EQ(dataCheckLines(moved), std::vector<std::string>{});
  }
}

// A link put in the place of konto1.dat's temporary file, pointing at a foreign file: a booking
// from the main menu lands in the books, and the foreign file keeps every byte.
TEST(PlantedFiles, ALinkInATemporaryFilesPlaceIsNeverFollowed) {
  LaunchedInstallation books({{"GIRO", "100.00", 100}});
  const std::string root = rootOf(books);
  markAdjustedToday(root + "/tv.ini");
  writeText(root + "/geheim", "nur f\xC3\xBCr mich\n");
  fs::create_symlink(root + "/geheim", root + "/daten/konto1.dat~");

  // "Konten", GIRO, "Bearbeiten", "Neu": 1.3.26 MIETE, an expense of 500; "Abbruch".
  Script s = openFirstAccount();
  s.click(70, 445).extended(83).type("1.3.26").key(13).type("miete").key(13).key(13).key(13).key(13).type("500").key(13);
  s.key(27);
  {
    HeadlessRun run(s);
    runMainMenuUntilScriptEnds();
  }
  EXPECT_EQ(fileText(root + "/geheim"), "nur f\xC3\xBCr mich\n");
  EXPECT_FALSE(fs::is_symlink(root + "/daten/konto1.dat~"));
  EXPECT_FALSE(pathExists(root + "/daten/konto1.dat~"));
  const BookingRecord header = headerOf(root + "/daten/konto1.dat");
  EXPECT_EQ(header.number, 1);
  EXPECT_EQ(header.amount, -400);
  EXPECT_EQ(dataCheckLines(root), std::vector<std::string>{});
}

// konto1.bak a directory: opening the account, which backs it up, ends with error 5 naming the
// directory and what to do, and leaves nothing behind; once the directory is gone the same
// steps work.
TEST(PlantedFiles, ADirectoryInABackupsPlaceStopsTheChangeBeforeItBegins) {
  LaunchedInstallation books({{"GIRO", "100.00", 100}});
  const std::string root = rootOf(books);
  markAdjustedToday(root + "/tv.ini");
  fs::create_directory(root + "/daten/konto1.bak");
  const auto before = everything(root);

  const TalveroRun refused = startIn(root, openFirstAccountAfterStart());
  EXPECT_EQ(refused.code, 5);
  EXPECT_EQ(refused.err, "Laufzeitfehler 5: Zugriff verweigert: " + root +
                             "/daten/konto1.bak (Schreiben): dort steht ein Verzeichnis statt einer Datei; es wurde "
                             "nichts ge\xC3\xA4ndert. Bitte entfernen Sie es oder benennen Sie es um.\n");
  EXPECT_EQ(everything(root), before) << "no journal, no temporary file";

  fs::remove(root + "/daten/konto1.bak");
  const TalveroRun works = startIn(root, openFirstAccountAfterStart());
  EXPECT_TRUE(works.scriptEnded) << works.err;
  EXPECT_EQ(fileBytes(root + "/daten/konto1.bak"), fileBytes(root + "/daten/konto1.dat"));
  EXPECT_EQ(dataCheckLines(root), std::vector<std::string>{});
}

// A journal left behind whose file has a directory in its place by the next start: the start
// says which file stands in the way and what to do, changes nothing, and completes the change
// once the directory is gone.
TEST(PlantedFiles, AJournalThatADirectoryStopsSaysWhatStandsInTheWay) {
  LaunchedInstallation books({{"GIRO", "100.00", 100}});
  const std::string root = rootOf(books);
  markAdjustedToday(root + "/tv.ini");
  const std::vector<uint8_t> account = fileBytes(root + "/daten/konto1.dat");
  writeFileBytes(root + "/daten/konto1.bak~", account);
  writeText(root + "/daten/" + JournalName, "R\tkonto1.bak~\tkonto1.bak\n");
  fs::create_directory(root + "/daten/konto1.bak");
  const auto before = everything(root);

  const TalveroRun refused = startIn(root, Script().at(5000));
  EXPECT_EQ(refused.code, 5);
  EXPECT_EQ(refused.err, "Laufzeitfehler 5: Zugriff verweigert: " + root +
                             "/daten/konto1.bak (Abschlie\xC3\x9F" "en): dort steht ein Verzeichnis statt einer "
                             "Datei, so kann Talvero die unterbrochene \xC3\x84nderung aus " + root + "/daten/" +
                             JournalName +
                             " nicht abschlie\xC3\x9F" "en; es wurde nichts ge\xC3\xA4ndert. Bitte entfernen Sie es "
                             "oder benennen Sie es um und starten Sie Talvero erneut.\n");
  EXPECT_EQ(everything(root), before);

  fs::remove(root + "/daten/konto1.bak");
  const TalveroRun works = startIn(root, Script().at(5000));
  EXPECT_TRUE(works.scriptEnded) << works.err;
  EXPECT_FALSE(pathExists(root + "/daten/" + JournalName));
  EXPECT_FALSE(pathExists(root + "/daten/konto1.bak~"));
  EXPECT_EQ(fileBytes(root + "/daten/konto1.bak"), account);
  EXPECT_EQ(dataCheckLines(root), std::vector<std::string>{});
}
