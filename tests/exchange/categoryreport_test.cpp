// talvero-kategorien's work under failing calls: whatever call fails, the answer is a refusal
// with its reason or the whole table, and the books are untouched.
#include "exchange/categoryreport.hpp"

#include <gtest/gtest.h>

#include <string>

#include "store/changeset.hpp"
#include "support/books.hpp"
#include "support/faultinjection.hpp"
#include "support/tempdir.hpp"

// A run without a failure gives the reference table and the number of calls it takes; then each
// call in turn fails, once per kind of fault, and every answer is held against that reference.
// Both modes go through it, so --open and the table keep the same promise.
TEST(CategoryReport, AFailingCallIsARefusalOrTheWholeTable) {
  LaunchedInstallation books{{{"GIRO", "100.00", 100}, {"SPAR", "5.00", 5}}};
  // The path ends in its separator, as joining "kategorien.txt" straight to it below shows; root
  // goes without it.
  const std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  writeBookingFile("konto1.dat", "GIRO", "100.00", 100,
                   {bookingOf("1.1.26", "MIETE", -40, 2), bookingOf("2.2.26", "UMBUCHUNG", -10),
                    bookingOf("3.3.26", "REWE", -7), bookingOf("4.4.26", "KINO", -9)},
                   true);
  writeBookingFile("konto2.dat", "SPAR", "5.00", 5, {bookingOf("2.2.26", "UMBUCHUNG", 10)}, true);
  writeBookingFile("ablage1.dat", "", "", 0, {bookingOf("1.6.25", "REWE", -1)}, false);
  const std::string rules = "Wohnen: MIETE\nLebensmittel: REWE\nBudget Wohnen: 50\n";
  writeFileBytes(books.dir.path + "kategorien.txt", std::vector<uint8_t>(rules.begin(), rules.end()));
  // Taken after the last fixture file is written, since any later difference counts as a change to
  // the books.
  const auto initial = treeSnapshot(root);

  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "--open" : "the table");
    const CategoryRequest request{2026, open, 80};
    std::string whole;
    std::string message;
    // Number 0 lets every call through yet still counts them; the count must be read before
    // stopInjecting.
    injectFaults(0, Fault::Error);
    ASSERT_EQ(categoryReport(root, request, 2026, "2026-12-23", whole, message), 0) << message;
    const long calls = callsCounted();
    stopInjecting();
    discardChanges();
    ASSERT_NE(whole.find(open ? "KINO" : "Wohnen"), std::string::npos) << whole;

    long bad = 0;
    for (const Fault fault : {Fault::Error, Fault::Short})
      for (long n = 1; n <= calls; n += countFromEnvironment("TALVERO_FAULT_STRIDE", 1)) {
        std::string text;
        injectFaults(n, fault);
        const int code = categoryReport(root, request, 2026, "2026-12-23", text, message);
        stopInjecting();
        discardChanges();
        // Bad are a success with another table, a refusal without a message or with part of a
        // table left in text, and any change on disk.
        if ((code == 0 && text != whole) || (code != 0 && (message.empty() || !text.empty())) ||
            treeSnapshot(root) != initial) {
          ++bad;
          ADD_FAILURE() << "call " << n << " of " << calls << " failing: exit code " << code << ", " << message;
        }
      }
    std::printf("categories under failing calls: %ld calls, %ld bad outcomes\n", calls, bad);
  }
}
