// Books kept on another disk through symbolic links: an account's files in the data directory
// are links to files elsewhere. Working in the account changes the files the links point at;
// the links stay links.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/records.hpp"
#include "store/recordfile.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

TEST(LinkedBooks, ABookingLandsInTheLinksTargetAndTheLinkStays) {
  LaunchedInstallation books({{"GIRO", "100.00", 100}});
  const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  const std::string elsewhere = root + "/anderswo";
  std::filesystem::create_directory(elsewhere);
  std::filesystem::rename("konto1.dat", elsewhere + "/konto1.dat");
  std::filesystem::create_symlink("../anderswo/konto1.dat", "konto1.dat");
  std::filesystem::rename("vorl1.dat", elsewhere + "/vorl1.dat");
  std::filesystem::create_symlink(elsewhere + "/vorl1.dat", "vorl1.dat");
  markAdjustedToday(root + "/tv.ini");

  // "Konten", GIRO, "Bearbeiten", "Neu": 1.3.26 MIETE, an expense of 500; "Abbruch".
  Script s = openFirstAccount();
  s.click(70, 445).extended(83).type("1.3.26").key(13).type("miete").key(13).key(13).key(13).key(13).type("500").key(13);
  s.key(27);
  {
    HeadlessRun run(s);
    runMainMenuUntilScriptEnds();
    EXPECT_EQ(textAt(421, 369, 23), "Endsaldo:       -400,00");
  }
  EXPECT_TRUE(std::filesystem::is_symlink(root + "/daten/konto1.dat"));
  EXPECT_TRUE(std::filesystem::is_symlink(root + "/daten/vorl1.dat"));
  BookingFile file = openBookingFile(elsewhere + "/konto1.dat");
  const BookingRecord header = readRecord(file, 0);
  ASSERT_EQ(header.number, 1);
  EXPECT_EQ(header.amount, -400);
  EXPECT_EQ(readRecord(file, 1).payee.substr(0, 5), "MIETE");
  closeFile(file);
  EXPECT_FALSE(pathExists(elsewhere + "/konto1.dat~"));
  EXPECT_EQ(dataCheckLines(root), std::vector<std::string>{});
}
