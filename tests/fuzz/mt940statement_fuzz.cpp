// MT940 statements of arbitrary bytes, read as the import reads them: for whichever account the
// file holds, and for a chosen account. The reader gives entries as its header promises them
// (dates from two-digit years, a booking date a year off its value date at the turn of the
// year), or refuses with a StatementError; what it reads the import takes for MT940.
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/mt940statement.hpp"
#include "exchange/statementimport.hpp"
#include "fuzzcheck.hpp"
#include "statementcheck.hpp"

namespace {

const std::string file = "auszug.sta";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (const std::string account : {"", "DE02120300000000202051"}) {
    std::vector<Statement> statements;
    if (!readOrRefused([&] { statements = readMt940Statements(input, file, account); }, file, input)) continue;
    FUZZ_CHECK(!statements.empty(), "read no statement of " + escaped(input.substr(0, 300)));
    checkStatements(statements, input, file, 1979, 2080, "Zeile ");
    FUZZ_CHECK(guessStatementFormat(input) == StatementFormat::Mt940,
               "read, but not taken for MT940: " + escaped(input.substr(0, 300)));
  }
  return 0;
}
