// Categories by the rules of kategorien.txt, as the programs show them from books on disk: the
// journal books income and expenses by category, so that hledger's balance of Ausgaben sums
// them; the CSV's last column; a transfer between two accounts is Umbuchung; a broken rules
// line refuses every format of the export and is named by the check; without the file
// everything is as before.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "store/recordfile.hpp"
#include "support/books.hpp"
#include "support/hledgertable.hpp"
#include "support/programrun.hpp"
#include "support/tempdir.hpp"

namespace {

const std::string Export = std::string(TALVERO_BIN_DIR) + "/talvero-export";
const std::string Check = std::string(TALVERO_BIN_DIR) + "/talvero-check";

// GIRO pays the supermarkets (one typed long ago in small letters, one found by its memo),
// the rent, and 300 over to SPAR; SPAR earns interest no rule names.
struct CategoryBooks {
  LaunchedInstallation books{{{"GIRO", "1000.00", 1000}, {"SPAR", "500.00", 500}}};
  std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  CategoryBooks() {
    BookingRecord byMemo = bookingOf("20.01.26", "KARTENZAHLUNG", -30.1);
    byMemo.memo = "EDEKA CENTER";
    writeBookingFile("konto1.dat", "GIRO", "1000.00", 1000,
                     {bookingOf("05.01.26", "MIETE JANUAR", -700, 2), bookingOf("10.01.26", "rewe markt", -45.5),
                      byMemo, bookingOf("01.02.26", "REWE", -20), bookingOf("02.02.26", "REWE RUECKGABE", 4.5),
                      bookingOf("10.02.26", "UMBUCHUNG", -300), bookingOf("15.02.26", "GEHALT FIRMA", 2500, 2)},
                     true);
    writeBookingFile("konto2.dat", "SPAR", "500.00", 500,
                     {bookingOf("10.02.26", "UMBUCHUNG", 300), bookingOf("31.03.26", "ZINSEN", 1.25)}, true);
    // MIETE is also in the second rule's texts: the first line wins.
    rules("# Haushalt\n"
          "Wohnen: Miete\n"
          "Lebensmittel: Rewe | EDEKA | ALDI | MIETE\n"
          "Einkommen: Gehalt\n"
          "Budget Lebensmittel: 60,00\n");
  }
  void rules(const std::string& text) const {
    writeFileBytes(books.dir.path + "kategorien.txt", std::vector<uint8_t>(text.begin(), text.end()));
  }
};

// Each account's balance in hledger's reading of the journal.
std::map<std::string, std::string> hledgerBalances(const std::string& journal, const std::string& query) {
  writeFileBytes("export.journal", std::vector<uint8_t>(journal.begin(), journal.end()));
  const Ran ran = runProgram("hledger", {"-f", "-", "balance", "--flat", "--no-total", "-O", "csv", query},
                             "export.journal", {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(ran.code, 0) << ran.err;
  std::map<std::string, std::string> seen;
  for (const auto& [account, columns] : hledgerTable(ran.out)) seen[account] = columns.at("balance");
  return seen;
}

// The CSV's rows, each split at its commas (the texts here hold none).
std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields(1);
    for (const char c : line) {
      if (c == ',') fields.emplace_back();
      else fields.back() += c;
    }
    rows.push_back(fields);
  }
  return rows;
}

}  // namespace

TEST(Categories, HledgersBalanceOfAusgabenIsTheSumOfEachCategory) {
  if (!programOnPath("hledger")) GTEST_SKIP() << "hledger is not installed";
  CategoryBooks books;
  const Ran exported = runProgram(Export, {"--archive", books.root});
  ASSERT_EQ(exported.code, 0) << exported.err;
  // The frequency stays a tag; the transfer is one transaction between the two accounts.
  EXPECT_NE(exported.out.find("; H\xC3\xA4ufigkeit: monatlich\n    Konten:GIRO"), std::string::npos) << exported.out;
  EXPECT_EQ(exported.out.find("Ausgaben:einmalig"), std::string::npos);
  EXPECT_EQ(exported.out.find("Umbuchung"), std::string::npos);
  const std::map<std::string, std::string> expected{{"Ausgaben:Wohnen", "700.00"},
                                                    {"Ausgaben:Lebensmittel", "95.60"}};
  EXPECT_EQ(hledgerBalances(exported.out, "^Ausgaben"), expected);
  const std::map<std::string, std::string> income{{"Einnahmen:Einkommen", "-2500.00"},
                                                  {"Einnahmen:Lebensmittel", "-4.50"},
                                                  {"Einnahmen:Ohne Kategorie", "-1.25"}};
  EXPECT_EQ(hledgerBalances(exported.out, "^Einnahmen"), income);
}

TEST(Categories, TheCsvEndsInTheCategory) {
  CategoryBooks books;
  for (const bool withRules : {true, false}) {
    SCOPED_TRACE(withRules ? "with rules" : "without rules");
    if (!withRules) {
      ASSERT_EQ(::unlink((books.books.dir.path + "kategorien.txt").c_str()), 0);
    }
    const Ran exported = runProgram(Export, {"--format", "csv", books.root});
    ASSERT_EQ(exported.code, 0) << exported.err;
    const std::vector<std::vector<std::string>> rows = csvRows(exported.out);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].back(), withRules ? "Kategorie" : "Datumstext");
    if (!withRules) {
      for (const auto& row : rows) EXPECT_EQ(row.size(), 10u);
      continue;
    }
    const std::vector<std::string> categories{"Wohnen",    "Lebensmittel", "Lebensmittel",
                                              "Lebensmittel", "Lebensmittel", "Umbuchung",
                                              "Einkommen", "Umbuchung",    "Ohne Kategorie"};
    for (size_t k = 0; k < categories.size(); ++k) {
      ASSERT_EQ(rows[k + 1].size(), 11u);
      EXPECT_EQ(rows[k + 1].back(), categories[k]) << rows[k + 1][3];
    }
  }
}

TEST(Categories, ABrokenRulesLineRefusesEveryFormatAndTheCheckNamesIt) {
  CategoryBooks books;
  books.rules("Wohnen: MIETE\nLebensmittel REWE\n");
  for (const char* format : {"journal", "csv", "csv-de", "html"}) {
    SCOPED_TRACE(format);
    const std::string earlier = books.root + "/vorher.txt";
    writeFileBytes(earlier, {'a', 'l', 't'});
    const Ran exported = runProgram(Export, {"--format", format, "-o", earlier, books.root});
    EXPECT_EQ(exported.code, 1);
    EXPECT_EQ(exported.out, "");
    EXPECT_NE(exported.err.find(books.root + "/kategorien.txt, Zeile 2: \xE2\x80\x9ELebensmittel REWE\xE2\x80\x9C ist "
                                             "weder eine Regel"),
              std::string::npos)
        << exported.err;
    EXPECT_EQ(fileBytes(earlier), (std::vector<uint8_t>{'a', 'l', 't'}));
  }
  const Ran checked = runProgram(Check, {books.root});
  EXPECT_EQ(checked.code, 1);
  EXPECT_NE(checked.out.find("kategorien.txt: Zeile 2: \xE2\x80\x9ELebensmittel REWE\xE2\x80\x9C"), std::string::npos)
      << checked.out;
  // The rules are the user's own writing: no export replaces them.
  books.rules("Wohnen: MIETE\n");
  const Ran over = runProgram(Export, {"-o", books.root + "/kategorien.txt", books.root});
  EXPECT_EQ(over.code, 2);
  EXPECT_EQ(fileBytes(books.root + "/kategorien.txt"), (std::vector<uint8_t>{'W', 'o', 'h', 'n', 'e', 'n', ':', ' ',
                                                                             'M', 'I', 'E', 'T', 'E', '\n'}));
  EXPECT_EQ(runProgram(Check, {books.root}).code, 0);
}
