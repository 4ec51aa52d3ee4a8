// How long booking a statement of 10 000 entries into an account of 5 000 bookings takes, and
// how much memory it needs at its peak, beside what each is meant to stay within; five times on
// the same account, the median and the best printed. The import runs in a child process, so
// that its peak resident set is its own; it must reach the disk as one change set. Then the statement
// readers on files of the shapes that would be slow were a step of theirs quadratic: a CAMT
// entry of 100 000 purpose lines, an MT940 file of 100 000 statements, and a statement of the
// largest size the import takes (64 MiB) in each format, and a CSV one of a row of separators;
// each read as talvero-import reads it (format guessed, CSV layout found) in a child process
// of its own, its time, entries and peak memory printed.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/camtstatement.hpp"
#include "exchange/csvheader.hpp"
#include "exchange/csvstatement.hpp"
#include "exchange/mt940statement.hpp"
#include "exchange/statementimport.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "support/books.hpp"
#include "support/tempdir.hpp"

namespace {

constexpr int bookingCount = 5000;
constexpr int entryCount = 10000;

int commits = 0;
void countCommit() { ++commits; }

// Over 2015 to 2026, so that the new bookings fall between the old ones; umlauts and a euro sign.
Statement statement() {
  Statement s;
  s.file = "umsatz.csv";
  for (int i = 0; i < entryCount; ++i)
    s.entries.push_back({{i % 28 + 1, i / 28 % 12 + 1, 2015 + i * 12 / entryCount},
                         (i % 3 == 0 ? -1 : 1) * (i % 100000 + 1),
                         "Empf\xC3\xA4nger " + std::to_string(i),
                         "Rechnung " + std::to_string(i) + " \xE2\x82\xAC",
                         "Zeile " + std::to_string(i + 2)});
  return s;
}

constexpr size_t largestStatement = 64 << 20;  // the import's limit

// `head`, then `piece` as often as it fits with `tail` in `size` bytes, then `tail`.
std::string repeated(const std::string& head, const std::string& piece, const std::string& tail, size_t size) {
  std::string text = head;
  const size_t times = (size - head.size() - tail.size()) / piece.size();
  text.reserve(head.size() + times * piece.size() + tail.size());
  for (size_t k = 0; k < times; ++k) text += piece;
  return text + tail;
}

// `piece` `count` times, each "#" in it made the number of its time from 0.
std::string numbered(const std::string& piece, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) {
    std::string each = piece;
    for (size_t at; (at = each.find('#')) != std::string::npos;) each.replace(at, 1, std::to_string(k));
    text += each;
  }
  return text;
}

// The entries of the statements read from `bytes` as talvero-import reads a file.
size_t readAsTheImportDoes(const std::string& bytes, const std::string& file) {
  std::vector<Statement> statements;
  switch (guessStatementFormat(bytes)) {
    case StatementFormat::Camt: statements = readCamtStatements(bytes, file, ""); break;
    case StatementFormat::Mt940: statements = readMt940Statements(bytes, file, ""); break;
    case StatementFormat::Csv: {
      const CsvProfile* profile = detectCsvProfile(bytes);
      if (!profile) throw StatementError{file, "", "no profile"};
      statements.push_back(readCsvStatement(bytes, file, *profile));
      break;
    }
  }
  size_t entries = 0;
  for (const Statement& statement : statements) entries += statement.entries.size();
  return entries;
}

// Reads the file that `make` writes in a child process; prints the time, the entries and the
// peak memory. False where it was refused or failed.
bool timedRead(const char* what, std::string (*make)()) {
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string bytes = make();
    const auto start = std::chrono::steady_clock::now();
    size_t entries = 0;
    bool read = true;
    try {
      entries = readAsTheImportDoes(bytes, "k");
    } catch (const StatementError& error) {
      std::printf("  refused: %s\n", statementErrorLine(error).c_str());
      read = false;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s, %.1f MiB: %.2f s, %zu entries", what, bytes.size() / 1048576.0, seconds, entries);
    std::fflush(stdout);
    ::_exit(read ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) < 0) return false;
  std::printf(", peak memory %.0f MB\n", usage.ru_maxrss / 1024.0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const std::string camtHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">"
    "<BkToCstmrStmt><Stmt><Acct><Id><IBAN>DE02120300000000202051</IBAN></Id></Acct>\n";
const std::string camtTail = "</Stmt></BkToCstmrStmt></Document>\n";
const std::string camtEntry =
    "<Ntry><Amt Ccy=\"EUR\">12.34</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2026-11-02</Dt></BookgDt>"
    "<NtryDtls><TxDtls><RltdPties><Cdtr><Nm>B\xC3\xA4" "ckerei S\xC3\xBC\xC3\x9F</Nm></Cdtr></RltdPties><RmtInf>"
    "<Ustrd>Br\xC3\xB6tchen und Kaffee</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";

std::string camtPurposeLines() {
  return camtHead + "<Ntry><Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2026-11-02</Dt>"
         "</BookgDt><NtryDtls><TxDtls><RmtInf>" + numbered("<Ustrd>Zeile # des Verwendungszwecks</Ustrd>\n", 100000) +
         "</RmtInf></TxDtls></NtryDtls></Ntry>" + camtTail;
}

std::string mt940Statements() {
  return numbered(":20:AUSZUG#\r\n:25:12030000/0000202051\r\n:28C:#/1\r\n:60F:C261130EUR0,00\r\n"
                  ":61:2612011201CR1,00NTRFNONREF\r\n:86:166?20SVWZ+Zins #?32Bank\r\n:62F:C261201EUR1,00\r\n-\r\n",
                  100000);
}

std::string largestCsv() {
  return repeated("Buchungstag;Valutadatum;Name Zahlungsbeteiligter;Verwendungszweck;Betrag\n",
                  "01.12.2026;01.12.2026;Caf\xC3\xA9 S\xC3\xBC\xC3\x9F;\"Kuchen f\xC3\xBCr Oma; SVWZ+Geburtstag\";-8,90\n", "",
                  largestStatement);
}

// One row of nothing but separators under the header: a shape a reader that held every field
// of every row would need gigabytes for.
std::string largestSeparatorRow() {
  return repeated("Buchungstag;Valutadatum;Name Zahlungsbeteiligter;Verwendungszweck;Betrag\n", ";", "\n",
                  largestStatement);
}

std::string largestCamt() { return repeated(camtHead, camtEntry, camtTail, largestStatement); }

// Its lines end in CR alone, as an old Mac writes them.
std::string largestMt940() {
  return repeated(":20:STARTUMS\r:25:12030000/0000202051\r:60F:C261130EUR1000,00\r",
                  ":61:2612021202DR45,90NDDTNONREF//TVBA4711\r:86:105?00FOLGELASTSCHRIFT?20EREF+4711?21MREF+M-2020-01\r"
                  "?22CRED+DE98ZZZ09999999999?23SVWZ+Br\xC3\xB6tchen und Kaffee\r?24 f\xC3\xBCr 2 Euro?32B\xC3\xA4" "ckerei\r",
                  ":62F:C261205EUR3441,60\r", largestStatement);
}

// One import and its dry run on the account as `main` wrote it, in a child process, so that
// its peak resident set is its own; the report printed when `say` is set.
struct ImportRun {
  bool fine = false;
  double milliseconds = 0;
  double dryMilliseconds = 0;
  long peakKilobytes = 0;
};

ImportRun runImport(const std::string& root, bool say) {
  ImportRun run;
  int times[2];
  if (::pipe(times) != 0) return run;
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(times[0]);
    const Statement entries = statement();
    setCommitObserver(countCommit);
    std::string report;
    std::string message;
    const auto start = std::chrono::steady_clock::now();
    const int code = importStatements(root, {1, 0, false}, [&entries] { return std::vector<Statement>{entries}; },
                                      report, message);
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (say) std::printf("%s%s", report.c_str(), message.c_str());
    // The same payments as the bank books them two days later under other names: every entry
    // meets its booking a few days off, through the index by amount.
    Statement later = entries;
    for (StatementEntry& entry : later.entries) {
      entry.date.day += entry.date.day <= 26 ? 2 : -2;
      entry.payee = "Bank " + entry.payee;
    }
    const auto again = std::chrono::steady_clock::now();
    const int dryCode = importStatements(root, {1, 0, true}, [&later] { return std::vector<Statement>{later}; },
                                         report, message);
    const double dryMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - again).count();
    const bool allMet = report.find(std::to_string(entryCount) + " schon da") != std::string::npos;
    if (!allMet) std::printf("the dry run did NOT meet each entry's booking\n");
    const double measured[2] = {milliseconds, dryMilliseconds};
    const bool sent = ::write(times[1], measured, sizeof measured) == static_cast<ssize_t>(sizeof measured);
    std::fflush(stdout);
    ::_exit(sent && code == 0 && dryCode == 0 && allMet && commits == 1 ? 0 : 1);
  }
  ::close(times[1]);
  double measured[2] = {};
  const bool got = child > 0 && ::read(times[0], measured, sizeof measured) == static_cast<ssize_t>(sizeof measured);
  ::close(times[0]);
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) < 0) return run;
  run.fine = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.milliseconds = measured[0];
  run.dryMilliseconds = measured[1];
  run.peakKilobytes = usage.ru_maxrss;
  return run;
}

}  // namespace

int main() {
  LaunchedInstallation books({{"GIRO", "100.00", 100}});
  std::vector<BookingRecord> bookings;
  for (int i = 0; i < bookingCount; ++i)
    bookings.push_back(bookingOf(std::to_string(i % 28 + 1) + "." + std::to_string(i / 28 % 12 + 1) + "." +
                                     std::to_string(15 + i * 12 / bookingCount),
                                 "ALT " + std::to_string(i), -1.5, 1));
  const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);

  // Five times on the account as it was, the median and the best of each figure printed.
  std::vector<ImportRun> runs;
  bool fine = true;
  for (int k = 0; k < 5; ++k) {
    writeBookingFile(accountFileName(FileKind::Konto, 1, ".dat"), "GIRO", "100.00", 100, bookings, true);
    runs.push_back(runImport(root, k == 0));
    fine = fine && runs.back().fine;
  }
  const BookingRecord header = headerOf(books.dir.path + "daten/konto1.dat");
  const auto medianAndBest = [&runs](double ImportRun::*figure) {
    std::vector<double> values;
    for (const ImportRun& run : runs) values.push_back(run.*figure);
    std::sort(values.begin(), values.end());
    return std::pair<double, double>{values[values.size() / 2], values.front()};
  };
  const auto [milliseconds, best] = medianAndBest(&ImportRun::milliseconds);
  const auto [dryMilliseconds, dryBest] = medianAndBest(&ImportRun::dryMilliseconds);
  long peak = 0;
  for (const ImportRun& run : runs) peak = std::max(peak, run.peakKilobytes);
  std::printf("import of %d statement entries into an account of %d bookings, one change set, median of 5 runs: "
              "%.1f ms (best %.1f, aim 30)\n",
              entryCount, bookingCount, milliseconds, best);
  std::printf("dry run of the same %d entries two days later under other names into %d bookings: %.1f ms (best %.1f), "
              "%s\n",
              entryCount, bookingCount + entryCount, dryMilliseconds, dryBest,
              fine ? "each met its booking" : "NOT each met its booking");
  // The aim: no more than the import needed when it read the account twice.
  std::printf("  peak memory %.1f MB (aim 35.0), %d bookings now, %s\n", peak / 1024.0, header.number,
              fine ? "each run fine" : "a run FAILED");

  bool read = true;
  read = timedRead("reading a CAMT entry of 100 000 purpose lines", camtPurposeLines) && read;
  read = timedRead("reading an MT940 file of 100 000 statements", mt940Statements) && read;
  read = timedRead("reading a CSV statement (volksbank)", largestCsv) && read;
  // Refused (a row of more fields than any bank writes): its figures still say how soon.
  timedRead("refusing a CSV statement of one row of separators", largestSeparatorRow);
  read = timedRead("reading a CAMT statement", largestCamt) && read;
  read = timedRead("reading an MT940 statement, lines ending in CR", largestMt940) && read;
  return fine && header.number == bookingCount + entryCount && read ? 0 : 1;
}
