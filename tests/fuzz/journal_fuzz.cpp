// Journals of arbitrary bytes, as the start reads talvero.jnl. Whatever the bytes, the reader
// either refuses them with a reason, or yields only plain names of the books' files: no
// path, no "..", nothing but kontoN, vorlN, ablageN (.dat, .bak), tv.ini and the two reports;
// and what it yields, written back as the program writes a journal, reads the same.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzcheck.hpp"
#include "store/changeset.hpp"
#include "store/recordfile.hpp"

namespace {

bool plainBookName(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
  if (name == "tv.ini" || name == "buchungen.txt" || name == "bilanz.txt") return true;
  for (const std::string prefix : {"konto", "vorl", "ablage"}) {
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    if (rest.size() < 5 || (rest.compare(rest.size() - 4, 4, ".dat") != 0 && rest.compare(rest.size() - 4, 4, ".bak") != 0))
      return false;
    const std::string digits = rest.substr(0, rest.size() - 4);
    if (digits.size() > 5 || digits[0] == '0') return false;
    for (char c : digits)
      if (c < '0' || c > '9') return false;
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<JournalStep> steps;
  std::string reason;
  if (!readJournal(text, steps, reason)) {
    FUZZ_CHECK(!reason.empty(), escaped(text) + " refused without a reason");
    return 0;
  }
  FUZZ_CHECK(reason.empty(), escaped(text) + " taken, but " + escaped(reason));
  std::string written;
  for (const JournalStep& step : steps) {
    FUZZ_CHECK(plainBookName(step.name), escaped(text) + " yields " + escaped(step.name));
    FUZZ_CHECK(isJournalName(step.name), escaped(step.name));
    written += step.erase ? "U\t" + step.name + "\n" : "R\t" + step.name + "~\t" + step.name + "\n";
  }
  FUZZ_CHECK(written == text, escaped(text) + " reads as " + escaped(written));
  return 0;
}
