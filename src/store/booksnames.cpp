#include "store/booksnames.hpp"

namespace {

// Finds the number of an account file's name: true when `name` is a prefix, digits (perhaps
// none) and ".dat" or ".bak", with the digits from `start` to `end`.
bool splitAccountFileName(const std::string& name, size_t& start, size_t& end) {
  for (FileKind kind : {FileKind::Konto, FileKind::Vorl, FileKind::Ablage}) {
    const std::string prefix = accountFilePrefix(kind);
    if (name.rfind(prefix, 0) != 0) continue;
    start = prefix.size();
    end = start;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    const std::string extension = name.substr(end);
    return extension == ".dat" || extension == ".bak";
  }
  return false;
}

}  // namespace

const char* accountFilePrefix(FileKind kind) {
  return kind == FileKind::Konto ? "konto" : kind == FileKind::Vorl ? "vorl" : "ablage";
}

bool isAccountFileName(const std::string& name) {
  size_t start = 0;
  size_t end = 0;
  return splitAccountFileName(name, start, end) && end > start && end - start <= 5 && name[start] != '0';
}

bool isInstallationFileName(const std::string& name) {
  return name == SettingsFileName || name == BookingsReportName || name == BalanceReportName;
}

bool isBooksFileName(const std::string& name) { return isAccountFileName(name) || isInstallationFileName(name); }

bool hasAccountFileForm(const std::string& lower) {
  size_t start = 0;
  size_t end = 0;
  return splitAccountFileName(lower, start, end) && end > start;
}
