// handbook OUTPUT PICTURES VERSION CHAPTER...: turns the handbook's chapters, written in the
// plain form below, into one self-contained HTML page in German: inline CSS, no script, each
// picture embedded as a data: URI, a table of contents, printable on A4. The form, line by
// line (the plain form of doc/man, see tools/manpage.cpp, with what a handbook needs more):
//   "# TITLE"              the chapter's title, the file's first line
//   "## TITLE"             a section of the chapter
//   blank line             a new paragraph
//   "- "                   an item of a list; lines below it indented by two blanks go on with it
//   "1. ", "2. " ...       a step of a numbered list, continued the same way
//   ": TERM"               a term (a key, a menu item, a file); the lines below it, up to a
//                          blank line, describe it
//   "![CAPTION](NAME)"     the picture PICTURES/NAME.png, numbered, with its caption
//   "```sh" ... "```"      shell commands, one a line, shown as they are; the documents' test
//                          (tests/doc/commands_test.sh) runs each
//   "```" ... "```"        other text shown as it is (what a program prints, a rules file)
//   **bold**, *italic*, `code`; "\*" is a plain star, "\`" a plain backquote.
// A picture that is not there, a fence or a ** left open fail the build, naming file and line.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "wholefile.hpp"

namespace {

bool failed = false;

void complain(const std::string& file, int line, const std::string& why) {
  std::fprintf(stderr, "handbook: %s:%d: %s\n", file.c_str(), line, why.c_str());
  failed = true;
}

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A line of running text: the markup of bold, italic and code, everything else escaped.
std::string inlineText(const std::string& text, const std::string& file, int line) {
  std::string out;
  bool bold = false;
  bool italic = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '*' || text[i + 1] == '`')) {
      out += text[i + 1];
      i += 2;
    } else if (c == '`') {
      const size_t end = text.find('`', i + 1);
      if (end == std::string::npos) {
        complain(file, line, "a ` is not closed");
        return out;
      }
      out += "<code>" + escaped(text.substr(i + 1, end - i - 1)) + "</code>";
      i = end + 1;
    } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '*' && !italic) {
      bold = !bold;
      out += bold ? "<strong>" : "</strong>";
      i += 2;
    } else if (c == '*' && !bold) {
      italic = !italic;
      out += italic ? "<em>" : "</em>";
      ++i;
    } else {
      out += escaped(std::string(1, c));
      ++i;
    }
  }
  if (bold || italic) complain(file, line, "a ** or * is not closed");
  return out;
}

std::string base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += digits[(v >> shift) & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool readFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return true;
}

// The page being written: its body, its table of contents and its counters.
struct Page {
  std::string pictures;  // the directory of NAME.png
  std::ostringstream body;
  std::ostringstream contents;
  int chapter = 0;
  int section = 0;
  int figure = 0;
};

// The length of a numbered step's mark ("12. "), 0 when the line opens no step.
size_t stepMark(const std::string& line) {
  size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  return digits > 0 && line.compare(digits, 2, ". ") == 0 ? digits + 2 : 0;
}

// What the block being read is; text lines join the open paragraph, list item or term.
enum class Open { Nothing, Paragraph, Item, Step, Description };

void close(Page& page, Open& open) {
  switch (open) {
    case Open::Paragraph: page.body << "</p>\n"; break;
    case Open::Item: page.body << "</li>\n</ul>\n"; break;
    case Open::Step: page.body << "</li>\n</ol>\n"; break;
    case Open::Description: page.body << "</dd>\n</dl>\n"; break;
    default: break;
  }
  open = Open::Nothing;
}

void picture(Page& page, const std::string& line, const std::string& file, int number) {
  const size_t middle = line.find("](");
  if (middle == std::string::npos || line.back() != ')') {
    complain(file, number, "a picture is written ![CAPTION](NAME)");
    return;
  }
  const std::string caption = line.substr(2, middle - 2);
  const std::string name = line.substr(middle + 2, line.size() - middle - 3);
  std::string png;
  if (!readFile(page.pictures + "/" + name + ".png", png) || png.compare(1, 3, "PNG") != 0) {
    complain(file, number, "no picture " + page.pictures + "/" + name + ".png");
    return;
  }
  ++page.figure;
  page.body << "<figure id=\"bild-" << escaped(name) << "\">\n<img src=\"data:image/png;base64," << base64(png)
            << "\" width=\"640\" height=\"480\" alt=\"" << escaped(caption) << "\">\n<figcaption>Bild "
            << page.figure << ": " << inlineText(caption, file, number) << "</figcaption>\n</figure>\n";
}

// One chapter file into the page.
void chapter(Page& page, const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    complain(file, 0, "cannot be read");
    return;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  if (lines.empty() || lines[0].rfind("# ", 0) != 0) {
    complain(file, 1, "a chapter opens with \"# TITLE\"");
    return;
  }
  ++page.chapter;
  page.section = 0;
  const std::string id = "kapitel-" + std::to_string(page.chapter);
  const std::string title = inlineText(lines[0].substr(2), file, 1);
  page.body << "<section id=\"" << id << "\">\n<h2>" << page.chapter << " " << title << "</h2>\n";
  page.contents << "<li><a href=\"#" << id << "\">" << page.chapter << " " << title << "</a>";
  bool sections = false;

  Open open = Open::Nothing;
  for (size_t k = 1; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    const int number = static_cast<int>(k + 1);
    if (line.rfind("```", 0) == 0) {
      close(page, open);
      const bool commands = line == "```sh";
      if (!commands && line != "```") complain(file, number, "a fence is ``` or ```sh");
      page.body << (commands ? "<pre class=\"befehle\">" : "<pre>");
      size_t end = k + 1;
      for (; end < lines.size() && lines[end] != "```"; ++end) {
        if (commands) page.body << "<span class=\"befehl\">" << escaped(lines[end]) << "</span>\n";
        else page.body << escaped(lines[end]) << '\n';
      }
      if (end == lines.size()) complain(file, number, "the ``` is not closed");
      page.body << "</pre>\n";
      k = end;
    } else if (line.empty()) {
      close(page, open);
    } else if (line.rfind("## ", 0) == 0) {
      close(page, open);
      ++page.section;
      const std::string sectionId = id + "-" + std::to_string(page.section);
      const std::string heading = std::to_string(page.chapter) + "." + std::to_string(page.section) + " " +
                                  inlineText(line.substr(3), file, number);
      page.body << "<h3 id=\"" << sectionId << "\">" << heading << "</h3>\n";
      page.contents << (sections ? "" : "\n<ul>\n") << "<li><a href=\"#" << sectionId << "\">" << heading
                    << "</a></li>\n";
      sections = true;
    } else if (line.rfind("# ", 0) == 0) {
      complain(file, number, "one chapter a file");
    } else if (line.rfind("![", 0) == 0) {
      close(page, open);
      picture(page, line, file, number);
    } else if (line.rfind("- ", 0) == 0) {
      if (open == Open::Item) page.body << "</li>\n";
      else {
        close(page, open);
        page.body << "<ul>\n";
      }
      page.body << "<li>" << inlineText(line.substr(2), file, number);
      open = Open::Item;
    } else if (const size_t mark = stepMark(line); mark > 0) {
      if (open == Open::Step) page.body << "</li>\n";
      else {
        close(page, open);
        page.body << "<ol>\n";
      }
      page.body << "<li>" << inlineText(line.substr(mark), file, number);
      open = Open::Step;
    } else if (line.rfind(": ", 0) == 0) {
      if (open == Open::Description) page.body << "</dd>\n";
      else {
        close(page, open);
        page.body << "<dl>\n";
      }
      page.body << "<dt>" << inlineText(line.substr(2), file, number) << "</dt>\n<dd>";
      open = Open::Description;
    } else if ((open == Open::Item || open == Open::Step) && line.rfind("  ", 0) == 0) {
      page.body << '\n' << inlineText(line.substr(2), file, number);
    } else if (open == Open::Paragraph || open == Open::Description) {
      page.body << '\n' << inlineText(line, file, number);
    } else {
      close(page, open);
      page.body << "<p>" << inlineText(line, file, number);
      open = Open::Paragraph;
    }
  }
  close(page, open);
  page.body << "</section>\n";
  page.contents << (sections ? "</ul>\n" : "") << "</li>\n";
}

const char* const Style = R"(
body { font-family: "DejaVu Serif", Georgia, serif; line-height: 1.45; color: #000; background: #fff;
       max-width: 46em; margin: 0 auto; padding: 1em 1.5em 3em; }
h1, h2, h3, figcaption, nav { font-family: "DejaVu Sans", Arial, sans-serif; }
h1 { font-size: 2em; margin-bottom: 0.2em; }
h2 { font-size: 1.5em; margin-top: 2.2em; border-bottom: 2px solid #000; }
h3 { font-size: 1.15em; margin-top: 1.6em; }
.untertitel { margin-top: 0; color: #333; }
nav ul { list-style: none; padding-left: 1.2em; }
nav > ul { padding-left: 0; }
a { color: #003a8c; }
code, pre { font-family: "DejaVu Sans Mono", monospace; font-size: 0.92em; }
strong, code { white-space: nowrap; }
pre { background: #f2f2f2; border: 1px solid #999; padding: 0.6em 0.8em; overflow-x: auto; }
pre.befehle { border-left: 4px solid #003a8c; }
pre:not(.befehle) { white-space: pre-wrap; overflow-wrap: anywhere; }
.befehl::before { content: "$ "; color: #666; user-select: none; }
dl { margin-left: 0; }
dt { font-weight: bold; margin-top: 0.5em; }
dd { margin-left: 1.5em; }
figure { margin: 1.5em 0; text-align: center; break-inside: avoid; }
figure img { max-width: 100%; height: auto; image-rendering: pixelated; border: 1px solid #000; }
figcaption { font-size: 0.9em; margin-top: 0.3em; }
@media print {
  @page { size: A4; margin: 18mm 16mm; }
  body { max-width: none; padding: 0; font-size: 10.5pt; }
  h2 { break-before: page; }
  nav h2, section:first-of-type h2 { break-before: auto; }
  a { color: #000; text-decoration: none; }
  pre { white-space: pre-wrap; }
}
)";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "Usage: handbook OUTPUT PICTURES VERSION CHAPTER...\n");
    return 2;
  }
  Page page;
  page.pictures = argv[2];
  for (int k = 4; k < argc; ++k) chapter(page, argv[k]);
  if (failed) return 1;

  std::ostringstream out;
  out << "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      << "<title>Talvero-Handbuch</title>\n<style>" << Style << "</style>\n</head>\n<body>\n"
      << "<header>\n<h1>Talvero-Handbuch</h1>\n<p class=\"untertitel\">Das Haushaltsbuch im eigenen Fenster, Version "
      << escaped(argv[3]) << "</p>\n</header>\n<nav>\n<h2>Inhalt</h2>\n<ul>\n"
      << page.contents.str() << "</ul>\n</nav>\n<main>\n" << page.body.str() << "</main>\n</body>\n</html>\n";

  return writeWholeFile("handbook", argv[1], out.str()) ? 0 : 1;
}
