// An account is the set of files in the data directory that carry its number N:
// kontoN.dat, vorlN.dat, ablageN.dat and the backups kontoN.bak, vorlN.bak.
// Naming, enumerating, creating, backing up and deleting them, and the way between the
// data directory and the installation directory that holds tv.ini.
#pragma once

#include <string>
#include <vector>

#include "store/booksnames.hpp"  // FileKind

// The installation directory, ending in "/"; the data directory is InstallPath + "daten".
extern std::string InstallPath;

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
