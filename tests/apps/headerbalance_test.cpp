// Books closed by the old DOS program, as it left them: the data check names the lagging
// header balance value as a note and passes them (exit code 0), and the export takes them,
// with the balance the program shows, and without the archive or with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/exportbooks.hpp"
#include "store/recordfile.hpp"
#include "support/books.hpp"
#include "support/programrun.hpp"
#include "support/tempdir.hpp"

TEST(HeaderBalance, TheCheckNotesALaggingValueAndTheExportTakesTheBooks) {
  LaunchedInstallation books({{"GIRO", "100.00", 100}});
  writeClosedByTheOldProgram();
  const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  const std::vector<uint8_t> account = fileBytes("konto1.dat");

  const Ran checked = runProgram(std::string(TALVERO_BIN_DIR) + "/talvero-check", {root});
  EXPECT_EQ(checked.code, 0);
  EXPECT_EQ(checked.out,
            "Hinweis: daten/konto1.dat, Eintrag 0: der Saldo 110,00 im Kopfeintrag weicht von 160,00 ab, dem "
            "Anfangssaldo mit den gebuchten Beträgen, mit dem Talvero rechnet; die nächste Änderung schreibt ihn neu\n"
            "Die Daten in " + root + " sind in Ordnung.\n");
  EXPECT_EQ(checked.err, "");

  for (const bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "with the archive" : "the account alone");
    std::vector<std::string> arguments{root};
    if (archive) arguments.insert(arguments.begin(), "--archive");
    const Ran exported = runProgram(std::string(TALVERO_BIN_DIR) + "/talvero-export", arguments);
    EXPECT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    EXPECT_NE(exported.out.find("LADEN"), std::string::npos) << exported.out;
    EXPECT_EQ(exported.out.find("LOHN") != std::string::npos, archive) << exported.out;

    // The balance it opens with and ends at: the archived +50 taken back out with the archive.
    std::vector<ExportedAccount> accounts;
    std::string problem;
    ExportOptions options;
    options.archive = archive;
    ASSERT_TRUE(readExportBooks(root, options, "2026-12-23", accounts, problem)) << problem;
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_DOUBLE_EQ(accounts[0].opening, archive ? 100 : 150);
    EXPECT_DOUBLE_EQ(accounts[0].endBalance, 160);
    changeDirectory(books.dir.path + "daten");
  }
  EXPECT_EQ(fileBytes("konto1.dat"), account);
}
