/*
 * Stateless text functions: some cut or normalise a statement's text, the others build German
 * messages from it. The message builders lean on each other: an amount out of range is quoted
 * through quotedText, and the refusal of an empty file ends with the formats read. That refusal is
 * returned, so throwing it is left to the caller.
 */
#include "exchange/statement.hpp"

#include "accounts/amounttext.hpp"

std::string statementErrorLine(const StatementError& error) {
  return error.file + (error.where.empty() ? "" : ", " + error.where) + ": " + error.text;
}

std::string singleBlanks(std::string_view text) {
  std::string result;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // A blank is only noted here and written before the next other character, so none leads or
      // trails.
      blank = !result.empty();
    } else {
      if (blank) result += ' ';
      blank = false;
      result += c;
    }
  }
  return result;
}

// On false, `value` keeps the digits read so far ("12x" leaves 12). More than nine digits can
// overflow the int.
bool readDigits(std::string_view text, size_t from, size_t count, int& value) {
  value = 0;
  for (size_t at = from; at < from + count; ++at) {
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    value = value * 10 + (text[at] - '0');
  }
  return true;
}

namespace {

const char* const sepaKeys[] = {"EREF+", "KREF+", "MREF+", "CRED+", "DEBT+", "SVWZ+", "ABWA+", "ABWE+",
                                "IBAN+", "BIC+",  "COAM+", "OAMT+", "SQTP+", "PURP+", "SVCL+"};

}  // namespace

std::string sepaMemo(const std::string& purpose) {
  const size_t memo = purpose.find("SVWZ+");
  if (memo == std::string::npos) return purpose;
  const size_t from = memo + 5;
  size_t end = purpose.size();
  // The nearest key of any kind ends the memo, whatever the table's order: "EREF+1SVWZ+RentABWA+X"
  // gives "Rent".
  for (const char* key : sepaKeys) {
    const size_t next = purpose.find(key, from);
    if (next != std::string::npos && next < end) end = next;
  }
  return purpose.substr(from, end - from);
}

std::string quotedText(std::string_view text) {
  constexpr size_t most = 40;
  size_t end = text.size();
  if (text.size() > most) {
    // text[end] is the first byte left out; while it continues a character, the cut moves back,
    // from 40 to 39 for a two-byte character starting at byte 39.
    end = most;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  std::string quoted(text.substr(0, end));
  for (char& c : quoted)
    if (c == '\r' || c == '\n') c = ' ';  // the message stays one line
  return end < text.size() ? quoted + "..." : quoted;
}

// The result points into `text`, which must outlive it.
std::string_view leadingCharacters(std::string_view text, size_t count) {
  size_t end = 0;
  for (size_t characters = 0; end < text.size() && characters < count; ++characters) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

bool blankText(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string statementFormatsRead() {
  return "Talvero liest Kontoausz\xC3\xBCge als CSV der bekannten Banken, als camt.053 (und camt.052) und als MT940";
}

StatementError emptyFileError(const std::string& file) {
  return StatementError{file, "", "eine leere Datei; " + statementFormatsRead()};
}

std::string amountOutOfRangeText(std::string_view written) {
  // The literal is split after \x9F because the "e" that follows would be read as another hex
  // digit.
  return "der Betrag \"" + quotedText(written) + "\" ist au\xC3\x9F" "erhalb des Bereichs, den eine Buchung fasst (" +
         groupedAmountText(-AmountLimit) + " bis " + groupedAmountText(AmountLimit) + ")";
}
