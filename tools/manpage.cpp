// manpage SOURCE OUTPUT: turns a manual page written in the plain form of doc/man into roff
// (man macros). The form, line by line:
//   first line      NAME SECTION DATE            e.g. "talvero-check 1 Dezember 2026"
//   second line     the one-line summary for the NAME section
//   "# TITLE"       a section
//   ": TERM"        a tagged paragraph (an option, a file, an exit code); the lines below it,
//                   up to a blank line, describe it
//   four blanks     a line of an example, shown as it is
//   blank line      a new paragraph
//   **bold**, *italic*; "\*" is a plain star. Any other character is itself: a hyphen inside
//   bold or italic text or an example is a minus sign (\-), as command lines need.
// Non-ASCII characters are written as groff's \[uXXXX], so the page reads the same whatever
// the reader's locale and whether or not the man program runs preconv.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf8.hpp"
#include "wholefile.hpp"

namespace {

bool failed = false;
std::string sourceName;

void complain(int line, const std::string& why) {
  std::fprintf(stderr, "manpage: %s:%d: %s\n", sourceName.c_str(), line, why.c_str());
  failed = true;
}

// One UTF-8 sequence from text at i; answers the code point and moves i past it, or -1.
long codePoint(const std::string& text, size_t& i) {
  char32_t code = 0;
  return decodeCodePoint(text, i, code) ? static_cast<long>(code) : -1;
}

// A line of text in roff: escapes, fonts and the characters beyond ASCII.
std::string inlineText(const std::string& text, int line, bool literal) {
  std::string out;
  bool bold = false;
  bool italic = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (!literal && c == '\\' && i + 1 < text.size() && text[i + 1] == '*') {
      out += '*';
      i += 2;
    } else if (!literal && c == '*' && i + 1 < text.size() && text[i + 1] == '*' && !italic) {
      bold = !bold;
      out += bold ? "\\fB" : "\\fR";
      i += 2;
    } else if (!literal && c == '*' && !bold) {
      italic = !italic;
      out += italic ? "\\fI" : "\\fR";
      ++i;
    } else if (c == '\\') {
      out += "\\e";
      ++i;
    } else if (c == '-') {
      out += literal || bold || italic ? "\\-" : "-";
      ++i;
    } else if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
      ++i;
    } else {
      const long value = codePoint(text, i);
      if (value < 0) {
        complain(line, "no UTF-8 text");
        return out;
      }
      char escape[32];
      std::snprintf(escape, sizeof escape, "\\[u%04lX]", value);
      out += escape;
    }
  }
  if (bold || italic) complain(line, "a ** or * is not closed");
  // A line that opens with a dot or an apostrophe would be read as a request.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: manpage SOURCE OUTPUT\n");
    return 2;
  }
  const std::string path = argv[1];
  sourceName = path.substr(path.find_last_of('/') + 1);
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "manpage: %s: cannot be read\n", path.c_str());
    return 1;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() < 2) {
    std::fprintf(stderr, "manpage: %s: needs a title line and a summary line\n", sourceName.c_str());
    return 1;
  }

  std::istringstream title(lines[0]);
  std::string name, section, date;
  title >> name >> section;
  std::getline(title >> std::ws, date);
  if (name.empty() || section.empty() || date.empty()) complain(1, "the title line is NAME SECTION DATE");

  std::ostringstream out;
  out << ".\\\" Generated from " << sourceName << " by tools/manpage.cpp; edit that file, not this one.\n";
  out << ".TH " << upper(name) << ' ' << section << " \"" << inlineText(date, 1, true) << "\" \"Talvero\" "
      << "\"Talvero-Handbuch\"\n";
  // groff's hyphenation patterns are English ones: German words would be broken wrongly.
  out << ".nh\n";
  out << ".SH NAME\n" << inlineText(name, 1, true) << " \\- " << inlineText(lines[1], 2, false) << '\n';

  // A paragraph break is written only before the text that follows it.
  bool paragraphDue = false;
  bool inExample = false;
  bool sectionOpen = false;
  for (size_t k = 2; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    const int number = static_cast<int>(k + 1);
    const bool exampleLine = line.rfind("    ", 0) == 0;
    if (inExample && !exampleLine) {
      out << ".fi\n.RE\n";
      inExample = false;
    }
    if (line.empty()) {
      paragraphDue = true;
    } else if (line.rfind("# ", 0) == 0) {
      const std::string heading = line.substr(2);
      out << ".SH " << (heading.find(' ') == std::string::npos ? heading : "\"" + heading + "\"") << '\n';
      paragraphDue = false;
      sectionOpen = true;
    } else if (!sectionOpen) {
      complain(number, "text before the first section");
    } else if (line.rfind(": ", 0) == 0) {
      out << ".TP\n" << inlineText(line.substr(2), number, false) << '\n';
      paragraphDue = false;
    } else if (exampleLine) {
      if (!inExample) {
        out << ".PP\n.RS 4\n.nf\n";
        inExample = true;
      }
      out << inlineText(line.substr(4), number, true) << '\n';
      paragraphDue = false;
    } else {
      if (paragraphDue) out << ".PP\n";
      paragraphDue = false;
      out << inlineText(line, number, false) << '\n';
    }
  }
  if (inExample) out << ".fi\n.RE\n";
  if (failed) return 1;

  return writeWholeFile("manpage", argv[2], out.str()) ? 0 : 1;
}
