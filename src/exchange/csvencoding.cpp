#include "exchange/csvencoding.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "exchange/csvfields.hpp"
#include "exchange/statement.hpp"
#include "exchange/textencoding.hpp"

namespace {

const std::string byteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string utf8Text(const std::string& bytes, CsvEncoding encoding, bool strict, const std::string& file) {
  std::string_view body = bytes;  // a view: a statement of 64 MiB is copied once, into the text
  if (body.starts_with(byteOrderMark)) {
    body.remove_prefix(byteOrderMark.size());
    encoding = CsvEncoding::Utf8;
  }
  if (encoding == CsvEncoding::Windows1252) return windows1252ToUtf8(body);
  if (isValidUtf8(body)) return std::string(body);
  if (encoding == CsvEncoding::Auto || !strict) {
    // Line by line, as a UTF-8 sequence holds no line break: a UTF-8 export with one line
    // of another encoding keeps its header row, and the layout its header tells.
    std::string text;
    text.reserve(body.size() + body.size() / 8);
    for (size_t at = 0; at < body.size();) {
      const size_t end = std::min(body.find('\n', at), body.size() - 1) + 1;
      const std::string_view line = body.substr(at, end - at);
      if (isValidUtf8(line))
        text += line;
      else
        text += windows1252ToUtf8(line);
      at = end;
    }
    return text;
  }
  // A UTF-8 sequence holds no line break, so the first line that is not valid UTF-8 is found
  // line by line, a line ending at CR LF, LF or CR as the rows do.
  size_t at = 0;
  int line = 1;
  while (at < body.size()) {
    size_t end = at;
    while (end < body.size() && body[end] != '\n' && body[end] != '\r') ++end;
    if (!isValidUtf8(body.substr(at, end - at))) break;
    at = body.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    ++line;
  }
  throw StatementError{file, lineText(line), "die Zeile ist kein UTF-8"};
}
