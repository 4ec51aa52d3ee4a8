// talvero-import: the bank's account statements (CSV, CAMT.053, MT940) booked into an account,
// those entries left out that the account already holds. Exit code 0 when the statements were
// booked (or, in a dry run, shown), 1 when nothing was changed, 2 for a wrong command line.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "exchange/camtstatement.hpp"
#include "exchange/csvheader.hpp"
#include "exchange/csvrules.hpp"
#include "exchange/csvstatement.hpp"
#include "exchange/mt940statement.hpp"
#include "exchange/statementfile.hpp"
#include "exchange/statementimport.hpp"
#include "platform/commandline.hpp"
#include "platform/today.hpp"
#include "store/fileerror.hpp"
#include "store/oscalls.hpp"
#include "store/settings.hpp"

namespace {

const char* const Usage =
    "Aufruf: talvero-import --account N [--format csv|camt|mt940] [--profile NAME|--rules DATEI]\n"
    "                       [--iban IBAN] [--window TAGE] [--dry-run] [--from TT.MM.JJJJ] DATEI...\n"
    "                       [VERZEICHNIS]";

// Filled by readArguments, then read twice: main opens the named files from it, and
// readStatementFiles picks each file's format and CSV profile by it. The paths stay as typed
// because they also name the file in error messages.
struct CommandLine {
  ImportRequest request;
  // Tells a typed "--format csv" from the default Csv; without it each file's format is guessed
  // from its bytes.
  bool formatGiven = false;
  StatementFormat format = StatementFormat::Csv;
  std::string profile;
  std::string rulesFile;  // as given
  std::string iban;
  std::vector<std::string> files;  // as given
  const char* directory = nullptr;
};

// False also when the stat fails, so a mistyped name passes as a statement file and is reported
// when main reads it. A symbolic link to a directory counts as a directory.
bool isDirectory(const std::string& path) {
  struct stat status{};
  return osCalls.stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// "05.03.2026" as a date number; 0 when it names no day of the years a booking can hold.
DateNumber dayNumber(const std::string& text) {
  // The length comes first, since the fixed positions below rely on ten characters. Once the
  // digits are checked too, std::stoi cannot throw: "05.03.2026" gives 2026 * 10000 + 3 * 100 + 5
  // = 20260305, while "5.3.2026" gives 0.
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return 0;
  for (const size_t k : {0, 1, 3, 4, 6, 7, 8, 9})
    if (text[k] < '0' || text[k] > '9') return 0;
  const int day = std::stoi(text.substr(0, 2));
  const int month = std::stoi(text.substr(3, 2));
  const int year = std::stoi(text.substr(6, 4));
  // The month is tested before daysInMonth is asked about it. 29.02.2025 fails on the day and
  // gives 0.
  if (!inStoredYears(year) || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return 0;
  return year * 10000 + month * 100 + day;
}

// Answers -1 to go on, else the exit code.
int readArguments(int argc, char** argv, CommandLine& line) {
  // Returns 2 every time, so a caller can print the reason with the usage text and leave in one
  // statement.
  const auto wrong = [](const std::string& why) {
    std::fprintf(stderr, "%s\n%s\n", why.c_str(), Usage);
    return 2;
  };
  std::vector<std::string> positional;
  // Kept beside positional because line.directory is a bare pointer: one into the string in
  // positional would dangle after pop_back.
  const char* last = nullptr;
  for (const ScannedArgument& scanned :
       scanArguments(argc, argv, {"--dry-run"}, {"--account", "--format", "--profile", "--rules", "--iban", "--window", "--from"})) {
    if (const int answer = commonAnswer(scanned, Usage); answer >= 0) return answer;
    if (scanned.kind == ArgumentKind::Plain) {
      positional.push_back(scanned.text);
      last = scanned.text;
      continue;
    }
    const std::string& argument = scanned.name;
    const std::string& value = scanned.value;
    if (argument == "--dry-run") {
      line.request.dryRun = true;
      continue;
    }
    if (argument == "--account") {
      // At most four digits keep std::stoi from throwing or overflowing. Leading zeros are
      // accepted, so "0001" is account 1.
      if (value.empty() || value.size() > 4 || value.find_first_not_of("0123456789") != std::string::npos)
        return wrong("--account nennt eine Kontonummer wie 1.");
      line.request.account = std::stoi(value);
      // 0 also stands for "no --account given" in the check after the loop, so a typed 0 gets its
      // own message here.
      if (line.request.account == 0) return wrong("--account 0 gibt es nicht: die Konten z\xC3\xA4hlen ab 1.");
    } else if (argument == "--format") {
      if (value == "csv") line.format = StatementFormat::Csv;
      else if (value == "camt") line.format = StatementFormat::Camt;
      else if (value == "mt940") line.format = StatementFormat::Mt940;
      else return wrong("--format ist csv, camt oder mt940.");
      line.formatGiven = true;
    } else if (argument == "--profile") {
      // Checked while reading the arguments, so an unknown name is refused with the list of valid
      // ones before any file is opened.
      if (!findCsvProfile(value)) {
        std::string names;
        for (const CsvProfile& profile : builtInCsvProfiles()) names += (names.empty() ? "" : ", ") + profile.name;
        return wrong("Ein Profil " + printableText(value) + " gibt es nicht (Profile: " + names + ").");
      }
      line.profile = value;
    } else if (argument == "--rules") {
      if (value.empty()) return wrong("--rules nennt eine Datei.");
      line.rulesFile = value;
    } else if (argument == "--iban") {
      if (value.empty()) return wrong("--iban nennt eine IBAN.");
      line.iban = value;
    } else if (argument == "--window") {
      if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != std::string::npos)
        return wrong("--window nennt die Tage von 0 bis 99, die eine Buchung vom Eintrag abliegen darf.");
      line.request.windowDays = std::stoi(value);
    } else if (argument == "--from") {
      line.request.from = dayNumber(value);
      if (line.request.from == 0) return wrong("--from nennt einen Tag wie 01.03.2026.");
    }
  }
  // Rules that join several options wait until the loop is done, since options may come in any
  // order.
  if (line.request.account == 0) return wrong("--account fehlt.");
  if (!line.profile.empty() && !line.rulesFile.empty()) return wrong("--profile oder --rules, nicht beide.");
  // Without --format a profile is accepted here, but the guess still decides per file: one taken
  // for CAMT or MT940 is read without the profile.
  if ((!line.profile.empty() || !line.rulesFile.empty()) && line.formatGiven && line.format != StatementFormat::Csv)
    return wrong("--profile und --rules gelten nur f\xC3\xBCr CSV.");
  // The last argument is the installation directory when it is one.
  if (!positional.empty() && isDirectory(positional.back())) {
    line.directory = last;
    positional.pop_back();
  }
  // The directory is already taken off, so a command line naming nothing but an installation
  // directory ends here. The loop below then refuses directories in any other place.
  if (positional.empty()) return wrong("Keine Datei genannt.");
  for (const std::string& file : positional)
    if (isDirectory(file)) return wrong(printableText(file) + " ist ein Verzeichnis, kein Kontoauszug.");
  line.files = positional;
  return -1;
}

// Every file named, read whole before the books are locked.
struct StatementFiles {
  std::string rules;
  // statements[k] holds the bytes of line.files[k]; readStatementFiles relies on the two lists
  // keeping the same order.
  std::vector<std::string> statements;
};

// Parses the bytes already in memory, without opening a file, and returns the statements of all
// files in command line order. One file may yield several. Throws StatementError when no profile
// fits.
std::vector<Statement> readStatementFiles(const CommandLine& line, const StatementFiles& files) {
  // Declared outside the loop because profile may point to it for each CSV file.
  CsvProfile rules;
  if (!line.rulesFile.empty()) rules = readCsvRules(files.rules, line.rulesFile);
  std::vector<Statement> statements;
  for (size_t k = 0; k < files.statements.size(); ++k) {
    const std::string& file = line.files[k];
    const std::string& bytes = files.statements[k];
    // Guessed anew for each file, so one run can mix CSV, CAMT and MT940; a given --format holds
    // for all of them.
    const StatementFormat format = line.formatGiven ? line.format : guessStatementFormat(bytes);
    std::vector<Statement> read;
    if (format == StatementFormat::Camt) {
      read = readCamtStatements(bytes, file, line.iban);
    } else if (format == StatementFormat::Mt940) {
      read = readMt940Statements(bytes, file, line.iban);
    } else {
      // readArguments lets at most one of --rules and --profile through. With neither, the profile
      // is detected from the file itself, which may find none and leave a null pointer.
      const CsvProfile* profile = !line.rulesFile.empty() ? &rules
                                  : !line.profile.empty() ? findCsvProfile(line.profile)
                                                          : detectCsvProfile(bytes);
      if (!profile)
        throw StatementError{file, "",
                             "die Spalten passen zu keinem bekannten Profil; bitte mit --profile oder --rules angeben"};
      read.push_back(readCsvStatement(bytes, file, *profile));
    }
    statements.insert(statements.end(), read.begin(), read.end());
  }
  return statements;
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
  // Named relative to where the program was started, and read before the books are locked.
  StatementFiles files;
  // One unreadable file ends the run with 1 before importStatements is called, so nothing is
  // booked from the others either.
  try {
    if (!line.rulesFile.empty()) files.rules = fileText(line.rulesFile, line.rulesFile);
    for (const std::string& file : line.files) files.statements.push_back(fileText(file, file));
  } catch (const StatementError& error) {
    std::fprintf(stderr, "%s\n", printableText(statementErrorLine(error)).c_str());
    return 1;
  }

  std::string report;
  std::string message;
  // Flushes on each call, so that a full disk or closed pipe shows in the returned bool instead of
  // staying hidden in the buffer until exit.
  const auto toStandardOutput = [](const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  };
  // The parsing goes in as a callback that holds line and files by reference; both live in main
  // and outlast the call. The returned number becomes the exit code unchanged.
  const int code = importStatements(
      dir, line.request, [&line, &files] { return readStatementFiles(line, files); }, report, message,
      toStandardOutput);
  if (code != 0) std::fprintf(stderr, "%s", message.c_str());
  return code;
}
