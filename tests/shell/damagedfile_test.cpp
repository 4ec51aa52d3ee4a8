// The program on books with a damaged booking file: choosing the account in the list opens
// the file (a file without even a header, the count of accounts at start-up already), and
// the run ends with read error 100 naming the file and the broken rule. Nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shell/mainsequence.hpp"
#include "store/accountfiles.hpp"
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
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = -1;
    try {
      code = runTalvero();
    } catch (const ScriptEnded&) {
      discardChanges();
    }
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 100);
    EXPECT_EQ(err, c.says);
    EXPECT_EQ(dataFiles(dir.path + "daten"), before);
  }
}
