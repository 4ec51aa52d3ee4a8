// CAMT statements (camt.053, camt.052) of arbitrary bytes, read as the import reads them: for
// whichever account the file holds, and for a chosen IBAN. The reader gives entries as its
// header promises them, or refuses with a StatementError; what it reads for no IBAN is what it
// reads for the IBAN of the file's one account; what it reads the import takes for CAMT.
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/camtstatement.hpp"
#include "exchange/statementimport.hpp"
#include "fuzzcheck.hpp"
#include "statementcheck.hpp"

namespace {

const std::string file = "auszug.xml";

bool sameEntries(const std::vector<Statement>& a, const std::vector<Statement>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (a[k].entries.size() != b[k].entries.size() || a[k].closingCents != b[k].closingCents) return false;
    for (size_t e = 0; e < a[k].entries.size(); ++e) {
      const StatementEntry &x = a[k].entries[e], &y = b[k].entries[e];
      if (x.cents != y.cents || x.where != y.where || x.payee != y.payee || x.purpose != y.purpose) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<Statement> any;
  const bool read = readOrRefused([&] { any = readCamtStatements(input, file, ""); }, file, input);
  if (read) {
    FUZZ_CHECK(!any.empty(), "read no statement of " + escaped(input.substr(0, 300)));
    checkStatements(any, input, file, 1000, 9999, "Ntry ");
    FUZZ_CHECK(guessStatementFormat(input) == StatementFormat::Camt, "read, but not taken for CAMT: " + escaped(input.substr(0, 300)));
  }
  std::vector<Statement> chosen;
  const std::string iban = "DE02120300000000202051";
  if (readOrRefused([&] { chosen = readCamtStatements(input, file, iban); }, file, input)) {
    FUZZ_CHECK(!chosen.empty(), "read no statement of " + escaped(input.substr(0, 300)));
    checkStatements(chosen, input, file, 1000, 9999, "Ntry ");
    FUZZ_CHECK(!read || sameEntries(any, chosen), "the IBAN of the one account changes what is read: " + escaped(input.substr(0, 300)));
  }
  return 0;
}
