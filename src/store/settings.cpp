/*
 * Guards the books with a lock on their data directory, reads and patches single records of the
 * settings file, and creates or adopts an installation. Each function that works on the settings
 * file opens it by path and closes it again, so the only state kept between calls is the lock's
 * descriptor. installationDirectory turns an argument or the environment into a checked absolute
 * path, the form installInto relies on. Adopting runs checkSettingsFile before the first rename,
 * so a damaged installation stays untouched.
 */
#include "store/settings.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "store/booksnames.hpp"
#include "store/fileerror.hpp"
#include "store/oscalls.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"

namespace {

// Descriptor of the locked data directory, -1 while no lock is held. The lock lasts as long as
// this descriptor stays open.
int lockFd = -1;

void makeDirectory(const std::string& path) {
  if (osCalls.mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
    throwFileError(FileAccess::Directory, "Verzeichnis anlegen", path);
}

// Creates every missing directory along an absolute path.
void makeDirectories(const std::string& path) {
  // The search starts at 1 to skip the root slash: /a/b makes /a here and /a/b in the call after
  // the loop.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    makeDirectory(path.substr(0, slash));
  makeDirectory(path);
}

std::string lowerCase(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// KONTO1.DAT from an old DOS installation becomes konto1.dat; an existing lower-case file
// of the same name is never overwritten.
void lowerDataFileNames(const std::string& dataDir) {
  std::vector<std::string> names;
  if (!listDirectory(dataDir, names)) return;  // an adopted installation without data directory keeps none
  for (const std::string& name : names) {
    const std::string lower = lowerCase(name);
    if (lower == name || !hasAccountFileForm(lower)) continue;
    const std::string from = dataDir + "/" + name;
    const std::string to = dataDir + "/" + lower;
    // Asked anew for each name: of KONTO1.DAT and Konto1.dat the first listed becomes konto1.dat
    // and the other keeps its name.
    if (fileExists(to)) continue;
    renameFile(from, to);
  }
}

// A copy of a DOS installation may carry upper-case names; the program opens lower case.
void lowerIfOnlyUpper(const std::string& dir, const std::string& lower, const std::string& upper) {
  if (!fileExists(dir + "/" + lower) && fileExists(dir + "/" + upper))
    renameFile(dir + "/" + upper, dir + "/" + lower);
}

bool holdsControlCharacter(const std::string& text) {
  // Unsigned, because a byte from 0x80 up could be negative as a plain char and would then pass
  // for a control code.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// A path as a person or a DOS program would have written it: not empty, no control codes.
bool plausiblePath(const std::string& text) { return !text.empty() && !holdsControlCharacter(text); }

}  // namespace

bool lockBooks(const std::string& dataDirectory, BooksAccess access) {
  // Not tv.ini: a tv started elsewhere, whose tv.ini names these books, works on them too.
  // And not a lock file: the data directory holds the books alone, and a directory cannot
  // be replaced by a file that an export or a copy writes.
  const int fd = osCalls.open(dataDirectory.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return true;
    // A loop of links or a name too long is said as such: the directory is the first thing met.
    throw FileError{dosErrorNumber(error, FileAccess::Directory), "Sperren", dataDirectory, pathProblem(error)};
  }
  // LOCK_NB makes a held lock answer at once with EWOULDBLOCK instead of waiting. flock ties the
  // lock to this opening of the directory, so a process that already holds it as Changing is
  // refused here too until it calls unlockBooks.
  if (osCalls.flock(fd, (access == BooksAccess::Changing ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    const int error = errno;
    osCalls.close(fd);
    if (error == EWOULDBLOCK) return false;
    errno = error;
    throwFileError(FileAccess::Directory, "Sperren", dataDirectory);
  }
  // The earlier lock goes only now that the new one is held, so a refusal or an error above leaves
  // it in place.
  unlockBooks();
  lockFd = fd;
  return true;
}

void unlockBooks() {
  if (lockFd >= 0) osCalls.close(lockFd);
  lockFd = -1;
}

void rewriteSettingsInt3(const std::string& path, int k, const std::function<int(int)>& change) {
  SettingsFile settings = openSettingsFile(path);
  SettingsRecord record = readRecord(settings, k);
  // change works on an int, but the field has 16 bits: only results in -32768..32767 are stored
  // unchanged.
  record.int3 = static_cast<int16_t>(change(record.int3));
  writeRecord(settings, k, record);
  closeFile(settings);
}

void writeSettingsInt3(const std::string& path, int k, int16_t value) {
  rewriteSettingsInt3(path, k, [value](int) { return value; });
}


void checkSettingsFile(const std::string& path) {
  SettingsFile settings = openSettingsFile(path);
  const long long size = fileByteSize(settings.file);
  // Whole records only: 2590 bytes give 5, while 2600 leave a rest of 10 and count as damage.
  // Record 3 is read only after both length tests have passed, so it is there.
  const long records = size / static_cast<long long>(SettingsRecordSize);
  std::string damage;
  if (size % static_cast<long long>(SettingsRecordSize) != 0) {
    damage = "ihre Länge von " + std::to_string(size) +
             " Bytes ist keine ganze Zahl von Einträgen zu 518 Bytes";
  } else if (records < 5) {
    damage = "sie hat " + std::to_string(records) + " statt mindestens 5 Einträgen";
  } else if (!plausiblePath(readRecord(settings, 3).text1)) {
    damage = "Eintrag 3 enthält keinen Installationspfad";
  }
  closeFile(settings);
  if (!damage.empty())
    throw DamagedSettingsFile{"Die Einstellungsdatei " + printableText(path) + " ist beschädigt: " + damage +
                              ". Es wurde nichts geändert."};
}

std::string storedInstallPath(const std::string& path) {
  SettingsFile settings = openSettingsFile(path);
  const std::string text = readRecord(settings, 3).text1;
  closeFile(settings);
  return text;
}

bool namesInstallation(const std::string& stored, const std::string& dir) {
  // Stored paths end in a slash, so /opt/tv is compared as /opt/tv/. Equal texts settle it without
  // the disk; realpath fails for a path that is gone, which makes the answer false.
  const std::string plain = !dir.empty() && dir.back() == '/' ? dir : dir + "/";
  if (stored == plain) return true;
  char a[PATH_MAX];
  char b[PATH_MAX];
  return !stored.empty() && osCalls.realpath(stored.c_str(), a) && osCalls.realpath(plain.c_str(), b) &&
         std::strcmp(a, b) == 0;
}

InstallResult installInto(const std::string& dir) {
  const std::string settingsPath = dir + "/" + SettingsFileName;
  const std::string dosSettingsPath = dir + "/" + DosSettingsFileName;
  const bool present = fileExists(settingsPath);
  if (present || fileExists(dosSettingsPath)) {
    checkSettingsFile(present ? settingsPath : dosSettingsPath);
    // Both renames come first: settingsPath then exists whichever spelling was found, and the data
    // directory has its lower-case name before its files are renamed.
    lowerIfOnlyUpper(dir, SettingsFileName, DosSettingsFileName);
    lowerIfOnlyUpper(dir, DataDirectoryName, DosDataDirectoryName);
    SettingsFile settings = openSettingsFile(settingsPath);
    SettingsRecord record = readRecord(settings, 3);
    record.text1 = dir + "/";
    writeRecord(settings, 3, record);
    closeFile(settings);
    lowerDataFileNames(dir + "/" + DataDirectoryName);
    return InstallResult::Adopted;
  }
  makeDirectories(dir);
  makeDirectory(dir + "/" + DataDirectoryName);
  SettingsFile settings = createSettingsFile(settingsPath);
  // Ascending order matters, since writeRecord appends when k equals the number of records so far.
  // Records other than 3 keep zeros and empty texts.
  for (int k = 0; k <= 4; ++k) {
    SettingsRecord record;
    if (k == 3) record.text1 = dir + "/";
    writeRecord(settings, k, record);
  }
  closeFile(settings);
  return InstallResult::Created;
}

std::string installationDirectory(const char* argument, std::string& error) {
  std::filesystem::path dir;
  if (argument && *argument) {
    dir = argument;
  } else if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome == '/') {
    dir = std::filesystem::path(dataHome) / "talvero";
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    dir = std::filesystem::path(home) / ".local/share/talvero";
  } else if (home && *home) {
    error = "Kein Installationsverzeichnis: HOME nennt keinen absoluten Pfad (" + printableText(home) +
            "); bitte das Verzeichnis angeben.";
    return {};
  } else {
    error = "Kein Installationsverzeichnis: HOME ist nicht gesetzt.";
    return {};
  }
  std::error_code failure;
  dir = std::filesystem::absolute(dir, failure).lexically_normal();
  if (failure) {
    error = "Ungültiges Installationsverzeichnis: " + printableText(dir.string());
    return {};
  }
  // The normal form keeps a trailing slash: /opt/tv/ becomes /opt/tv here, since installInto adds
  // its own. A bare / is left, so the text never becomes empty.
  std::string text = dir.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  error = installPathProblem(text);
  return error.empty() ? text : std::string();
}

std::string installPathProblem(const std::string& dir) {
  if (holdsControlCharacter(dir))
    return "Der Pfad des Installationsverzeichnisses enthält ein Steuerzeichen (etwa einen Zeilenwechsel): " +
           printableText(dir);
  // Counted in bytes, so an umlaut in UTF-8 takes two.
  if (dir.size() > 254)
    return "Der Pfad des Installationsverzeichnisses ist zu lang (höchstens 254 Bytes): " + printableText(dir);
  return {};
}
