// The names of the books' files: how the account files are spelled and which plain names
// belong to the books at all (the only names a journal may carry).
#pragma once

#include <string>

enum class FileKind { Konto, Vorl, Ablage };

// The books' files of the installation directory, and its data directory, which holds the
// account files. An installation copied from an old PC may spell them in capitals.
inline constexpr const char* SettingsFileName = "tv.ini";
inline constexpr const char* DosSettingsFileName = "TV.INI";
inline constexpr const char* DataDirectoryName = "daten";
inline constexpr const char* DosDataDirectoryName = "DATEN";
inline constexpr const char* BookingsReportName = "buchungen.txt";
inline constexpr const char* BalanceReportName = "bilanz.txt";
// The rules that give each booking its category; written by the user, read by the programs.
inline constexpr const char* CategoriesFileName = "kategorien.txt";

// "konto", "vorl" or "ablage": an account file is named so, then its number, then ".dat"
// or ".bak".
const char* accountFilePrefix(FileKind kind);

// An account file of the data directory: a prefix, a number of one to five digits without
// a leading zero, ".dat" or ".bak".
bool isAccountFileName(const std::string& name);
// tv.ini, buchungen.txt or bilanz.txt.
bool isInstallationFileName(const std::string& name);
// A plain name (no directory) of a file of the books: an account file or one of the
// installation directory's.
bool isBooksFileName(const std::string& name);

// The looser form an old DOS installation's account files are recognized by when their
// names are lowered: a prefix, any number of digits, ".dat" or ".bak". `lower` is lower case.
bool hasAccountFileForm(const std::string& lower);
