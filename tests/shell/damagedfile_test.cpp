// The program on books with a damaged booking file: choosing the account in the list opens
// the file (a file without even a header, the count of accounts at start-up already), and
// the run ends with read error 100 naming the file and the broken rule. Nothing is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shell/mainsequence.hpp"
#include "store/accountfiles.hpp"
#include "store/oscalls.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/tempdir.hpp"

namespace {

// The files of the data directory (the run ends in there, hence the absolute path).
std::map<std::string, std::vector<uint8_t>> dataFiles(const std::string& dataDir) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir))
    files[entry.path().filename().string()] = fileBytes(entry.path().string());
  return files;
}

}  // namespace

TEST(DamagedBookingFile, EndsTheRunWithErrorHundredAndTouchesNothing) {
  struct Case {
    const char* what;
    size_t size;  // konto2.dat cut or padded to this many bytes (0: as it is)
    std::vector<std::pair<size_t, uint8_t>> patches;
    std::string says;
    bool emptied = false;  // konto2.dat of 0 bytes: the enumeration at start-up reads its header
  } cases[] = {
      {"a length that is no whole number of records", 100, {},
       "Laufzeitfehler 100: Lesefehler: konto2.dat (Öffnen): die Länge von 100 Bytes ist keine ganze Zahl von "
       "Einträgen zu 81 Bytes\n"},
      {"a header counting bookings that are not there", 0, {{0, 4}},
       "Laufzeitfehler 100: Lesefehler: konto2.dat (Öffnen): der Kopfeintrag nennt 4 Buchungen, die Datei "
       "enthält 0\n"},
      {"an empty file", 0, {},
       "Laufzeitfehler 100: Lesefehler: konto2.dat (Öffnen): die Datei enthält keinen Kopfeintrag\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LaunchedInstallation books({{"GIRO", ".00", 0}, {"KASSE", ".00", 0}});
    const ScratchDir& dir = books.dir;
    leaveDataDirectory();
    markAdjustedToday("tv.ini");
    std::vector<uint8_t> bytes = fileBytes("daten/konto2.dat");
    if (c.size) bytes.resize(c.size, 0x55);
    if (c.emptied) bytes.clear();
    for (const auto& [at, value] : c.patches) bytes.at(at) = value;
    writeFileBytes("daten/konto2.dat", bytes);
    const auto before = dataFiles(dir.path + "daten");

    // "Konten", then account 2 chosen in the list, which reads its header.
    Script script;
    script.step = 400;
    script.at(3000).click(260, 157).click(200, 134).at(12000);
    HeadlessRun run(script);
    const TalveroRun ran = runTalveroUntilScriptEnds();
    EXPECT_EQ(ran.code, 100);
    EXPECT_EQ(ran.err, c.says);
    EXPECT_EQ(dataFiles(dir.path + "daten"), before);
  }
}

namespace {

// The start's own failing: a file call that the test makes fail.
std::string refusedPrefix;
int refuseUnder(const char* path, int flags, mode_t mode) {
  if (std::string(path).rfind(refusedPrefix, 0) == 0) {
    errno = EACCES;
    return -1;
  }
  return realOsCalls().open(path, flags, mode);
}

// The files of the installation and its data directory, whatever stands in the data
// directory's place (a loop of links included).
std::map<std::string, std::vector<uint8_t>> installationFiles(const std::string& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const std::string& dir : {root, root + "/daten"}) {
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(dir, failed)) {
      std::error_code unreadable;
      if (entry.is_regular_file(unreadable)) files[entry.path().string()] = fileBytes(entry.path().string());
    }
  }
  return files;
}

void resize(const std::string& name, size_t size) {
  std::vector<uint8_t> bytes = fileBytes(name);
  bytes.resize(size, 0x55);
  writeFileBytes(name, bytes);
}

void setInstallPath(const std::string& path) {
  SettingsFile settings = openSettingsFile("tv.ini");
  SettingsRecord record = readRecord(settings, 3);
  record.text1 = path;
  writeRecord(settings, 3, record);
  closeFile(settings);
}

}  // namespace

// Every damaged file or unusable path ends tv with one line that names the file or the path
// and what is wrong with it, wherever the program first meets it; nothing is changed.
TEST(DamagedBookingFile, TheErrorLineNamesTheFileOrPathAndTheRule) {
  struct Case {
    const char* what;
    void (*damage)(const std::string& root);  // run in the installation directory
    bool adjusted;                             // today's adjustment done: start-up goes to the menu
    Script script;
    int code;
    std::string says;  // "<root>" stands for the installation directory
  };
  const std::string noHeader = "die Datei enthält keinen Kopfeintrag\n";
  const std::string eighty = "die Länge von 80 Bytes ist keine ganze Zahl von Einträgen zu 81 Bytes\n";
  Script planning = openFirstAccount();
  for (ScriptedEvent& event : planning.events) event.at += 3000;
  planning.t += 3000;
  planning.click(310, 445);  // "Planung"
  Script balance;
  balance.step = 400;
  balance.at(3000).click(260, 192).click(150, 122).click(360, 135);  // "Bilanz", account 1, "Starten"
  const Case cases[] = {
      {"an empty account file, at start-up", [](const std::string&) { resize("daten/konto1.dat", 0); }, true,
       Script().at(12000), 100, "Laufzeitfehler 100: Lesefehler: konto1.dat (Öffnen): " + noHeader},
      {"an account file of 80 bytes, at start-up", [](const std::string&) { resize("daten/konto1.dat", 80); },
       true, Script().at(12000), 100, "Laufzeitfehler 100: Lesefehler: konto1.dat (Öffnen): " + eighty},
      {"an empty plan, in the adjustment", [](const std::string&) { resize("daten/vorl1.dat", 0); }, false,
       Script().at(3000).key(13).at(12000), 100, "Laufzeitfehler 100: Lesefehler: vorl1.dat (Öffnen): " + noHeader},
      {"a plan of 80 bytes, opening the account's plan", [](const std::string&) { resize("daten/vorl1.dat", 80); },
       true, planning, 100, "Laufzeitfehler 100: Lesefehler: vorl1.dat (Öffnen): " + eighty},
      {"an archive of 80 bytes, in the balance screen",
       [](const std::string&) { resize("daten/ablage1.dat", 80); }, true, balance, 100,
       "Laufzeitfehler 100: Lesefehler: ablage1.dat (Öffnen): " + eighty},
      {"an empty installation path in tv.ini", [](const std::string&) { setInstallPath(""); }, true,
       Script().at(12000), 100,
       "Laufzeitfehler 100: Lesefehler: tv.ini (Lesen): der Installationspfad in Eintrag 3 ist leer\n"},
      {"a tv.ini of four records", [](const std::string&) { resize("tv.ini", 4 * 518); }, true, Script().at(12000),
       100, "Laufzeitfehler 100: Lesefehler: tv.ini (Lesen): die Datei enthält 4 statt mindestens 5 Einträgen\n"},
      {"a data directory that is a loop of links",
       [](const std::string&) {
         std::filesystem::remove_all("daten");
         std::filesystem::create_symlink("daten", "daten");
       },
       true, Script().at(12000), 3,
       "Laufzeitfehler 3: Pfad nicht gefunden: <root>/daten (Verzeichniswechsel): eine Schleife symbolischer "
       "Verknüpfungen\n"},
      {"a data directory whose name is too long",
       [](const std::string&) { setInstallPath("/" + std::string(251, 'a')); }, true, Script().at(12000), 3,
       "Laufzeitfehler 3: Pfad nicht gefunden: /" + std::string(251, 'a') +
           "daten (Verzeichniswechsel): der Pfad oder einer seiner Namen ist zu lang\n"},
      {"a data directory that cannot be searched",
       [](const std::string& root) {
         refusedPrefix = root + "/daten/";
         osCalls.open = refuseUnder;
       },
       true, Script().at(12000), 5, "Laufzeitfehler 5: Zugriff verweigert: <root>/daten (Verzeichniswechsel)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LaunchedInstallation books({{"GIRO", ".00", 0}});
    const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
    leaveDataDirectory();
    if (c.adjusted) markAdjustedToday("tv.ini");
    c.damage(root);
    const auto before = installationFiles(root);

    HeadlessRun run(c.script);
    const TalveroRun ran = runTalveroUntilScriptEnds();
    osCalls = realOsCalls();
    std::string says = c.says;
    if (const size_t at = says.find("<root>"); at != std::string::npos) says.replace(at, 6, root);
    EXPECT_EQ(ran.code, c.code);
    EXPECT_EQ(ran.err, says);
    EXPECT_TRUE(installationFiles(root) == before);
    ASSERT_EQ(::chdir(root.c_str()), 0);
  }
}
