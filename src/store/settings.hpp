// tv.ini as the programs use it: the launcher marker, the one-program-at-a-time lock of the
// books, the rule for an installation path, and creating or adopting an installation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Written into settings record 4 by the launcher, reset to 0 by a normal end.
constexpr int16_t LauncherMarker = 0x5654;

// How a program holds the books: tv and the launcher change them, one at a time; the data
// check and the export only read them, beside each other but never beside tv.
enum class BooksAccess { Changing, Reading };

// Takes the lock of the books in `dataDirectory` for the rest of the process (or until
// unlockBooks). The lock is on the data directory itself, so every way to it meets the same
// lock: a symbolic link, another spelling, a tv.ini elsewhere that names it. False when
// another program holds it. A data directory that does not exist holds no books to guard
// (true, no lock); whoever goes there next reports it.
bool lockBooks(const std::string& dataDirectory, BooksAccess access);
void unlockBooks();

// Replaces int3 of record `k` of the settings file at `path` by change(int3), keeping the
// record's other fields.
void rewriteSettingsInt3(const std::string& path, int k, const std::function<int(int)>& change);

// Writes `value` into int3 of record `k` of the settings file at `path`, keeping the
// record's other fields.
void writeSettingsInt3(const std::string& path, int k, int16_t value);

// A settings file that is no tv.ini the programs could have written: its length is no whole
// number of records, it has fewer than the five records, or record 3 holds no text that
// could be a path. `message` says which, in German, for standard error.
struct DamagedSettingsFile {
  std::string message;
};

// Throws DamagedSettingsFile when the settings file at `path` is damaged; reads only.
void checkSettingsFile(const std::string& path);

// Record 3's text1 of the settings file at `path`: the installation path it names.
std::string storedInstallPath(const std::string& path);

// True when the path stored in record 3 (`stored`, with its trailing "/") names the
// installation directory `dir`, by their real paths: a link to the installation, or another
// spelling of it, is no other place. A stored path that no longer exists is another place.
bool namesInstallation(const std::string& stored, const std::string& dir);

// What installing into a directory did.
enum class InstallResult { Created, Adopted };

// Creates DIR, DIR/daten and tv.ini (records 0 to 4), or adopts a DIR that holds a tv.ini
// (or a TV.INI) already: record 3 text1 becomes DIR + "/", upper-case data file names become
// lower case, nothing else changes. A damaged settings file is refused (DamagedSettingsFile)
// before anything is changed. `dir` must be absolute and at most 254 bytes.
InstallResult installInto(const std::string& dir);

// The one rule for an installation path, the installer's and the launcher's alike: no
// control characters (a newline, a tab, an escape), at most 254 bytes, since tv.ini keeps it
// with its "/" in a field of 255. Empty when `dir` keeps it, else the reason, in German.
std::string installPathProblem(const std::string& dir);

// The installation directory the installer and the launcher work on: `argument` made
// absolute, or $XDG_DATA_HOME/talvero (~/.local/share/talvero) without one. Empty, with
// the reason in `error`, when it cannot be used.
std::string installationDirectory(const char* argument, std::string& error);
