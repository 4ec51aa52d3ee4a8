// An account is the set of files in the data directory that carry its number N:
// kontoN.dat, vorlN.dat, ablageN.dat and the backups kontoN.bak, vorlN.bak.
// Naming, enumerating, creating, backing up and deleting them, and the way between the
// data directory and the installation directory that holds tv.ini.
#pragma once

#include <string>
#include <vector>

#include "store/booksnames.hpp"  // FileKind
#include "store/settings.hpp"

// The installation directory, ending in "/"; the data directory is InstallPath + "daten".
extern std::string InstallPath;

// An installation path, as tv.ini records it and InstallPath holds it, ends in "/": the data
// directory is that path and DataDirectoryName, joined as they always were. installPathOf
// gives a directory named on a command line its "/".
std::string installPathOf(const std::string& directory);
std::string dataDirectoryOf(const std::string& installPath);

// One program's work on the books of the installation at `installPath`: the books' lock
// (shared among the programs that read them, alone for one that changes them) for as long as
// the session lasts, let go when it ends, however it ends. With `completeJournal` (tv and the
// launcher) a change of several files that a crash cut short is completed first, so that the
// books are read whole; the others leave a journal to the data check, which names it.
// `held` false: another program has the books, and nothing was done. The program enters
// `dataDirectory` when it has checked what it must check from outside.
struct BooksSession {
  BooksSession(const std::string& installPath, BooksAccess access, bool completeJournal = false);
  ~BooksSession();
  BooksSession(const BooksSession&) = delete;
  BooksSession& operator=(const BooksSession&) = delete;
  bool held = false;
  bool journalCompleted = false;
  std::string dataDirectory;
};

// Whether a write to `path` (absolute) would land on a file the programs keep for the
// installation at `installPath`: tv.ini (or TV.INI), the journal, the categories' rules and
// their temporary names beside it, or the data directory with everything in it. By real path, links followed,
// however the path reaches it; the next start depends on every one of them.
bool isBooksFile(const std::string& installPath, const std::string& path);

// What a program that is refused the books says: another one works on them (tv, the launcher,
// an import, or for an import also a check or an export).
inline constexpr const char* BooksInUse =
    "Ein anderes Programm arbeitet gerade mit diesen B\xC3\xBC" "chern (tv, ein Import, eine Pr\xC3\xBC" "fung oder ein "
    "Export); bitte warten, bis es fertig ist, oder tv beenden.\n";

// "konto" + N + ".dat" and the like.
std::string accountFileName(FileKind kind, int number, const std::string& extension);

void enterDataDirectory();
void leaveDataDirectory();

// The names (header payee) of accounts 1, 2, ... up to the first missing kontoN.dat; the
// count of accounts is the size. Run with the data directory current.
std::vector<std::string> countAccounts();

// Settings record 1 holds the account count. Both leave the data directory for tv.ini and
// enter it again.
void setAccountCount(int count);
void updateAccountCount(int step);

// Creates the three files of a new account numbered one above the enumerated accounts and
// writes that number as the account count; returns the number.
int createAccount(const std::string& name, const std::string& openingText, double openingBalance);

// Copies kontoN.dat and vorlN.dat record by record to their .bak files.
void backupAccount(int number);

// Removes account N (after checking its three .dat files exist) and renumbers the accounts
// above it; the count in settings record 1 goes down by one.
void deleteAccount(int number);
