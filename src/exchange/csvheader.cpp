#include "exchange/csvheader.hpp"

#include <cstddef>
#include <string>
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
  size_t at = 0;
  for (int line = 0; line < headerLinesLooked && at < bytes.size(); ++line) {
    const size_t end = bytes.find('\n', at);
    at = end == std::string::npos ? bytes.size() : end + 1;
  }
  return bytes.substr(0, at);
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
    size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    const std::string content = text.substr(at, end - at);
    for (const char separator : {';', ',', '\t'}) {
      try {
        const std::vector<CsvRow> rows = splitRows(content, 0, line, separator, "");
        if (!rows.empty()) candidates.push_back({line, separator, headerTexts(rows[0].fields)});
      } catch (const StatementError&) {
        // A quoted field over several lines is no header.
      }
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
    size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    const std::string content = text.substr(at, end - at);
    for (const char separator : separators) {
      std::vector<CsvRow> rows;
      try {
        rows = splitRows(content, 0, line, separator, "");
      } catch (const StatementError&) {
        continue;  // a quoted field over several lines is no header
      }
      if (rows.empty()) continue;
      const CsvColumn* missing = nullptr;
      const int held = heldColumns(headerTexts(rows[0].fields), profile, missing);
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
