// talvero-export: the books of an installation as a ledger/hledger journal, as CSV (for
// programs, or for a spreadsheet in a German locale) or as an HTML page with charts, on
// standard output or into a file. Reads only; the books must pass the data check first.
// Exit code 0 when everything was written, 1 when nothing or not all of it could be, 2 for
// a wrong command line.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/bookexport.hpp"
#include "platform/commandline.hpp"
#include "platform/today.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/datetext.hpp"
#include "store/durablewrite.hpp"
#include "store/fileerror.hpp"
#include "store/oscalls.hpp"
#include "store/recordfile.hpp"
#include "store/settings.hpp"

namespace {

const char* const Usage =
    "Aufruf: talvero-export [--format journal|csv|csv-de|html] [--accounts 1,3] [--from MM.JJJJ]\n"
    "                       [--to MM.JJJJ] [--archive] [-o DATEI] [VERZEICHNIS]";

struct CommandLine {
  ExportFormat format = ExportFormat::Journal;
  ExportOptions options;
  std::string outputFile;  // empty: standard output
  const char* directory = nullptr;
};

// "3.1995", "03.95": full year x 100 + month; 0 when it is no month.
int monthNumber(const std::string& text) {
  const size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 2) return 0;
  const std::string month = text.substr(0, dot);
  const std::string year = text.substr(dot + 1);
  if ((year.size() != 2 && year.size() != 4) || month.find_first_not_of("0123456789") != std::string::npos ||
      year.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const int m = std::stoi(month);
  if (m < 1 || m > 12) return 0;
  const int y = year.size() == 2 ? fullYear(std::stoi(year)) : std::stoi(year);
  return y * 100 + m;
}

bool accountList(const std::string& text, std::vector<int>& accounts) {
  size_t from = 0;
  while (from <= text.size()) {
    const size_t comma = std::min(text.find(',', from), text.size());
    const std::string number = text.substr(from, comma - from);
    if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos) return false;
    accounts.push_back(std::stoi(number));
    from = comma + 1;
  }
  return !accounts.empty();
}

// Answers -1 to go on, else the exit code.
int readArguments(int argc, char** argv, CommandLine& line) {
  const auto wrong = [](const std::string& why) {
    std::fprintf(stderr, "%s\n%s\n", why.c_str(), Usage);
    return 2;
  };
  for (const ScannedArgument& scanned : scanArguments(argc, argv, {"--archive"},
                                                      {"--format", "--accounts", "--from", "--to", "-o"})) {
    if (const int answer = commonAnswer(scanned, Usage); answer >= 0) return answer;
    if (scanned.kind == ArgumentKind::Plain) {
      if (line.directory) return wrong("Nur ein Verzeichnis, bitte.");
      line.directory = scanned.text;
      continue;
    }
    const std::string& argument = scanned.name;
    const std::string& value = scanned.value;
    if (argument == "--archive") {
      line.options.archive = true;
      continue;
    }
    if (argument == "--format") {
      // The CSV for German spreadsheets is a format of its own beside csv rather than an
      // option to it, so that no combination of options goes unused (a journal with a CSV form).
      const struct {
        const char* name;
        ExportFormat format;
      } formats[] = {{"journal", ExportFormat::Journal},
                     {"csv", ExportFormat::Csv},
                     {"csv-de", ExportFormat::CsvGerman},
                     {"html", ExportFormat::Html}};
      const auto named = std::find_if(std::begin(formats), std::end(formats),
                                      [&value](const auto& format) { return value == format.name; });
      if (named == std::end(formats)) return wrong("--format ist journal, csv, csv-de oder html.");
      line.format = named->format;
    } else if (argument == "--accounts") {
      if (!accountList(value, line.options.accounts)) return wrong("--accounts nennt Kontonummern wie 1,3.");
      // An account named twice would be exported twice, its balance doubled.
      std::vector<int> sorted = line.options.accounts;
      std::sort(sorted.begin(), sorted.end());
      if (const auto twice = std::adjacent_find(sorted.begin(), sorted.end()); twice != sorted.end())
        return wrong("--accounts nennt das Konto " + std::to_string(*twice) + " zweimal.");
    } else if (argument == "--from" || argument == "--to") {
      const int month = monthNumber(value);
      if (month == 0) return wrong(argument + " nennt einen Monat wie 03.1995.");
      (argument == "--from" ? line.options.fromMonth : line.options.toMonth) = month;
    } else if (argument == "-o") {
      if (value.empty()) return wrong("-o nennt eine Datei.");
      line.outputFile = value;
    }
  }
  if (line.options.fromMonth && line.options.toMonth && line.options.fromMonth > line.options.toMonth)
    return wrong("--from liegt nach --to.");
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  if (const int code = readArguments(argc, argv, line); code >= 0) return code;
  std::string error;
  const std::string dir = installationDirectory(line.directory, error);
  if (dir.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  // A file named relative to where the program was started, and never one the programs keep.
  // A name that cannot be made absolute is refused: left relative, it would be written
  // relative to the data directory the export goes into, over the books themselves.
  std::string output;
  if (!line.outputFile.empty()) {
    try {
      output = absolutePath(line.outputFile);
    } catch (const FileError&) {
      std::fprintf(stderr,
                   "Die Ausgabe %s l\xC3\xA4sst sich keinem Pfad zuordnen: das Verzeichnis, in dem talvero-export "
                   "gestartet wurde, ist nicht zu bestimmen (gel\xC3\xB6scht, nicht lesbar oder sein Pfad zu lang). "
                   "Bitte die Ausgabe mit vollem Pfad nennen.\n",
                   printableText(line.outputFile).c_str());
      return 2;
    }
    if (isBooksFile(installPathOf(dir), output)) {
      std::fprintf(stderr,
                   "Die Ausgabe darf keine Datei der Bücher ersetzen (tv.ini, talvero.jnl, kategorien.txt und das Verzeichnis daten "
                   "mit allem darin): %s\n",
                   printableText(output).c_str());
      return 2;
    }
  }

  ExportRequest request{line.options, line.format, output};
  // The journal goes out as it is written; once a write fails, the rest is not tried.
  bool written = true;
  const ExportSink toStandardOutput = [&written](const std::string& text) {
    if (written && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) written = false;
  };
  std::string message;
  if (exportBooks(dir, request, isoToday(), toStandardOutput, message) != 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s", message.c_str());
    return 1;
  }
  if (!output.empty()) return 0;
  if (!written || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "Die Ausgabe konnte nicht ganz geschrieben werden.\n");
    return 1;
  }
  return 0;
}
