// talvero-export as a program: the journal read by hledger and ledger gives every account's
// "Endsaldo:" as its cleared balance, with and without the archive; the CSV read back by
// Python's csv module equals the records on disk; umlauts, ¼ and ½ as UTF-8; texts that look
// like journal syntax or a formula are read back as texts, and every account as its own;
// damaged books, a wrong command line and an output file among the books give nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "exchange/csvexport.hpp"
#include "reports/reportoutput.hpp"
#include "shell/mainsequence.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/programrun.hpp"
#include "support/tempdir.hpp"

namespace {

const std::string Export = std::string(TALVERO_BIN_DIR) + "/talvero-export";
const std::string Check = std::string(TALVERO_BIN_DIR) + "/talvero-check";

// Three accounts: every frequency, bookings not yet posted, a transfer of 300 from GIRO to
// SPAR, umlauts and a memo that CSV must quote; BAR has been closed: its archive holds two
// posted bookings folded into the opening text (10.00 - 20 + 15 = 5.00) and one unposted.
struct ExportBooks {
  LaunchedInstallation books{{{"GIRO", "1000.00", 1000}, {"SPAR", "500.00", 500}, {"BAR", "5.00", 5}}};
  std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  ExportBooks() {
    writeBookingFile("konto1.dat", "GIRO", "1000.00", 1000,
                     {bookingOf("05.01.25", "MIETE", -450.5, 2), bookingOf("15.01.25", "M\x9aLLER & S\x99HNE", 2000),
                      bookingOf("01.03.25", "VERSICHERUNG", -120, 3), bookingOf("01.07.25", "ZINS", 12.34, 4),
                      bookingOf("01.12.25", "BEITRAG", -99.99, 5), bookingOf("10.02.26", "UMBUCHUNG", -300),
                      bookingOf("05.01.27", "MIETE", -450.5, 2, 0)},
                     true);
    BookingRecord quoted = bookingOf("31.12.25", "ZINSEN", 5.55);
    quoted.memo = "SAGT \"HALLO\", DU";
    writeBookingFile("konto2.dat", "SPAR", "500.00", 500,
                     {quoted, bookingOf("10.02.26", "UMBUCHUNG", 300), bookingOf("01.02.27", "ZINS", 3, 1, 0)}, true);
    writeBookingFile("konto3.dat", "BAR", "5.00", 5, {bookingOf("01.01.26", "KAFFEE", -3.2)}, true);
    writeBookingFile("ablage3.dat", "", "", 0,
                     {bookingOf("01.06.20", "ALT", -20), bookingOf("01.07.20", "ALT", 15),
                      bookingOf("01.08.20", "OFFEN", -7, 1, 0)},
                     false);
  }
};

// "Endsaldo:" by the program's own rule, from the account file.
double endBalance(int n) {
  BookingFile file = openBookingFile("konto" + std::to_string(n) + ".dat");
  const double balance = closingBalance(file);
  closeFile(file);
  return balance;
}

std::string saved(const std::string& name, const std::string& text) {
  writeFileBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
  return name;
}

// "Konten:NAME" -> cleared balance, as a tool reports it reading the journal from its input.
std::map<std::string, std::string> balances(const std::string& tool, const std::string& journal) {
  const std::string file = saved("export.journal", journal);
  const std::vector<std::pair<std::string, std::string>> utf8{{"LC_ALL", "C.UTF-8"}};
  std::map<std::string, std::string> seen;
  if (tool == "hledger") {
    const Ran ran = runProgram("hledger", {"-f", "-", "balance", "--cleared", "--flat", "--no-total", "-O", "csv", "^Konten"},
                               file, utf8);
    EXPECT_EQ(ran.code, 0) << ran.err;
    std::istringstream lines(ran.out);
    for (std::string line; std::getline(lines, line);) {
      // "Konten:GIRO","2041.85", a quote in a name doubled.
      std::vector<std::string> fields(1);
      bool quoted = false;
      for (size_t k = 0; k < line.size(); ++k) {
        if (line[k] == '"' && quoted && k + 1 < line.size() && line[k + 1] == '"') fields.back() += line[++k];
        else if (line[k] == '"') quoted = !quoted;
        else if (line[k] == ',' && !quoted) fields.emplace_back();
        else fields.back() += line[k];
      }
      if (fields.size() == 2 && fields[0] != "account") seen[fields[0]] = fields[1];
    }
  } else {
    const Ran ran = runProgram("ledger", {"-f", "-", "--flat", "--no-total", "bal", "--cleared", "^Konten"}, file, utf8);
    EXPECT_EQ(ran.code, 0) << ran.err;
    std::istringstream lines(ran.out);
    // "   2041.85  Konten:GIRO": the amount, two blanks, the account (which may hold blanks).
    for (std::string line; std::getline(lines, line);) {
      const size_t start = line.find_first_not_of(' ');
      const size_t gap = line.find("  ", start);
      if (start == std::string::npos || gap == std::string::npos) continue;
      seen[line.substr(line.find_first_not_of(' ', gap))] = line.substr(start, gap - start);
    }
  }
  return seen;
}

// hledger and ledger, those of them that are installed; a missing one is said.
std::vector<std::string> journalTools() {
  std::vector<std::string> tools;
  for (const char* tool : {"hledger", "ledger"}) {
    if (programOnPath(tool))
      tools.push_back(tool);
    else
      std::printf("%s is not installed: its round trip is skipped\n", tool);
  }
  return tools;
}

std::string cents(double amount) { return plainAmountText(amount, 0); }

// A balance as a tool writes it ("1.8", "2041.85") in cents, as the program writes it.
std::string cents(const std::string& shown) { return cents(std::stod(shown)); }

}  // namespace

TEST(Export, TheJournalsClearedBalancesAreTheEndBalances) {
  const std::vector<std::string> tools = journalTools();
  for (const std::string& tool : tools) {
    for (const bool archive : {false, true}) {
      SCOPED_TRACE(std::string(tool) + (archive ? " with the archive" : ""));
      ExportBooks books;
      std::vector<std::string> arguments{books.root};
      if (archive) arguments.insert(arguments.begin(), "--archive");
      const Ran exported = runProgram(Export, arguments);
      ASSERT_EQ(exported.code, 0) << exported.err;
      const std::map<std::string, std::string> seen = balances(tool, exported.out);
      EXPECT_EQ(seen.size(), 3u);
      EXPECT_EQ(cents(seen.at("Konten:GIRO")), cents(endBalance(1)));
      EXPECT_EQ(cents(seen.at("Konten:SPAR")), cents(endBalance(2)));
      EXPECT_EQ(cents(seen.at("Konten:BAR")), cents(endBalance(3)));
      EXPECT_EQ(cents(endBalance(1)), "2041.85") << "the fixture's own figure";
    }
  }
  if (tools.empty()) GTEST_SKIP() << "neither hledger nor ledger is installed";
}

TEST(Export, OddTextsAndTwinNamesStillReadAsTheirOwnAccounts) {
  // Names with what ends an account name, makes a sub-account or starts a comment; two
  // accounts of one name; a payee that looks like a transaction code; texts with colons.
  LaunchedInstallation books{{{"A", "1.00", 1}, {"B", "2.00", 2}, {"C", "3.00", 3}}};
  const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  BookingRecord odd = bookingOf("01.02.26", "(42) LOHN; NETTO", 10);
  odd.memo = "RE: 7, ZEIT: JETZT";
  writeBookingFile("konto1.dat", "GIRO  BANK:ALT;X", "1.00", 1, {odd, bookingOf("02.02.26", "", -0.5)}, true);
  writeBookingFile("konto2.dat", "SPAR", "2.00", 2, {bookingOf("03.02.26", "ZINS", 0.25)}, true);
  writeBookingFile("konto3.dat", "SPAR", "3.00", 3, {bookingOf("04.02.26", "ZINS", 0)}, true);
  const Ran exported = runProgram(Export, {root});
  ASSERT_EQ(exported.code, 0) << exported.err;
  for (const std::string& tool : journalTools()) {
    SCOPED_TRACE(tool);
    const std::map<std::string, std::string> seen = balances(tool, exported.out);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(cents(seen.at("Konten:GIRO BANK-ALT,X")), cents(endBalance(1)));
    EXPECT_EQ(cents(seen.at("Konten:SPAR")), cents(endBalance(2)));
    EXPECT_EQ(cents(seen.at("Konten:SPAR [3]")), cents(endBalance(3)));
  }
}

// Twins get their number in square brackets, which no name has in the journal (a name's own
// square brackets are round ones there): "Giro (3)" is account 2's own name, "Giro [3]" the
// name of account 3, whichever accounts are exported with it.
TEST(Export, EveryAccountHasANameOfItsOwnWhicheverAreExported) {
  LaunchedInstallation books{{{"Giro", "100.00", 100},
                              {"Giro (3)", "220.00", 220},
                              {"Giro", "330.00", 330},
                              {"", "440.00", 440},
                              {"Konto [5]", "550.00", 550},
                              {"Giro [3]", "660.00", 660}}};
  const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  const std::vector<std::string> names{"Konten:Giro",      "Konten:Giro (3)",  "Konten:Giro [3]",
                                       "Konten:Konto [4]", "Konten:Konto (5)", "Konten:Giro (3) [6]"};
  const Ran all = runProgram(Export, {root});
  ASSERT_EQ(all.code, 0) << all.err;
  const Ran third = runProgram(Export, {"--accounts", "3", root});
  ASSERT_EQ(third.code, 0) << third.err;
  EXPECT_NE(third.out.find("    Konten:Giro [3]  "), std::string::npos) << third.out;
  for (const std::string& tool : journalTools()) {
    SCOPED_TRACE(tool);
    const std::map<std::string, std::string> seen = balances(tool, all.out);
    EXPECT_EQ(seen.size(), names.size());
    for (size_t k = 0; k < names.size(); ++k)
      EXPECT_EQ(seen.count(names[k]) ? cents(seen.at(names[k])) : "none", cents(110.0 * (k + 1) + (k == 0 ? -10 : 0)))
          << names[k];
  }
  // An account named twice in the list would be exported twice.
  for (const std::vector<std::string>& twice : {std::vector<std::string>{"--accounts", "1,1"},
                                                 {"--accounts", "3,2,03"}, {"--accounts=2", "--accounts=2"}}) {
    std::vector<std::string> arguments = twice;
    arguments.push_back(root);
    const Ran ran = runProgram(Export, arguments);
    EXPECT_EQ(ran.code, 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_NE(ran.err.find("zweimal.\nAufruf: talvero-export"), std::string::npos) << ran.err;
  }
}

// Names, payees and memos with what ends an account name (two blanks, a no-break space, which
// hledger takes for a blank), starts a comment, a price, a balance assignment, a code, a tag
// or a date in ledger's brackets, and a name of 28 characters of three bytes each. Read back, each account has its own balance at depth 2,
// every transaction its own date, and the only tags are the export's own.
TEST(Export, NoTextOfTheBooksActsAsJournalSyntax) {
  const std::vector<std::string> names{
      "X\xFF\xFF" "5 @@",  "C  D",   "E;F",       "I:J",   "a:b:c",     "(G)",   "[H]",       "{P} <Q>", "K = 5",
      "L @ 2",       "M @@ 3", " N ",       "*V",    "!W",        "#X",    "Y \xFF@@ 7", "Z|1",     "\"Q\" 'R'",
      "T\xFF;U",     "\xFF",   "(G",        "H]",    "GIRO  ; X", "=1+2",  "Konto [3]",
      std::string(28, '\xC4')};
  const std::vector<std::string> payees{"(42 LOHN",       "(1) CODE", "X ; Y",  "X  ; Y",         "* X",
                                        "! X",            "X @@ 5",   "= X",    "X\xFF\xFF; Y",    "[2020/01/01] X",
                                        "  (3 X",         "\xFF(5 X", "(",      "A\xFF\xFF" "5 @@ 9"};
  const std::vector<std::string> memos{"date: 2020-01-01", "[2020/01/01]", "[=2020/01/01]", ":tag:",  "a::b",
                                       "key:: 5",          "RE\xFF: 1",    "x ; y",          "RE: 7",  "date2:2020-01-01",
                                       ":",                "(",            "@@ 5",           "[9]",    "A :B:"};
  std::vector<Account> accounts;
  for (size_t k = 0; k < names.size(); ++k)
    accounts.push_back({names[k], std::to_string(100 * (k + 1)) + ".00", 100.0 * static_cast<double>(k + 1)});
  LaunchedInstallation books{accounts};
  const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  std::map<std::string, int> expected;  // cents -> how many accounts end with them
  for (size_t k = 0; k < names.size(); ++k) {
    BookingRecord booking = bookingOf("01.02.26", payees[k % payees.size()], static_cast<double>(k + 1));
    booking.memo = memos[k % memos.size()];
    BookingRecord other = bookingOf("01.02.26", payees[(k + 5) % payees.size()], -0.5);
    other.memo = memos[(k + 7) % memos.size()];
    const std::string file = "konto" + std::to_string(k + 1) + ".dat";
    writeBookingFile(file, names[k], std::to_string(100 * (k + 1)) + ".00", 100.0 * static_cast<double>(k + 1),
                     {booking, other}, true);
    ++expected[cents(endBalance(static_cast<int>(k + 1)))];
  }
  EXPECT_EQ(dataCheckLines(root), std::vector<std::string>{});
  const Ran exported = runProgram(Export, {root});
  ASSERT_EQ(exported.code, 0) << exported.err;
  const std::string file = saved("hostile.journal", exported.out);
  const std::vector<std::pair<std::string, std::string>> utf8{{"LC_ALL", "C.UTF-8"}};
  const std::vector<std::string> tools = journalTools();
  for (const std::string& tool : tools) {
    SCOPED_TRACE(tool);
    const bool hledger = std::string(tool) == "hledger";
    std::map<std::string, int> seen;
    for (const auto& [name, balance] : balances(tool, exported.out)) {
      EXPECT_EQ(std::count(name.begin(), name.end(), ':'), 1) << "no sub-account: " << name;
      ++seen[cents(balance)];
    }
    EXPECT_EQ(seen, expected);
    // Every transaction on its own date: the opening and both bookings of each account.
    const Ran dates = hledger ? runProgram(tool, {"-f", file, "register", "^Konten", "-O", "csv"}, "", utf8)
                              : runProgram(tool, {"-f", file, "--date-format", "%Y-%m-%d", "--format", "\"%D\"\n",
                                                  "register", "^Konten"},
                                           "", utf8);
    ASSERT_EQ(dates.code, 0) << dates.err;
    std::istringstream lines(dates.out);
    size_t postings = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("\"txnidx\"", 0) == 0) continue;
      ++postings;
      EXPECT_NE(line.find("\"2026-02-01\""), std::string::npos) << line;
    }
    EXPECT_EQ(postings, 3 * names.size());
    const Ran tags = runProgram(tool, {"-f", file, "tags"}, "", utf8);
    ASSERT_EQ(tags.code, 0) << tags.err;
    EXPECT_EQ(tags.out, "H\xC3\xA4ufigkeit\n");
  }
  if (tools.empty()) GTEST_SKIP() << "neither hledger nor ledger is installed";
}

TEST(Export, TheJournalHoldsTheTransferAsOneTransactionAndTheTextsAsUtf8) {
  ExportBooks books;
  const Ran exported = runProgram(Export, {"--archive", books.root});
  ASSERT_EQ(exported.code, 0) << exported.err;
  const std::string& journal = exported.out;
  // The pair of the transfer: one transaction between the two accounts, no income or expense.
  const size_t transfer = journal.find("2026-02-10 * UMBUCHUNG  ; MEMO\n");
  ASSERT_NE(transfer, std::string::npos) << journal;
  const std::string entry = journal.substr(transfer, journal.find("\n\n", transfer) - transfer);
  EXPECT_NE(entry.find("Konten:GIRO"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Konten:SPAR"), std::string::npos) << entry;
  EXPECT_EQ(entry.find("Einnahmen"), std::string::npos) << entry;
  EXPECT_EQ(journal.find("UMBUCHUNG", transfer + entry.size()), std::string::npos) << "written once";
  // Pending and cleared, the frequency as a tag, the memo as a comment, UTF-8.
  EXPECT_NE(journal.find("2027-01-05 ! MIETE  ; MEMO\n    ; H\xC3\xA4ufigkeit: monatlich\n"), std::string::npos);
  EXPECT_NE(journal.find("2025-01-15 * M\xC3\x9CLLER & S\xC3\x96HNE  ; MEMO\n"), std::string::npos);
  EXPECT_NE(journal.find("Ausgaben:\xC2\xBC j\xC3\xA4hrlich"), std::string::npos);
  EXPECT_NE(journal.find("Einnahmen:\xC2\xBD j\xC3\xA4hrlich"), std::string::npos);
  // The archive: its bookings are there, and the opening of BAR is the one before the closing.
  EXPECT_NE(journal.find("2020-06-01 * ALT"), std::string::npos);
  EXPECT_NE(journal.find("2020-06-01 * Anfangssaldo BAR\n"), std::string::npos);
}

TEST(Export, TheCsvReadBackEqualsTheRecordsOnDisk) {
  if (!programOnPath("python3")) GTEST_SKIP() << "python3 is not installed";
  ExportBooks books;
  const Ran exported = runProgram(Export, {"--format", "csv", "--archive", books.root});
  ASSERT_EQ(exported.code, 0) << exported.err;
  // Python's csv module, row by row, the fields joined by a unit separator.
  const Ran read = runProgram(
      "python3",
      {"-c",
       "import csv, io, sys\n"
       "for row in csv.reader(io.TextIOWrapper(sys.stdin.buffer, encoding='utf-8', newline='')):\n"
       "    sys.stdout.buffer.write('\\x1f'.join(row).encode('utf-8') + b'\\n')\n"},
      saved("export.csv", exported.out));
  ASSERT_EQ(read.code, 0) << read.err;

  std::vector<std::string> expected{"Konto\x1fKontoname\x1f" "Datum\x1f" "Empf\xC3\xA4nger\x1fMemo\x1fH\xC3\xA4ufigkeit\x1f"
                                    "Betrag\x1fGebucht\x1f" "Ablage\x1f" "Datumstext"};
  const char* const names[] = {"", "GIRO", "SPAR", "BAR"};
  for (int n = 1; n <= 3; ++n)
    for (const bool archived : {false, true}) {
      BookingFile file = openBookingFile((archived ? "ablage" : "konto") + std::to_string(n) + ".dat");
      const int count = readRecord(file, 0).number;
      for (int k = 1; k <= count; ++k) {
        const BookingRecord b = readRecord(file, k);
        const int date = std::stoi(b.date.substr(6, 2));
        char iso[16];
        std::snprintf(iso, sizeof iso, "%04d-%s-%s", date < 80 ? 2000 + date : 1900 + date, b.date.substr(3, 2).c_str(),
                      b.date.substr(0, 2).c_str());
        expected.push_back(std::to_string(n) + "\x1f" + names[n] + "\x1f" + iso + "\x1f" + cp437ToUtf8(b.payee) + "\x1f" +
                           cp437ToUtf8(b.memo) + "\x1f" + cp437ToUtf8(FrequencyNames[static_cast<size_t>(b.frequency)]) +
                           "\x1f" + plainAmountText(b.amount, 0) + "\x1f" + std::to_string(b.posted) + "\x1f" +
                           (archived ? "1" : "0") + "\x1f" + b.date);
      }
      closeFile(file);
    }
  std::vector<std::string> rows;
  std::istringstream lines(read.out);
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  EXPECT_EQ(rows, expected);
  EXPECT_NE(exported.out.find("\"SAGT \"\"HALLO\"\", DU\""), std::string::npos) << "quoted, quotes doubled";
}

// A text that a spreadsheet would take for a formula stays text: a "'" in front; amounts stay
// numbers, "-" and all.
TEST(Export, NoTextOfTheCsvIsAFormula) {
  if (!programOnPath("python3")) GTEST_SKIP() << "python3 is not installed";
  struct Case {
    const char* text;
    const char* read;  // the field as a CSV reader gives it back
  };
  const std::vector<Case> cases = {
      {"=HYPERLINK(\"HTTP://X\",\"Y\")", "'=HYPERLINK(\"HTTP://X\",\"Y\")"},
      {"+SUM(A1)", "'+SUM(A1)"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {" =1+1", " =1+1"},
      {"A=1", "A=1"},
      {"'X", "'X"},
  };
  std::vector<Account> accounts;
  for (const Case& c : cases) accounts.push_back({c.text, "0.00", 0});
  LaunchedInstallation books{accounts};
  const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  for (size_t k = 0; k < cases.size(); ++k) {
    BookingRecord booking = bookingOf("01.02.26", cases[k].text, -12.5 - static_cast<double>(k));
    booking.memo = cases[(k + 1) % cases.size()].text;
    writeBookingFile("konto" + std::to_string(k + 1) + ".dat", cases[k].text, "0.00", 0, {booking}, true);
  }
  const Ran exported = runProgram(Export, {"--format", "csv", root});
  ASSERT_EQ(exported.code, 0) << exported.err;
  const Ran read = runProgram(
      "python3",
      {"-c",
       "import csv, io, sys\n"
       "rows = list(csv.reader(io.TextIOWrapper(sys.stdin.buffer, encoding='utf-8', newline='')))[1:]\n"
       "for row in rows:\n"
       "    sys.stdout.buffer.write('\\x1f'.join(row[1:3] + [row[3], row[4], '%.2f' % float(row[6])]).encode('utf-8') + "
       "b'\\n')\n"},
      saved("formulas.csv", exported.out));
  ASSERT_EQ(read.code, 0) << read.err;
  std::string expected;
  for (size_t k = 0; k < cases.size(); ++k)
    expected += std::string(cases[k].read) + "\x1f" "2026-02-01\x1f" + cases[k].read + "\x1f" +
                cases[(k + 1) % cases.size()].read + "\x1f" + cents(-12.5 - static_cast<double>(k)) + "\n";
  EXPECT_EQ(read.out, expected);
  EXPECT_NE(exported.out.find(",-12.50,"), std::string::npos) << "an amount as a number";
  // What no account of today's books holds, and a text from outside may: a tab, a carriage return.
  ExportedAccount account;
  account.number = 1;
  account.name = "\tX";
  account.bookings.push_back({1, false, 1, bookingOf("01.02.26", "A", 1), 2026, 2, 1, "2026-02-01", false});
  EXPECT_EQ(csvText({account}).substr(csvText({account}).find("\r\n") + 2, 6), "1,'\tX,");
  account.name = "\rX";
  EXPECT_EQ(csvText({account}).substr(csvText({account}).find("\r\n") + 2, 8), "1,\"'\rX\",");
}

// A backup that cannot be read, a directory in its place say, is no part of the books: the
// check names it, the export goes on without it.
TEST(Export, AnUnreadableBackupStopsNothing) {
  for (const bool directory : {true, false}) {
    SCOPED_TRACE(directory ? "a directory" : "no read permission");
    if (!directory && ::geteuid() == 0) {
      std::printf("running as root, whom a permission does not stop: the case of no read permission is skipped\n");
      continue;
    }
    ExportBooks books;
    if (directory) {
      ASSERT_EQ(::mkdir("konto1.bak", 0755), 0);
    } else {
      writeFileBytes("konto1.bak", fileBytes("konto1.dat"));
      ASSERT_EQ(::chmod("konto1.bak", 0), 0);
    }
    const Ran checked = runProgram(Check, {books.root});
    EXPECT_EQ(checked.code, 1) << checked.err;
    EXPECT_EQ(checked.out, "daten/konto1.bak: die Sicherung l\xC3\xA4sst sich nicht lesen: Laufzeitfehler 5: Zugriff "
                           "verweigert (\xC3\x96" "ffnen)\n");
    for (const char* format : {"journal", "csv"}) {
      const Ran ran = runProgram(Export, {"--format", format, books.root});
      EXPECT_EQ(ran.code, 0) << ran.err;
      EXPECT_EQ(ran.err, "");
      EXPECT_NE(ran.out.find("GIRO"), std::string::npos);
    }
    ::chmod("konto1.bak", 0644);
  }
}

TEST(Export, ChoosesAccountsAndMonths) {
  ExportBooks books;
  const Ran exported = runProgram(Export, {"--format=csv", "--accounts", "1,3", "--from", "03.2025", "--to", "1.26", books.root});
  ASSERT_EQ(exported.code, 0) << exported.err;
  std::vector<std::string> dates;
  std::istringstream lines(exported.out);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) dates.push_back(line.substr(0, line.find(',', 2) + 11));
  EXPECT_EQ(dates, (std::vector<std::string>{"1,GIRO,2025-03-01", "1,GIRO,2025-07-01", "1,GIRO,2025-12-01",
                                             "3,BAR,2026-01-01"}));
  // The journal opens each account with its balance at the first month asked for.
  const Ran journal = runProgram(Export, {"--accounts=1", "--from=03.2025", books.root});
  ASSERT_EQ(journal.code, 0) << journal.err;
  EXPECT_NE(journal.out.find("2025-03-01 * Anfangssaldo GIRO\n    Konten:GIRO"), std::string::npos) << journal.out;
  EXPECT_NE(journal.out.find("2549.50\n"), std::string::npos) << "1000 - 450.50 + 2000";
}

TEST(Export, GivesNothingForDamagedBooksOrAWrongCommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // the installation directory is appended
    int code;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"konto2.dat cut short", {}, 1, "daten/konto2.dat: die L\xC3\xA4nge von 100 Bytes"},
      {"no such account", {"--accounts", "4"}, 1, "Ein Konto 4 gibt es nicht"},
      {"no month", {"--from", "13.2025"}, 2, "--from nennt einen Monat"},
      {"from after to", {"--from", "02.2026", "--to", "01.2026"}, 2, "--from liegt nach --to"},
      {"no such format", {"--format", "xml"}, 2, "--format ist journal, csv, csv-de oder html"},
      {"an unknown option", {"--all"}, 2, "Unbekannte Angabe: --all"},
      {"output among the books", {"-o", "daten/konto1.dat"}, 2, "keine Datei der B\xC3\xBC" "cher"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportBooks books;
    if (c.code == 1 && c.arguments.empty()) {
      std::vector<uint8_t> bytes = fileBytes("konto2.dat");
      bytes.resize(100);
      writeFileBytes("konto2.dat", bytes);
    }
    ASSERT_EQ(::chdir(books.books.dir.path.c_str()), 0);
    const std::vector<uint8_t> account = fileBytes("daten/konto1.dat");
    for (const bool toFile : {false, true}) {
      std::vector<std::string> arguments = c.arguments;
      if (toFile && c.arguments.empty()) arguments = {"-o", "books.journal"};
      arguments.push_back(books.root);
      const Ran ran = runProgram(Export, arguments);
      EXPECT_EQ(ran.code, c.code);
      EXPECT_EQ(ran.out, "");
      EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
      EXPECT_FALSE(pathExists("books.journal"));
      EXPECT_EQ(fileBytes("daten/konto1.dat"), account);
    }
  }
}

TEST(Export, ANoteOfTheCheckStopsNothing) {
  ExportBooks books;
  writeFileBytes("konto1.dat~", {});  // what a change cut short leaves
  const Ran ran = runProgram(Export, {books.root});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_NE(ran.out.find("Anfangssaldo GIRO"), std::string::npos);
}

// tv holds the lock of the books while it runs, by whatever path it reached them: the export
// and the check, started on the same books by another path, read nothing and say why.
TEST(Export, WaitsForTalveroToEnd) {
  ExportBooks books;
  const std::string link = books.root + "-verweis";  // beside it, a name of its own
  ASSERT_EQ(::symlink(books.root.c_str(), link.c_str()), 0);
  struct Case {
    const char* name;
    std::string tvBooks;  // the data directory as tv reached it
    std::string asked;    // the installation the programs are given
  } cases[] = {
      {"tv through a link", link + "/daten", books.root},
      {"the programs through a link", books.root + "/daten", link},
  };
  for (const Case& c : cases)
    for (const std::string& program : {Export, std::string(TALVERO_BIN_DIR) + "/talvero-check"}) {
      SCOPED_TRACE(std::string(c.name) + " " + program);
      ASSERT_TRUE(lockBooks(c.tvBooks, BooksAccess::Changing)) << "as tv holds it while it runs";
      const Ran ran = runProgram(program, {c.asked});
      unlockBooks();
      EXPECT_EQ(ran.code, 1);
      EXPECT_EQ(ran.out, "");
      EXPECT_NE(ran.err.find("Ein anderes Programm arbeitet gerade mit diesen B\xC3\xBC" "chern"), std::string::npos) << ran.err;
      EXPECT_EQ(runProgram(program, {c.asked}).code, 0) << "once it has ended";
    }
  ::unlink(link.c_str());
}

// Every entry below `root` with its bytes (a directory or a link to one: empty), so that a
// file written, replaced or left behind shows.
std::map<std::string, std::vector<uint8_t>> everything(const std::string& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    files[entry.path().string()] = entry.is_regular_file() ? fileBytes(entry.path().string()) : std::vector<uint8_t>{};
  return files;
}

// -o never names a file the programs keep, by any path: tv.ini, the journal beside it or in
// the data directory, their temporary names, the data directory and anything in it, through
// a link to the file or to its directory. Refused with exit code 2, nothing written.
TEST(Export, TheOutputIsNeverAFileTheProgramsKeep) {
  ExportBooks books;
  ASSERT_EQ(::chdir(books.books.dir.path.c_str()), 0);
  ASSERT_EQ(::symlink("daten", "zu-daten"), 0);
  ASSERT_EQ(::symlink("daten/konto3.dat", "ausgabe.csv"), 0);
  ASSERT_EQ(::symlink("tv.ini", "einstellungen"), 0);
  ASSERT_EQ(::symlink(books.root.c_str(), (books.root + "-verweis").c_str()), 0);
  const std::string viaLink = books.root + "-verweis/";
  const std::vector<std::string> refused = {
      "daten/konto1.dat", "daten/talvero.jnl", "daten/neu.csv",  "daten",
      "daten/",           "tv.ini",            "tv.ini~",        "talvero.jnl",
      "talvero.jnl~",     "TV.INI",            "zu-daten/x.csv", "ausgabe.csv",
      "einstellungen",    viaLink + "tv.ini",  viaLink + "talvero.jnl", viaLink + "daten/konto2.dat",
  };
  const auto before = everything(books.books.dir.path);
  for (const std::string& output : refused) {
    SCOPED_TRACE(output);
    const Ran ran = runProgram(Export, {"-o", output, books.root});
    EXPECT_EQ(ran.code, 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_NE(ran.err.find("keine Datei der B\xC3\xBC" "cher"), std::string::npos) << ran.err;
    EXPECT_EQ(everything(books.books.dir.path), before);
  }
  // Beside them, a file of its own is written.
  const Ran ran = runProgram(Export, {"-o", "talvero.journal", books.root});
  EXPECT_EQ(ran.code, 0) << ran.err;
  EXPECT_NE(fileText("talvero.journal").find("Anfangssaldo GIRO"), std::string::npos);
  ::unlink((books.root + "-verweis").c_str());
  EXPECT_EQ(dataCheckLines(books.books.dir.path), std::vector<std::string>{});
}

// Started where the working directory cannot be named (deleted, or deeper than a path may be
// long), a relative -o cannot be made absolute: it is refused, not written relative to the data
// directory the export works in, where "konto1.dat" is the account itself.
TEST(Export, AnOutputThatCannotBeMadeAbsoluteIsRefused) {
  ExportBooks books;
  ASSERT_EQ(::chdir(books.books.dir.path.c_str()), 0);
  const auto before = everything(books.books.dir.path);
  const std::string scratch = books.root + "-start";
  const std::string deep(200, 'd');
  const std::string errors = books.root + "-export.err";
  for (const bool deleted : {true, false}) {
    SCOPED_TRACE(deleted ? "a deleted directory" : "a directory deeper than PATH_MAX");
    ASSERT_EQ(::mkdir(scratch.c_str(), 0755), 0);
    // The child goes there step by step, each a short relative name, and starts the export.
    const int code = runInChildWithin(60, [&] {
      const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err < 0 || ::dup2(err, STDERR_FILENO) < 0 || ::chdir(scratch.c_str()) != 0) return 90;
      if (deleted && ::rmdir(scratch.c_str()) != 0) return 91;
      for (int depth = 0; !deleted && depth < 25; ++depth)
        if (::mkdir(deep.c_str(), 0755) != 0 || ::chdir(deep.c_str()) != 0) return 92;
      const char* arguments[] = {Export.c_str(), "--format", "csv", "-o", "konto1.dat", books.root.c_str(), nullptr};
      ::execv(Export.c_str(), const_cast<char* const*>(arguments));
      return 93;
    });
    EXPECT_EQ(code, 2);
    EXPECT_NE(fileText(errors).find("Die Ausgabe konto1.dat l\xC3\xA4sst sich keinem Pfad zuordnen"),
              std::string::npos)
        << fileText(errors);
    EXPECT_EQ(everything(books.books.dir.path), before);
    // Taken down from the deepest directory up.
    if (::chdir(scratch.c_str()) == 0) {
      int depth = 0;
      while (::chdir(deep.c_str()) == 0) ++depth;
      for (; depth > 0; --depth) EXPECT_TRUE(::chdir("..") == 0 && ::rmdir(deep.c_str()) == 0);
      ASSERT_EQ(::chdir(books.books.dir.path.c_str()), 0);
      EXPECT_EQ(::rmdir(scratch.c_str()), 0);
    }
    ::unlink(errors.c_str());
  }
}

TEST(Export, WritesTheWholeFileOrNone) {
  ExportBooks books;
  ASSERT_EQ(::chdir(books.books.dir.path.c_str()), 0);
  writeFileBytes("books.csv", {'a', 'l', 't'});
  const Ran ran = runProgram(Export, {"--format", "csv", "-o", "books.csv", books.root});
  ASSERT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(ran.out, "");
  const std::vector<uint8_t> bytes = fileBytes("books.csv");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.rfind("Konto,Kontoname,", 0), 0u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 7 + 3 + 1) << "the header and every booking";
  EXPECT_FALSE(pathExists("books.csv~"));
}

// A link put in the place of the output's temporary file, pointing into the books: the CSV
// goes to the file named, and the books keep every byte.
TEST(Export, ALinkInTheOutputsTemporaryPlaceIsNeverFollowed) {
  ExportBooks books;
  ASSERT_EQ(::chdir(books.books.dir.path.c_str()), 0);
  const std::vector<uint8_t> account = fileBytes("daten/konto3.dat");
  std::filesystem::create_symlink(books.root + "/daten/konto3.dat", "out.csv~");
  const Ran ran = runProgram(Export, {"--format", "csv", "-o", "out.csv", books.root});
  ASSERT_EQ(ran.code, 0) << ran.err;
  EXPECT_EQ(fileBytes("daten/konto3.dat"), account);
  EXPECT_EQ(fileText("out.csv").rfind("Konto,Kontoname,", 0), 0u);
  EXPECT_FALSE(std::filesystem::is_symlink("out.csv~"));
  EXPECT_FALSE(pathExists("out.csv~"));
  EXPECT_EQ(dataCheckLines(books.root), std::vector<std::string>{});
}

namespace {

// The CSV's rows after its header, without the line ends.
std::vector<std::string> csvRows(const std::string& csv) {
  std::vector<std::string> rows;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) rows.push_back(line.substr(0, line.size() - 1));
  return rows;
}

}  // namespace

// A monthly series from the 31st makes 31.2.26 in the start-up adjustment: the check passes
// it, and the export dates it on the month's last day with the text along, in the account
// and in the archive alike.
TEST(Export, ADayPastItsMonthsEndIsTheMonthsLastDayWithItsTextAlong) {
  LaunchedInstallation books{{{"GIRO", "100.00", 100}}};
  const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  writeBookingFile("konto1.dat", "GIRO", "100.00", 100, {bookingOf("31.1.26", "MIETE", -500, 2)}, true);
  // Archived by a closing, the posted ones folded into the opening text.
  writeBookingFile("ablage1.dat", "", "", 0,
                   {bookingOf("31.2.24", "ALT", -20), bookingOf("31.4.25", "ALT", 5), bookingOf("30.2.2100", "ALT", 1),
                    bookingOf("31.12.99", "ALT", 2), bookingOf("29.2.24", "ALT", 3)},
                   false);
  {
    // 15 March 2026: "Ja" to the adjustment and to the due rent of 31.2.26, then the quit.
    Script script;
    script.step = 400;
    script.at(3000).key(13).click(245, 350).click(260, 330).click(320, 220);
    ASSERT_EQ(::chdir(books.dir.path.c_str()), 0);
    HeadlessRun run(script, true, CalendarDate{15, 3, 2026});
    ASSERT_EQ(runTalvero(), 0);
  }
  ASSERT_EQ(::chdir((books.dir.path + "daten").c_str()), 0);
  BookingFile file = openBookingFile("konto1.dat");
  ASSERT_EQ(readRecord(file, 0).number, 2);
  EXPECT_EQ(readRecord(file, 2).date, "31.2.26  ") << "as the program stores a date";
  closeFile(file);

  EXPECT_EQ(dataCheckLines(root), std::vector<std::string>{});
  const Ran checked = runProgram(Check, {root});
  EXPECT_EQ(checked.code, 0) << checked.out;

  const Ran csv = runProgram(Export, {"--format", "csv", "--archive", root});
  ASSERT_EQ(csv.code, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\r')),
            "Konto,Kontoname,Datum,Empf\xC3\xA4nger,Memo,H\xC3\xA4ufigkeit,Betrag,Gebucht,Ablage,Datumstext");
  EXPECT_EQ(csvRows(csv.out), (std::vector<std::string>{
                                  "1,GIRO,2026-01-31,MIETE,MEMO,monatlich,-500.00,1,0,31.1.26",
                                  "1,GIRO,2026-02-28,MIETE,MEMO,monatlich,-500.00,1,0,31.2.26",
                                  "1,GIRO,2024-02-29,ALT,MEMO,einmalig,-20.00,1,1,31.2.24",
                                  "1,GIRO,2025-04-30,ALT,MEMO,einmalig,5.00,1,1,31.4.25",
                                  "1,GIRO,2100-02-28,ALT,MEMO,einmalig,1.00,1,1,30.2.2100",
                                  "1,GIRO,1999-12-31,ALT,MEMO,einmalig,2.00,1,1,31.12.99",
                                  "1,GIRO,2024-02-29,ALT,MEMO,einmalig,3.00,1,1,29.2.24",
                              }));

  // The journal: the tag only where the date is not the text's own day.
  const Ran journal = runProgram(Export, {"--archive", root});
  ASSERT_EQ(journal.code, 0) << journal.err;
  EXPECT_NE(journal.out.find("2026-02-28 * MIETE  ; MEMO\n    ; H\xC3\xA4ufigkeit: monatlich\n    ; Datum: 31.2.26\n"),
            std::string::npos)
      << journal.out;
  EXPECT_NE(journal.out.find("2024-02-29 * ALT  ; MEMO\n    ; H\xC3\xA4ufigkeit: einmalig\n    ; Datum: 31.2.24\n"
                             "    ; Ablage: ja\n"),
            std::string::npos);
  size_t tags = 0;
  for (size_t at = journal.out.find("; Datum: "); at != std::string::npos; at = journal.out.find("; Datum: ", at + 1))
    ++tags;
  EXPECT_EQ(tags, 4u) << "31.2.26, 31.2.24, 31.4.25, 30.2.2100";
  // Both tools read the journal and its tags.
  const std::string saved = "moved.journal";
  writeFileBytes(saved, std::vector<uint8_t>(journal.out.begin(), journal.out.end()));
  const std::vector<std::pair<std::string, std::string>> utf8{{"LC_ALL", "C.UTF-8"}};
  for (const std::string& tool : journalTools()) {
    SCOPED_TRACE(tool);
    EXPECT_EQ(cents(balances(tool, journal.out).at("Konten:GIRO")), cents(endBalance(1)));
    const bool hledger = std::string(tool) == "hledger";
    const Ran tagged = hledger ? runProgram(tool, {"-f", saved, "register", "-O", "csv", "tag:Datum=^31.2.26$", "^Konten"},
                                            "", utf8)
                               : runProgram(tool, {"-f", saved, "--date-format", "%Y-%m-%d", "--format",
                                                   "%D %(tag(\"Datum\"))\n", "register", "^Konten", "and",
                                                   "%Datum=31.2.26"}, "", utf8);
    EXPECT_EQ(tagged.code, 0) << tagged.err;
    EXPECT_EQ(tagged.out, hledger ? "\"txnidx\",\"date\",\"code\",\"description\",\"account\",\"amount\",\"total\"\n"
                                    "\"7\",\"2026-02-28\",\"\",\"MIETE\",\"Konten:GIRO\",\"-500.00\",\"-500.00\"\n"
                                  : "2026-02-28 31.2.26\n");
  }
}

// A date text that names no day and month: the check names its record, and the export,
// which takes only what the check passes, refuses the books, the archive included.
TEST(Export, ADateThatNamesNoDayAndMonthIsNamedByTheCheckAndRefused) {
  struct Case {
    const char* file;
    const char* date;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases = {
      {"konto1.dat", "1.13.26", {}},
      {"ablage1.dat", "0.5.26", {"--archive"}},
      {"ablage1.dat", "31.2.X", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.date);
    LaunchedInstallation books{{{"GIRO", "100.00", 100}}};
    const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
    const bool archive = std::string(c.file) == "ablage1.dat";
    writeBookingFile("konto1.dat", "GIRO", "100.00", 100, {bookingOf(archive ? "1.1.26" : c.date, "MIETE", -5)}, true);
    if (archive) writeBookingFile("ablage1.dat", "", "", 0, {bookingOf(c.date, "ALT", -5, 1, 0)}, false);
    const std::string says = std::string("daten/") + c.file + ", Eintrag 1: das Datum \"" + c.date +
                             "\" nennt keinen Tag und Monat\n";
    const Ran checked = runProgram(Check, {root});
    EXPECT_EQ(checked.code, 1);
    EXPECT_EQ(checked.out, says);
    for (const char* format : {"journal", "csv"}) {
      std::vector<std::string> arguments = c.arguments;
      arguments.insert(arguments.end(), {"--format", format, root});
      const Ran exported = runProgram(Export, arguments);
      EXPECT_EQ(exported.code, 1);
      EXPECT_EQ(exported.out, "");
      EXPECT_NE(exported.err.find(says), std::string::npos) << exported.err;
    }
  }
}
