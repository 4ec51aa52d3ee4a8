// talvero-kategorien: the categories that kategorien.txt gives the bookings, as a table of a
// year's months in the terminal's width with the budgets' use, or (--open) the payees no rule
// takes, largest sums first. Reads only; the books must pass the data check first. Exit code
// 0 when the text was printed, 1 when the books are in use or damaged or the rules refused,
// 2 for a wrong command line.
#include <cstdio>
#include <string>

#include "exchange/categoryreport.hpp"
#include "platform/commandline.hpp"
#include "platform/terminalwidth.hpp"
#include "platform/today.hpp"
#include "store/settings.hpp"

namespace {

const char* const Usage = "Aufruf: talvero-kategorien [--year JJJJ] [--open] [VERZEICHNIS]";

struct CommandLine {
  CategoryRequest request;
  const char* directory = nullptr;
};

// Answers -1 to go on, else the exit code.
int readArguments(int argc, char** argv, CommandLine& line) {
  const auto wrong = [](const std::string& why) {
    std::fprintf(stderr, "%s\n%s\n", why.c_str(), Usage);
    return 2;
  };
  for (const ScannedArgument& scanned : scanArguments(argc, argv, {"--open"}, {"--year"})) {
    if (const int answer = commonAnswer(scanned, Usage); answer >= 0) return answer;
    if (scanned.kind == ArgumentKind::Plain) {
      if (line.directory) return wrong("Nur ein Verzeichnis, bitte.");
      line.directory = scanned.text;
    } else if (scanned.name == "--open") {
      line.request.open = true;
    } else if (scanned.name == "--year") {
      // The books hold the years a two-digit year stands for, and no others.
      const std::string& value = scanned.value;
      if (value.size() != 4 || value.find_first_not_of("0123456789") != std::string::npos ||
          !inStoredYears(std::stoi(value)))
        return wrong("--year nennt ein Jahr von 1980 bis 2079 wie 2026.");
      line.request.year = std::stoi(value);
    }
  }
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
  line.request.width = terminalWidth();
  std::string text;
  std::string message;
  if (categoryReport(dir, line.request, today().year, isoToday(), text, message) != 0) {
    std::fprintf(stderr, "%s", message.c_str());
    return 1;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "Die Ausgabe konnte nicht ganz geschrieben werden.\n");
    return 1;
  }
  return 0;
}
