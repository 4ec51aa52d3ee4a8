// CSV statements of arbitrary bytes. As the import reads them: the layout found from the header
// row, then read with it; and read with each built-in layout, as --profile names one. An input
// holding a NUL byte is a rules file (before it) and a statement read by its layout (after).
// Whatever the bytes, the reader gives entries as its header promises them or refuses with a
// StatementError; a layout found from the header row finds that row again when it reads.
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/csvheader.hpp"
#include "exchange/csvprofile.hpp"
#include "exchange/csvrules.hpp"
#include "exchange/csvstatement.hpp"
#include "fuzzcheck.hpp"
#include "statementcheck.hpp"

namespace {

const std::string file = "konto.csv";

// Reads `bytes` with `profile`; the text of the refusal, empty when it read.
std::string readWith(const std::string& bytes, const CsvProfile& profile) {
  std::string refusal;
  readOrRefused(
      [&] {
        try {
          const Statement statement = readCsvStatement(bytes, file, profile);
          FUZZ_CHECK(!statement.closingCents && !statement.closingDate, "a CSV statement with a closing balance");
          checkStatements({statement}, bytes, file, 1, 9999, "Zeile ");
        } catch (const StatementError& error) {
          refusal = error.text;
          throw;
        }
      },
      file, bytes);
  return refusal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (const size_t nul = input.find('\0'); nul != std::string::npos) {
    const std::string rules = input.substr(0, nul);
    CsvProfile profile;
    if (readOrRefused([&] { profile = readCsvRules(rules, "eigene.rules"); }, "eigene.rules", rules))
      readWith(input.substr(nul + 1), profile);
    return 0;
  }

  const CsvProfile* found = nullptr;
  try {
    found = detectCsvProfile(input);
  } catch (...) {
    fuzzFailure(__FILE__, __LINE__, "detectCsvProfile", "threw for " + escaped(input.substr(0, 300)));
  }
  if (found) {
    const std::string refusal = readWith(input, *found);
    FUZZ_CHECK(refusal != "die Kopfzeile fehlt" && refusal != "die Spalte fehlt in der Kopfzeile",
               found->name + " found, then " + escaped(refusal) + " for " + escaped(input.substr(0, 300)));
  }
  for (const CsvProfile& profile : builtInCsvProfiles())
    if (&profile != found) readWith(input, profile);
  return 0;
}
