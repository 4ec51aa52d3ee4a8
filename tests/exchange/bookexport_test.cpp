// The export, in each of its formats, under failing calls and kills: whatever call fails, and whenever the process is
// killed, the books are untouched and the output file is the old one or the whole new one;
// an export answered as done is whole.
#include "exchange/bookexport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "store/changeset.hpp"
#include "store/recordfile.hpp"
#include "support/books.hpp"
#include "support/faultinjection.hpp"
#include "support/tempdir.hpp"

namespace {

using Tree = std::map<std::string, std::vector<uint8_t>>;

// Both tests loop over this list, so a format missing here runs under neither failing calls nor
// kills.
const ExportFormat AllFormats[] = {ExportFormat::Journal, ExportFormat::Csv, ExportFormat::CsvGerman, ExportFormat::Html};

// Names the format in SCOPED_TRACE, so that a failure inside the loops tells which export it came
// from. The return after the switch serves a value that is none of the enumerators.
const char* formatName(ExportFormat format) {
  switch (format) {
    case ExportFormat::Journal: return "the journal";
    case ExportFormat::Csv: return "the CSV";
    case ExportFormat::CsvGerman: return "the CSV for German spreadsheets";
    case ExportFormat::Html: return "the page";
  }
  return "";
}

// An installation to export from, with an old output file already in place. root and output are
// computed from books while the members are initialised, so books has to stay declared ahead of
// them.
struct ExportBooks {
  LaunchedInstallation books{{{"GIRO", "100.00", 100}, {"SPAR", "5.00", 5}}};
  // dir.path ends in a separator, which is why file names are appended to it directly; root is the
  // same path without that last character.
  std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  std::string output = books.dir.path + "export.journal";
  ExportBooks() {
    writeBookingFile("konto1.dat", "GIRO", "100.00", 100,
                     {bookingOf("1.1.26", "MIETE", -40, 2), bookingOf("2.2.26", "UMBUCHUNG", -10),
                      bookingOf("3.3.27", "SP\x8eTER", 7, 1, 0)},
                     true);
    writeBookingFile("konto2.dat", "SPAR", "5.00", 5, {bookingOf("2.2.26", "UMBUCHUNG", 10)}, true);
    writeBookingFile("ablage2.dat", "", "", 0, {bookingOf("1.6.20", "ALT", 1)}, false);
    // These three bytes are the mark of the old file. Both tests compare against them to see that
    // the output was left alone, so they must change together.
    writeFileBytes(output, {'a', 'l', 't'});
    // The rules are read under the same failing calls.
    const std::string rules = "Wohnen: MIETE\nBudget Wohnen: 50\n";
    writeFileBytes(dir() + "kategorien.txt", std::vector<uint8_t>(rules.begin(), rules.end()));
  }
  std::string dir() const { return books.dir.path; }
  ExportFormat format = ExportFormat::Journal;
  // The date is fixed, so runs over the same tree can be compared byte for byte. discardChanges
  // follows whatever the exit code is, before the next run in the same process.
  int run(std::string& message) {
    ExportRequest request;
    request.format = format;
    request.options.archive = true;
    request.outputFile = output;
    std::string text;
    const int code = exportBooks(root, request, "2026-12-23", text, message);
    discardChanges();
    return code;
  }
  // The books and everything else in the installation but the output file.
  Tree otherFiles() const {
    // The key is the path relative to root and must match the name in output. As the rest of the
    // tree is compared whole, a temporary file left behind counts as a difference too.
    Tree tree = treeSnapshot(root);
    tree.erase("export.journal");
    return tree;
  }
};

}  // namespace

TEST(BookExport, AFailingCallLeavesTheOldFileOrWritesTheWholeNewOne) {
  for (const ExportFormat format : AllFormats) {
    SCOPED_TRACE(formatName(format));
    ExportBooks books;
    books.format = format;
    const Tree initial = treeSnapshot(books.root);
    const Tree untouched = books.otherFiles();
    std::string message;
    // Call number 0 lets no call fail: this run only counts the calls and yields the complete file
    // to compare with.
    injectFaults(0, Fault::Error);
    ASSERT_EQ(books.run(message), 0) << message;
    const long calls = callsCounted();
    stopInjecting();
    const std::vector<uint8_t> whole = fileBytes(books.output);
    // If the export equalled the old bytes, the checks below could not tell a kept file from a new
    // one.
    ASSERT_NE(whole, (std::vector<uint8_t>{'a', 'l', 't'}));

    long tried = 0;
    long bad = 0;
    // With a stride of 1, 100 counted calls give 400 runs for each format; a stride of 5 tries
    // calls 1, 6, 11 and so on.
    for (Fault fault : {Fault::Error, Fault::DiskFull, Fault::Short, Fault::DiskStaysFull})
      for (long n = 1; n <= calls; n += countFromEnvironment("TALVERO_FAULT_STRIDE", 1)) {
        restoreTree(books.root, initial);
        ++tried;
        injectFaults(n, fault);
        const int code = books.run(message);
        // Injection ends before the files are read back, or the check's own calls could fail.
        stopInjecting();
        const std::vector<uint8_t> now = fileBytes(books.output);
        const bool kept = now == std::vector<uint8_t>{'a', 'l', 't'};
        // Exit code 0 demands the whole new file. Any other code allows the old or the whole new
        // one, since a call may fail after the new file is in place.
        const bool fine = books.otherFiles() == untouched && (code == 0 ? now == whole : kept || now == whole) &&
                          (code == 0 || !message.empty());
        if (!fine) {
          ++bad;
          ADD_FAILURE() << "call " << n << " of " << calls << " failing (" << static_cast<int>(fault) << "): exit code "
                        << code << ", " << (kept ? "old file" : now == whole ? "new file" : "a file in between");
        }
      }
    std::printf("export under failing calls: %ld calls, %ld failing calls tried, %ld bad outcomes\n", calls, tried, bad);
  }
}

TEST(BookExport, KilledAtAnyInstantTheFileIsOldOrWhole) {
  for (const ExportFormat format : AllFormats) {
    SCOPED_TRACE(formatName(format));
    ExportBooks books;
    books.format = format;
    const Tree initial = treeSnapshot(books.root);
    const Tree untouched = books.otherFiles();
    std::string message;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(books.run(message), 0) << message;
    // At least 1, so that the time handed to the kill below is never zero.
    const long runMicroseconds = std::max<long>(
        1, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    const std::vector<uint8_t> whole = fileBytes(books.output);

    // The fixed seed repeats the same random numbers in every run of the test, though what a kill
    // interrupts still depends on timing.
    std::mt19937 random(20261223);
    const long kills = countFromEnvironment("TALVERO_KILLS", 40);
    long failures = 0;
    for (long kill = 0; kill < kills; ++kill) {
      restoreTree(books.root, initial);
      // The time given is one and a half times the measured run, 3000 for 2000 microseconds, which
      // leaves room for exports slower than the measured one.
      killAtRandomInstant(
          [&books] {
            std::string ignored;
            books.run(ignored);
          },
          runMicroseconds * 3 / 2, random);
      const std::vector<uint8_t> now = fileBytes(books.output);
      // A killed run returns no exit code, so the old file and the whole new one are equally right
      // here.
      if (books.otherFiles() != untouched || (now != whole && now != std::vector<uint8_t>{'a', 'l', 't'})) {
        ++failures;
        ADD_FAILURE() << "kill " << kill << " left a file in between or touched the books";
      }
    }
    std::printf("export killed: %ld kills, %ld failures\n", kills, failures);
  }
}
