#include "exchange/csvheader.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/csvencoding.hpp"
#include "exchange/csvfields.hpp"
#include "exchange/statement.hpp"

namespace {

constexpr int headerLinesLooked = 40;

// The columns of `profile` that `header` holds, and the first it lacks (nullptr: none).
int heldColumns(const std::vector<std::string>& header, const CsvProfile& profile, const CsvColumn*& missing) {
  int held = 0;
  missing = nullptr;
  for (const CsvColumn* column : {&profile.bookingDate, &profile.valueDate, &profile.amount, &profile.debit,
                                  &profile.credit, &profile.sign, &profile.payee, &profile.payer, &profile.purpose,
                                  &profile.status}) {
    if (!columnGiven(*column)) continue;
    if (columnIndex(*column, header) >= 0) {
      ++held;
    } else if (!missing) {
      missing = column;
    }
  }
  return held;
}

// The bytes of the first lines, where a header row is looked for.
std::string firstLines(const std::string& bytes) {
  int line = 1;
  return bytes.substr(0, afterLines(bytes, 0, headerLinesLooked, line));
}

// The line from `at` split by `separator` into header texts; false for a line that is no row
// of a header (a quoted field over several lines, too many fields).
bool headerRow(const std::string& text, size_t at, int line, char separator, std::vector<std::string>& texts) {
  size_t end = at;
  while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
  const std::string_view content = std::string_view(text).substr(at, end - at);
  CsvRow row;
  size_t from = 0;
  try {
    if (!nextRow(content, from, line, separator, "", row)) return false;
  } catch (const StatementError&) {
    return false;
  }
  texts = headerTexts(row.fields);
  return true;
}

// A line among the first, split by one of the separators into header texts.
struct HeaderCandidate {
  int line = 1;
  char separator = ';';
  std::vector<std::string> texts;
};

// Each of the first lines split by each separator, in the order of the lines.
std::vector<HeaderCandidate> headerCandidates(const std::string& text) {
  std::vector<HeaderCandidate> candidates;
  size_t at = 0;
  int line = 1;
  for (int looked = 0; looked < headerLinesLooked && at < text.size(); ++looked) {
    for (const char separator : {';', ',', '\t'}) {
      HeaderCandidate candidate{line, separator, {}};
      if (headerRow(text, at, line, separator, candidate.texts)) candidates.push_back(std::move(candidate));
    }
    at = afterLines(text, at, 1, line);
  }
  return candidates;
}

}  // namespace

int columnIndex(const CsvColumn& column, const std::vector<std::string>& header) {
  if (column.number > 0) return column.number - 1;
  for (const std::string& name : column.names) {
    for (size_t at = 0; at < header.size(); ++at) {
      if (header[at] == name) return static_cast<int>(at);
    }
  }
  return -1;
}

HeaderPlace findHeader(const std::string& text, const CsvProfile& profile) {
  const std::vector<char> separators =
      profile.separator != 0 ? std::vector<char>{profile.separator} : std::vector<char>{';', ',', '\t'};
  HeaderPlace best;
  best.line = profile.skipLines + 1;
  best.separator = separators.front();
  heldColumns({}, profile, best.missing);  // where no line holds any column, the first is missing
  // Whether the line from `at` is the header row.
  const auto headerAt = [&](size_t at, int line) {
    for (const char separator : separators) {
      std::vector<std::string> texts;
      if (!headerRow(text, at, line, separator, texts)) continue;
      const CsvColumn* missing = nullptr;
      const int held = heldColumns(texts, profile, missing);
      if (held > best.held) best = {at, line, separator, held, missing};
      if (held > 0 && !missing) return true;
    }
    return false;
  };
  if (profile.skipLines > 0) {
    int line = 1;
    const size_t at = afterLines(text, 0, profile.skipLines, line);
    if (at < text.size() && headerAt(at, line)) return best;
  }
  size_t at = 0;
  int line = 1;
  for (int looked = 0; looked < headerLinesLooked && at < text.size(); ++looked) {
    if ((profile.skipLines == 0 || line != profile.skipLines + 1) && headerAt(at, line)) return best;
    at = afterLines(text, at, 1, line);
  }
  return best;
}

const CsvProfile* detectCsvProfile(const std::string& bytes) {
  // The earliest header row; of the profiles it fits, the one that names the most columns.
  const std::string head = firstLines(bytes);
  const std::vector<HeaderCandidate> asWindows1252 = headerCandidates(utf8Text(head, CsvEncoding::Windows1252, false, ""));
  const std::vector<HeaderCandidate> asUtf8 = headerCandidates(utf8Text(head, CsvEncoding::Auto, false, ""));
  const CsvProfile* found = nullptr;
  int foundLine = 0, foundHeld = 0;
  for (const CsvProfile& profile : builtInCsvProfiles()) {
    for (const HeaderCandidate& candidate : profile.encoding == CsvEncoding::Windows1252 ? asWindows1252 : asUtf8) {
      if (profile.separator != 0 && candidate.separator != profile.separator) continue;
      const CsvColumn* missing = nullptr;
      const int held = heldColumns(candidate.texts, profile, missing);
      if (held == 0 || missing) continue;
      if (!found || candidate.line < foundLine || (candidate.line == foundLine && held > foundHeld)) {
        found = &profile;
        foundLine = candidate.line;
        foundHeld = held;
      }
      break;
    }
  }
  return found;
}
