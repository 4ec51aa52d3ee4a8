// talvero-check [DIR]: checks an installation's files against the rules they keep and says,
// one line each, what is broken (at most 20 lines a file, the category rules of kategorien.txt
// too), and the notes that leave the books whole. Changes nothing. Exit code 0 when nothing is broken, 1 otherwise, 2 for a wrong
// command line or a directory that holds no installation, the DOS run-time error number when
// something cannot be read. Checks nothing while tv runs on the books (1).
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "accounts/datacheck.hpp"
#include "exchange/categories.hpp"
#include "platform/commandline.hpp"
#include "platform/printabletext.hpp"
#include "store/accountfiles.hpp"
#include "store/fileerror.hpp"
#include "store/settings.hpp"

namespace {

// No such name in the directory, or no such directory. A path that cannot be looked into
// for another reason (through a file, a loop of links, no permission) is the run-time error
// the check meets there.
bool missing(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) != 0 && errno == ENOENT;
}

}  // namespace

int main(int argc, char** argv) {
  const char* argument = nullptr;
  if (const int code = readCommandLine(argc, argv, "Aufruf: talvero-check [VERZEICHNIS]", argument); code >= 0)
    return code;
  std::string error;
  const std::string dir = installationDirectory(argument, error);
  if (dir.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  // Without its tv.ini a directory holds no books to check; a copy from the DOS PC still
  // has its TV.INI, which the installer adopts.
  if (missing(dir + "/" + SettingsFileName)) {
    const std::string shown = printableText(dir);
    if (missing(dir + "/" + DosSettingsFileName))
      std::fprintf(stderr, "In %s ist keine Talvero-Installation (keine %s).\n", shown.c_str(), SettingsFileName);
    else
      std::fprintf(stderr,
                   "In %s ist keine Talvero-Installation (keine %s, aber %s: eine Kopie vom alten PC, die "
                   "talvero-install %s übernimmt).\n",
                   shown.c_str(), SettingsFileName, DosSettingsFileName, shown.c_str());
    return 2;
  }
  std::vector<Finding> findings;
  try {
    // While tv runs the books may lie between two files of one change: a check then would
    // call sound books damaged. It says so and checks nothing, as the export does.
    const BooksSession session(installPathOf(dir), BooksAccess::Reading);
    if (!session.held) {
      std::fputs(BooksInUse, stderr);
      return 1;
    }
    findings = checkInstallation(dir);
    // The rules beside the books: every program that shows categories refuses broken ones.
    CategoryRules rules;
    if (CategoryRulesFault fault; !readCategoryRules(dir, rules, fault))
      findings.push_back({CategoriesFileName, -1, categoryFaultText(fault), false});
  } catch (const FileError& failure) {
    std::fprintf(stderr, "%s\n", fileErrorMessage(failure).c_str());
    return failure.code;
  }
  // A file of garbage breaks a rule in every record: its first lines say enough.
  constexpr int LinesPerFile = 20;
  for (size_t i = 0; i < findings.size();) {
    size_t end = i;
    while (end < findings.size() && findings[end].file == findings[i].file) ++end;
    const size_t shown = std::min(end - i, static_cast<size_t>(LinesPerFile));
    for (size_t k = i; k < i + shown; ++k) std::printf("%s\n", findingLine(findings[k]).c_str());
    if (end - i > shown)
      std::printf("%s: und %zu weitere Befunde\n", printableText(findings[i].file).c_str(), end - i - shown);
    i = end;
  }
  if (damaged(findings)) return 1;
  std::printf("Die Daten in %s sind in Ordnung.\n", printableText(dir).c_str());
  return 0;
}
