// The installer, the launcher and the data check as programs: their command line, and how
// they treat a directory they cannot check, a damaged tv.ini and a copied or moved
// installation; what the check says of whole and of damaged books. No
// display is given, so a launcher that gets as far as starting tv sees it end with exit 1.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
#include "support/programrun.hpp"
#include "support/tempdir.hpp"

namespace {

// Runs one of the programs in the current directory, without a display.
Ran run(const std::string& program, const std::vector<std::string>& arguments) {
  return runProgram(std::string(TALVERO_BIN_DIR) + "/" + program, arguments);
}

std::string storedPath(const std::string& dir) {
  SettingsFile settings = openSettingsFile(dir + "/tv.ini");
  const std::string path = readRecord(settings, 3).text1;
  closeFile(settings);
  return path;
}

int16_t marker(const std::string& dir) { return settingsInt3(dir + "/tv.ini", 4); }

// Only the entries of the current directory that the test made itself.
std::vector<std::string> entries() {
  std::vector<std::string> names;
  for (const char* name : {"--help", "-h", "-x", "--", "a", "b"}) {
    struct stat info {};
    if (::lstat(name, &info) == 0) names.push_back(name);
  }
  return names;
}

}  // namespace

TEST(Programs, CommandLine) {
  ScratchDir scratch;
  struct Case {
    std::vector<std::string> arguments;
    int code;
    bool usageOnStdout;
    bool usageOnStderr;
  } cases[] = {
      {{"--help"}, 0, true, false}, {{"-h"}, 0, true, false},   {{"a", "-h"}, 0, true, false},
      {{"-x"}, 2, false, true},     {{"a", "b"}, 2, false, true}, {{"--", "-x", "b"}, 2, false, true},
  };
  for (const char* program : {"talvero", "talvero-install", "talvero-check"}) {
    const std::string usage = std::string("Aufruf: ") + program + " [VERZEICHNIS]\n";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + " " + c.arguments[0]);
      const Ran ran = run(program, c.arguments);
      EXPECT_EQ(ran.code, c.code);
      EXPECT_EQ(ran.out, c.usageOnStdout ? usage : "");
      EXPECT_EQ(ran.err, c.usageOnStderr ? usage : "");
      EXPECT_EQ(entries(), std::vector<std::string>{});  // no installation named after an option
    }
  }
  // "--" lets a directory start with "-".
  EXPECT_EQ(run("talvero-install", {"--", "-x"}).code, 0);
  EXPECT_EQ(storedPath("-x"), scratch.path + "-x/");
}

TEST(Programs, PathsThatCannotBeCheckedAreFileErrors) {
  ScratchDir scratch;
  ASSERT_EQ(::symlink("tv.ini", (scratch.path + "tv.ini").c_str()), 0);  // a loop of links
  writeFileBytes("plain", {1});
  struct Case {
    std::string dir;
    int code;
    const char* says;
  } cases[] = {
      {scratch.path.substr(0, scratch.path.size() - 1), 5, "Laufzeitfehler 5: Zugriff verweigert: "},
      {scratch.path + "plain/sub", 3, "Laufzeitfehler 3: Pfad nicht gefunden: "},
  };
  for (const Case& c : cases)
    for (const char* program : {"talvero", "talvero-install", "talvero-check"}) {
      SCOPED_TRACE(std::string(program) + " " + c.dir);
      const Ran ran = run(program, {c.dir});
      EXPECT_EQ(ran.code, c.code);
      EXPECT_EQ(ran.err.rfind(c.says, 0), 0u) << ran.err;
      EXPECT_EQ(ran.err.find("terminate"), std::string::npos);
    }
  // A loop of links is said as what it is, not only by the number, wherever it lies in the path.
  ASSERT_EQ(::symlink((scratch.path + "b").c_str(), (scratch.path + "a").c_str()), 0);
  ASSERT_EQ(::symlink((scratch.path + "a").c_str(), (scratch.path + "b").c_str()), 0);
  for (const std::string& dir : {scratch.path.substr(0, scratch.path.size() - 1), scratch.path + "a/neu"})
    for (const char* program : {"talvero", "talvero-install", "talvero-check"}) {
      SCOPED_TRACE(std::string(program) + " " + dir);
      const Ran ran = run(program, {dir});
      EXPECT_NE(ran.err.find(": eine Schleife symbolischer Verkn\xC3\xBCpfungen\n"), std::string::npos) << ran.err;
    }
  if (::geteuid() != 0) {  // root reads through any mode
    ASSERT_EQ(::mkdir("locked", 0755), 0);
    ASSERT_EQ(::mkdir("locked/t", 0755), 0);
    ::chmod("locked", 0);
    const Ran ran = run("talvero", {scratch.path + "locked/t"});
    ::chmod("locked", 0755);
    EXPECT_EQ(ran.code, 5);
    EXPECT_EQ(ran.err.rfind("Laufzeitfehler 5: Zugriff verweigert: ", 0), 0u) << ran.err;
  }
}

// The installer and the launcher take a path by one rule: no control character, at most 254
// bytes. What the installer would refuse, the launcher refuses the same way, creating nothing.
TEST(Programs, OneRuleForAnInstallationPath) {
  ScratchDir scratch;
  struct Case {
    std::string dir;
    const char* says;
  } cases[] = {
      {scratch.path + "neu\nzeile", "enthält ein Steuerzeichen (etwa einen Zeilenwechsel): "},
      {scratch.path + "tab\tulator", "enthält ein Steuerzeichen"},
      {scratch.path + std::string(255 - scratch.path.size(), 'x'), "ist zu lang (höchstens 254 Bytes)"},
  };
  for (const Case& c : cases)
    for (const char* program : {"talvero-install", "talvero"}) {
      SCOPED_TRACE(std::string(program) + " " + c.says);
      const Ran ran = run(program, {c.dir});
      EXPECT_EQ(ran.code, 2);
      EXPECT_EQ(ran.out, "");
      EXPECT_EQ(ran.err.rfind("Der Pfad des Installationsverzeichnisses ", 0), 0u) << ran.err;
      EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
      EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << "one line, the path escaped";
      EXPECT_TRUE(std::filesystem::is_empty(scratch.path));
    }
  const std::string longest = scratch.path + std::string(254 - scratch.path.size(), 'x');
  EXPECT_EQ(run("talvero-install", {longest}).code, 0) << "254 bytes are taken";
}

TEST(Programs, ADamagedSettingsFileIsRefusedUntouched) {
  ScratchDir scratch;
  const std::string dir = scratch.path + "t";
  ASSERT_EQ(run("talvero-install", {dir}).code, 0);
  std::vector<uint8_t> noise(2590);
  uint32_t state = 99;
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>((state = state * 1103515245 + 12345) >> 16);
  noise[3 * 518 + 6] = 12;
  noise[3 * 518 + 9] = '\a';
  noise[3 * 518 + 10] = '\n';
  writeFileBytes(dir + "/tv.ini", noise);
  for (const char* program : {"talvero", "talvero-install"}) {
    SCOPED_TRACE(program);
    const Ran ran = run(program, {dir});
    EXPECT_EQ(ran.code, 100);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "Die Einstellungsdatei " + dir +
                           "/tv.ini ist beschädigt: Eintrag 3 enthält keinen Installationspfad. Es wurde nichts "
                           "geändert.\n");
    EXPECT_EQ(fileBytes(dir + "/tv.ini"), noise);
  }
}

TEST(Programs, TheLauncherAdoptsACopiedOrMovedInstallation) {
  ScratchDir scratch;
  const std::string old = scratch.path + "alt";
  ASSERT_EQ(run("talvero-install", {old}).code, 0);
  writeFileBytes(old + "/daten/KONTO1.DAT", std::vector<uint8_t>(162, 7));
  const std::vector<uint8_t> oldSettings = fileBytes(old + "/tv.ini");

  // A copy (cp -a), then the original moved away (mv).
  ASSERT_EQ(std::system(("cp -a '" + old + "' '" + scratch.path + "kopie'").c_str()), 0);
  for (const char* name : {"kopie", "neu"}) {
    SCOPED_TRACE(name);
    const std::string dir = scratch.path + name;
    if (std::string(name) == "neu") {
      ASSERT_EQ(::rename(old.c_str(), dir.c_str()), 0);
    }
    const Ran ran = run("talvero", {dir});
    const std::string adopted = "Die Installation in " + dir + " wurde übernommen (tv.ini nannte " + old + "/).\n";
    // tv started in the adopted directory: without a display it ends there with exit 1.
    EXPECT_EQ(ran.out, adopted + "Graphics error: No available video device\n");
    EXPECT_EQ(ran.code, 1);
    EXPECT_NE(ran.err.find("Talvero braucht eine grafische Sitzung"), std::string::npos) << ran.err;
    EXPECT_EQ(storedPath(dir), dir + "/");
    EXPECT_EQ(marker(dir), LauncherMarker);
    EXPECT_EQ(fileBytes(dir + "/daten/konto1.dat"), std::vector<uint8_t>(162, 7));
    // The copy never touched the original's books.
    if (std::string(name) == "kopie") {
      EXPECT_EQ(fileBytes(old + "/tv.ini"), oldSettings);
    }
    // A second start has nothing to adopt.
    EXPECT_EQ(run("talvero", {dir}).out, "Graphics error: No available video device\n");
  }
}

// The installer takes the books' lock as the launcher does: adopting a copy whose books a
// running tv holds (tv.ini of the copy still naming the original) changes nothing until tv ends.
TEST(Programs, TheInstallerAdoptsNothingWhileTheBooksAreInUse) {
  ScratchDir scratch;
  const std::string old = scratch.path + "alt";
  ASSERT_EQ(run("talvero-install", {old}).code, 0);
  const std::string dir = scratch.path + "kopie";
  ASSERT_EQ(std::system(("cp -a '" + old + "' '" + dir + "'").c_str()), 0);
  const std::vector<uint8_t> settings = fileBytes(dir + "/tv.ini");
  ASSERT_TRUE(lockBooks(dir + "/daten", BooksAccess::Changing));
  const Ran refused = run("talvero-install", {dir});
  unlockBooks();
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("Ein anderes Programm arbeitet gerade mit diesen B\xC3\xBC" "chern"), std::string::npos)
      << refused.err;
  EXPECT_EQ(fileBytes(dir + "/tv.ini"), settings);
  const Ran adopted = run("talvero-install", {dir});
  EXPECT_EQ(adopted.code, 0) << adopted.err;
  EXPECT_EQ(storedPath(dir), dir + "/");
}

// A copy of books whose last change a crash cut short: the launcher completes the change in
// the copy before it adopts it, so the copy's tv.ini names the copy and its books are whole.
TEST(Programs, TheLauncherCompletesAChangeCutShortBeforeItAdopts) {
  ScratchDir scratch;
  std::string original;
  std::vector<uint8_t> secondAccount;
  {
    LaunchedInstallation books({{"EINS", "1.00", 1}, {"ZWEI", "2.00", 2}, {"DREI", "3.00", 3}});
    original = books.dir.path.substr(0, books.dir.path.size() - 1);
    secondAccount = fileBytes("konto2.dat");
    // Deleting the first account stops at its third rename, as a crash would: the journal stays.
    failRename(3);
    EXPECT_THROW(deleteAccount(1), FileError);
    stopInjecting();
    discardChanges();
    ASSERT_EQ(::chdir(scratch.path.c_str()), 0);
    const std::string copy = scratch.path + "kopie";
    ASSERT_EQ(std::system(("cp -a '" + original + "' '" + copy + "'").c_str()), 0);
    const std::map<std::string, std::vector<uint8_t>> originalBefore = treeSnapshot(original);

    const Ran ran = run("talvero", {copy});
    EXPECT_EQ(ran.out, "Die Installation in " + copy + " wurde übernommen (tv.ini nannte " + original +
                           "/).\nGraphics error: No available video device\n");
    EXPECT_FALSE(pathExists(copy + "/daten/" + JournalName));
    EXPECT_FALSE(pathExists(copy + "/daten/konto3.dat"));
    EXPECT_EQ(fileBytes(copy + "/daten/konto1.dat"), secondAccount);
    EXPECT_EQ(storedPath(copy), copy + "/");
    EXPECT_EQ(settingsInt3(copy + "/tv.ini", 1), 2);
    EXPECT_EQ(dataCheckLines(copy), std::vector<std::string>{});
    EXPECT_TRUE(treeSnapshot(original) == originalBefore);
  }
}

// A link to an installation is the installation: the launcher adopts nothing through it, and
// while a tv runs on its books it says so before it changes anything.
TEST(Programs, TheLauncherTakesALinkForTheInstallationItNames) {
  ScratchDir scratch;
  const std::string dir = scratch.path + "t";
  const std::string link = scratch.path + "verweis";
  ASSERT_EQ(run("talvero-install", {dir}).code, 0);
  ASSERT_EQ(::symlink(dir.c_str(), link.c_str()), 0);
  const std::vector<uint8_t> before = fileBytes(dir + "/tv.ini");
  const int running = ::open((dir + "/daten").c_str(), O_RDONLY | O_DIRECTORY);  // as tv holds it
  ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);
  for (const std::string& asked : {link, dir}) {
    SCOPED_TRACE(asked);
    const Ran ran = run("talvero", {asked});
    EXPECT_EQ(ran.code, 0);
    EXPECT_EQ(ran.out, "Talvero läuft bereits.\n");
    EXPECT_EQ(fileBytes(dir + "/tv.ini"), before);
  }
  ::close(running);
  const Ran ran = run("talvero", {link});
  EXPECT_EQ(ran.out, "Graphics error: No available video device\n") << "nothing adopted";
  EXPECT_EQ(storedPath(dir), dir + "/");
  EXPECT_EQ(marker(dir), LauncherMarker);
  EXPECT_EQ(dataCheckLines(dir), std::vector<std::string>{});
}

// The check names each broken rule in a line of its own, exit code 1, and changes nothing;
// on whole books it says so, exit code 0.
TEST(Programs, TheCheckReportsAndChangesNothing) {
  ScratchDir scratch;
  const std::string dir = scratch.path + "t";
  ASSERT_EQ(run("talvero-install", {dir}).code, 0);
  std::vector<uint8_t> header(BookingRecordSize, 0);
  header[80] = 1;  // posted; all else 0: no bookings, balance 0, empty texts
  for (const char* name : {"konto1.dat", "vorl1.dat", "ablage1.dat"}) writeFileBytes(dir + "/daten/" + name, header);
  SettingsFile settings = openSettingsFile(dir + "/tv.ini");
  SettingsRecord count = readRecord(settings, 1);
  count.int3 = 1;
  writeRecord(settings, 1, count);
  closeFile(settings);

  Ran ran = run("talvero-check", {dir});
  EXPECT_EQ(ran.code, 0);
  EXPECT_EQ(ran.out, "Die Daten in " + dir + " sind in Ordnung.\n");
  EXPECT_EQ(ran.err, "");
  // What a change cut short left behind is a note: the books are whole.
  writeFileBytes(dir + "/daten/konto1.dat~", {});
  ran = run("talvero-check", {dir});
  EXPECT_EQ(ran.code, 0);
  EXPECT_EQ(ran.out, "Hinweis: daten/konto1.dat~: eine Zwischendatei, die eine abgebrochene Änderung hinterlassen hat; "
                     "Talvero braucht sie nicht, sie kann gelöscht werden\n"
                     "Die Daten in " + dir + " sind in Ordnung.\n");
  std::remove((dir + "/daten/konto1.dat~").c_str());

  std::vector<uint8_t> booking = header;  // dated 1.1.26
  const std::string date = "1.1.26";
  booking[2] = static_cast<uint8_t>(date.size());
  std::copy(date.begin(), date.end(), booking.begin() + 3);
  std::vector<uint8_t> damaged = header;
  damaged[0] = 2;                                  // two bookings counted
  damaged.insert(damaged.end(), booking.begin(), booking.end());
  damaged[BookingRecordSize + 72] = 8;             // the one there has frequency 8 and number 0
  damaged.push_back(0);                            // and a stray byte
  writeFileBytes(dir + "/daten/konto1.dat", damaged);
  // Account 3 above a gap: 30 bookings, each with frequency 9, shown up to 20 lines.
  std::vector<uint8_t> many = header;
  many[0] = 30;
  for (uint8_t k = 1; k <= 30; ++k) {
    many.insert(many.end(), booking.begin(), booking.end());
    many[k * BookingRecordSize] = k;
    many[k * BookingRecordSize + 72] = 9;
  }
  writeFileBytes(dir + "/daten/konto3.dat", many);
  const std::vector<uint8_t> settingsBefore = fileBytes(dir + "/tv.ini");
  ran = run("talvero-check", {dir});
  EXPECT_EQ(ran.code, 1);
  std::string expected =
      "daten/konto1.dat: die Länge von 163 Bytes ist keine ganze Zahl von Einträgen zu 81 Bytes\n"
      "daten/konto1.dat, Eintrag 0: der Kopfeintrag nennt 2 Buchungen, die Datei enthält 1\n"
      "daten/konto1.dat, Eintrag 1: die Nummer 0 weicht von der Stelle 1 ab\n"
      "daten/konto1.dat, Eintrag 1: die Häufigkeit 8 liegt nicht zwischen 0 und 5\n"
      "daten/konto2.dat: fehlt, obwohl es konto3.dat gibt (Konten hinter einer Lücke sieht das Programm nicht)\n";
  for (int k = 1; k <= 20; ++k)
    expected += "daten/konto3.dat, Eintrag " + std::to_string(k) + ": die Häufigkeit 9 liegt nicht zwischen 0 und 5\n";
  expected += "daten/konto3.dat: und 10 weitere Befunde\n"
              "daten/vorl3.dat: fehlt (zu konto3.dat)\n"
              "daten/ablage3.dat: fehlt (zu konto3.dat)\n";
  EXPECT_EQ(ran.out, expected);
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(fileBytes(dir + "/daten/konto1.dat"), damaged);
  EXPECT_EQ(fileBytes(dir + "/tv.ini"), settingsBefore);
}

// A directory that holds no installation is said in a sentence, exit code 2, and nothing
// is made there; a copy from the DOS PC is named as what it is.
TEST(Programs, TheCheckSaysWhereThereIsNoInstallation) {
  ScratchDir scratch;
  ASSERT_EQ(::mkdir("leer", 0755), 0);
  ASSERT_EQ(::mkdir("dos", 0755), 0);
  writeFileBytes("dos/TV.INI", {});
  struct Case {
    std::string dir;
    std::string says;
  } cases[] = {
      {scratch.path + "leer", "In " + scratch.path + "leer ist keine Talvero-Installation (keine tv.ini).\n"},
      {scratch.path + "fehlt", "In " + scratch.path + "fehlt ist keine Talvero-Installation (keine tv.ini).\n"},
      {scratch.path + "dos", "In " + scratch.path + "dos ist keine Talvero-Installation (keine tv.ini, aber TV.INI: "
                             "eine Kopie vom alten PC, die talvero-install " + scratch.path + "dos übernimmt).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const Ran ran = run("talvero-check", {c.dir});
    EXPECT_EQ(ran.code, 2);
    EXPECT_EQ(ran.err, c.says);
    EXPECT_EQ(ran.out, "");
  }
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path))
    made.push_back(entry.path().lexically_relative(scratch.path).string());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"dos", "dos/TV.INI", "leer"}));
}

// A FIFO (or any file that is not a regular one) under the name of a data file hung the
// check, the export and tv in its open, deaf to SIGTERM. Each ends at once with error 5,
// naming the file, and changes nothing.
TEST(Programs, AFifoUnderADataFileNameIsErrorFive) {
  LaunchedInstallation books({{"GIRO", "100.00", 100}});
  const std::string root = books.dir.path;
  const std::string dir = root.substr(0, root.size() - 1);
  for (const std::string name : {"daten/konto1.dat", "daten/vorl1.dat", "tv.ini"}) {
    SCOPED_TRACE(name);
    const std::string path = root + name;
    const std::vector<uint8_t> kept = fileBytes(path);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    const std::string says = "Laufzeitfehler 5: Zugriff verweigert: ";
    const std::string why = ": keine gewöhnliche Datei";
    const std::string file = name.substr(name.rfind('/') + 1);
    const Ran checked = runProgramWithin(60, std::string(TALVERO_BIN_DIR) + "/talvero-check", {dir});
    EXPECT_EQ(checked.code, 5);
    EXPECT_EQ(checked.err.rfind(says, 0), 0u) << checked.err;
    EXPECT_NE(checked.err.find(file + " (Öffnen)" + why), std::string::npos) << checked.err;
    const Ran exported = runProgramWithin(60, std::string(TALVERO_BIN_DIR) + "/talvero-export", {dir});
    EXPECT_EQ(exported.code, 1);
    EXPECT_EQ(exported.err.rfind(says, 0), 0u) << exported.err;
    EXPECT_NE(exported.err.find(file + " (Öffnen)" + why), std::string::npos) << exported.err;
    if (name != "daten/vorl1.dat") {  // tv reads the plan only where a booking is due
      ASSERT_EQ(::chdir(root.c_str()), 0);
      const std::string errors = dir + "-tv.err";
      const int code = runInChildWithin(60, [&errors] {
        if (!std::freopen(errors.c_str(), "w", stderr)) return 126;
        HeadlessRun run(Script().at(5000));
        try {
          return runTalvero();
        } catch (const ScriptEnded&) {
          return 99;  // it got past the file: the main menu waited for keys
        }
      });
      EXPECT_EQ(code, 5);
      const std::string line = fileText(errors);
      EXPECT_EQ(line, says + file + " (Öffnen)" + why + "\n");
      ::unlink(errors.c_str());
    }
    ASSERT_EQ(::unlink(path.c_str()), 0);
    writeFileBytes(path, kept);
  }
  EXPECT_EQ(dataCheckLines(root), std::vector<std::string>{});
}

// The check and the export on books that a short file, an empty installation path or an
// unusable data directory spoil: each says which file or path and what is wrong with it.
TEST(Programs, TheCheckAndTheExportNameTheFileOrPathAndTheRule) {
  struct Case {
    const char* what;
    void (*damage)(const std::string& dir);
    int checkCode;
    int exportCode;  // 0: the export reads the books, whatever tv.ini names as their place
    std::string says;  // the check's lines (on standard output when it could read the books)
    bool error;        // an error line on standard error instead
  };
  const Case cases[] = {
      {"an empty account file", [](const std::string& dir) { writeFileBytes(dir + "/daten/konto1.dat", {}); }, 1, 1,
       "daten/konto1.dat: die Datei enthält keinen Kopfeintrag\n", false},
      {"an account file of 80 bytes",
       [](const std::string& dir) { writeFileBytes(dir + "/daten/konto1.dat", std::vector<uint8_t>(80, 0)); }, 1, 1,
       "daten/konto1.dat: die Länge von 80 Bytes ist keine ganze Zahl von Einträgen zu 81 Bytes\n"
       "daten/konto1.dat: die Datei enthält keinen Kopfeintrag\n",
       false},
      {"an empty installation path",
       [](const std::string& dir) {
         SettingsFile settings = openSettingsFile(dir + "/tv.ini");
         SettingsRecord record = readRecord(settings, 3);
         record.text1.clear();
         writeRecord(settings, 3, record);
         closeFile(settings);
       },
       1, 0, "tv.ini, Eintrag 3: nennt kein Installationsverzeichnis (der Pfad ist leer) statt <dir>/\n", false},
      {"a data directory that is a loop of links",
       [](const std::string& dir) {
         std::filesystem::remove_all(dir + "/daten");
         std::filesystem::create_symlink("daten", dir + "/daten");
       },
       3, 1, "Laufzeitfehler 3: Pfad nicht gefunden: <dir>/daten (Sperren): eine Schleife symbolischer Verknüpfungen\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch;
    const std::string dir = scratch.path + "t";
    ASSERT_EQ(run("talvero-install", {dir}).code, 0);
    // One whole account without bookings, then the damage.
    std::vector<uint8_t> header(BookingRecordSize, 0);
    header[80] = 1;
    for (const char* name : {"konto1.dat", "vorl1.dat", "ablage1.dat"}) writeFileBytes(dir + "/daten/" + name, header);
    writeSettingsInt3(dir + "/tv.ini", 1, 1);
    c.damage(dir);
    std::string says = c.says;
    if (const size_t at = says.find("<dir>"); at != std::string::npos) says.replace(at, 5, dir);
    const Ran checked = run("talvero-check", {dir});
    EXPECT_EQ(checked.code, c.checkCode);
    EXPECT_EQ(c.error ? checked.err : checked.out, says);
    const Ran exported = run("talvero-export", {dir});
    EXPECT_EQ(exported.code, c.exportCode);
    if (c.exportCode == 0) {
      EXPECT_EQ(exported.err, "");
      continue;
    }
    EXPECT_EQ(exported.out, "");
    EXPECT_EQ(exported.err, c.error ? says : "Die Daten sind nicht in Ordnung, es wird nichts ausgegeben:\n" + says);
  }
}
