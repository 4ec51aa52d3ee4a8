#include "store/accountfiles.hpp"

#include <climits>

#include <algorithm>

#include "store/booksnames.hpp"
#include "store/changeset.hpp"
#include "store/durablewrite.hpp"
#include "store/fileerror.hpp"
#include "store/oscalls.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"

std::string InstallPath;

std::string accountFileName(FileKind kind, int number, const std::string& extension) {
  return accountFilePrefix(kind) + std::to_string(number) + extension;
}

std::string installPathOf(const std::string& directory) {
  return !directory.empty() && directory.back() == '/' ? directory : directory + "/";
}

std::string dataDirectoryOf(const std::string& installPath) { return installPath + DataDirectoryName; }

BooksSession::BooksSession(const std::string& installPath, BooksAccess access, bool completeJournal)
    : dataDirectory(dataDirectoryOf(installPath)) {
  held = lockBooks(dataDirectory, access);
  if (!held || !completeJournal) return;
  try {
    journalCompleted = completeJournals(installPath);
  } catch (...) {
    unlockBooks();
    held = false;
    throw;
  }
}

BooksSession::~BooksSession() {
  if (held) unlockBooks();
}

namespace {

std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  return osCalls.realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Where a write to `path` lands, by real path: a name that is a symbolic link is written
// through to the file it points at, and its directory may be a link too.
std::string landingPath(std::string path) {
  char target[PATH_MAX];
  for (int links = 0; links < 40; ++links) {
    const ssize_t length = osCalls.readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) break;
    const std::string next(target, static_cast<size_t>(length));
    path = next[0] == '/' ? next : path.substr(0, path.rfind('/') + 1) + next;
  }
  const size_t slash = path.rfind('/');
  const std::string dir = realPath(slash == 0 ? "/" : path.substr(0, slash));
  return (dir == "/" ? "" : dir) + "/" + path.substr(slash + 1);
}

}  // namespace

bool isBooksFile(const std::string& installPath, const std::string& path) {
  const std::string landing = landingPath(path);
  const std::string dataDir = realPath(dataDirectoryOf(installPath));
  if (landing == dataDir || landing.rfind(dataDir + "/", 0) == 0) return true;
  const size_t slash = landing.rfind('/');
  const std::string installDir = realPath(installPath.size() > 1 ? installPath.substr(0, installPath.size() - 1) : installPath);
  if (landing.substr(0, std::max<size_t>(slash, 1)) != installDir) return landing == installDir;
  const std::string name = landing.substr(slash + 1);
  for (const std::string kept : {SettingsFileName, DosSettingsFileName, JournalName, CategoriesFileName})
    if (name == kept || name == temporaryPathOf(kept)) return true;
  return false;
}

void enterDataDirectory() { changeDirectory(dataDirectoryOf(InstallPath)); }

void leaveDataDirectory() { changeDirectory(InstallPath); }

std::vector<std::string> countAccounts() {
  std::vector<std::string> names;
  for (int number = 1;; ++number) {
    BookingFile file;
    const std::string name = accountFileName(FileKind::Konto, number, ".dat");
    if (!tryOpenRecordFile(name, BookingRecordSize, file.file)) return names;
    // Only a missing file ends the list. One too short for its header is refused as damaged,
    // naming the rule, as opening it for work refuses it.
    if (recordCount(file.file) == 0) {
      closeFile(file);
      openBookingFile(name);
    }
    names.push_back(readRecord(file, 0).payee);
    closeFile(file);
  }
}

namespace {

// Settings record 1 holds the count; tv.ini lies in the installation directory.
void rewriteAccountCount(const std::function<int(int)>& change) {
  leaveDataDirectory();
  rewriteSettingsInt3(SettingsFileName, 1, change);
  enterDataDirectory();
}

void createHeaderOnlyFile(const std::string& name, const BookingRecord& header) {
  BookingFile file = createBookingFile(name);
  writeRecord(file, 0, header);
  closeFile(file);
}

void eraseIfPresent(const std::string& name) {
  if (fileExists(name)) eraseFile(name);
}

}  // namespace

void setAccountCount(int count) {
  rewriteAccountCount([count](int) { return count; });
}

void updateAccountCount(int step) {
  rewriteAccountCount([step](int count) { return count + step; });
}

int createAccount(const std::string& name, const std::string& openingText, double openingBalance) {
  ChangeSet change;
  const int number = static_cast<int>(countAccounts().size()) + 1;
  createHeaderOnlyFile(accountFileName(FileKind::Ablage, number, ".dat"), BookingRecord{});
  BookingRecord header;
  header.payee = name;
  header.memo = openingText;
  header.amount = openingBalance;
  createHeaderOnlyFile(accountFileName(FileKind::Konto, number, ".dat"), header);
  header.amount = 0;
  createHeaderOnlyFile(accountFileName(FileKind::Vorl, number, ".dat"), header);
  setAccountCount(number);
  change.commit();
  return number;
}

void backupAccount(int number) {
  ChangeSet change;
  for (FileKind kind : {FileKind::Konto, FileKind::Vorl}) {
    // A damaged file never replaces its last good copy: opening it refuses it first.
    BookingFile checked = openBookingFile(accountFileName(kind, number, ".dat"));
    closeFile(checked);
    copyFileBytes(accountFileName(kind, number, ".dat"), accountFileName(kind, number, ".bak"));
  }
  change.commit();
}

void deleteAccount(int number) {
  static const FileKind dataKinds[] = {FileKind::Konto, FileKind::Vorl, FileKind::Ablage};
  static const FileKind backupKinds[] = {FileKind::Konto, FileKind::Vorl};
  ChangeSet change;
  const int count = static_cast<int>(countAccounts().size());
  // Nothing is erased unless the whole account is there.
  for (FileKind kind : dataKinds) {
    const std::string name = accountFileName(kind, number, ".dat");
    if (!fileExists(name)) throw FileError{2, "Löschen", name};
  }
  // Each account above N takes the place of the one below it; the last place is erased.
  // All of it is one change: the files are either as before or as after.
  for (int j = number; j < count; ++j) {
    for (FileKind kind : dataKinds) copyFileBytes(accountFileName(kind, j + 1, ".dat"), accountFileName(kind, j, ".dat"));
    for (FileKind kind : backupKinds) {
      const std::string above = accountFileName(kind, j + 1, ".bak");
      if (fileExists(above))
        copyFileBytes(above, accountFileName(kind, j, ".bak"));
      else
        eraseIfPresent(accountFileName(kind, j, ".bak"));
    }
  }
  const int last = std::max(count, number);
  for (FileKind kind : dataKinds) eraseIfPresent(accountFileName(kind, last, ".dat"));
  for (FileKind kind : backupKinds) eraseIfPresent(accountFileName(kind, last, ".bak"));
  updateAccountCount(-1);
  change.commit();
}
