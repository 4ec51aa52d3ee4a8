// The rules the files of an installation keep, checked without changing anything: tv.ini,
// the account file set and every booking file. For the check program and any tool that
// reads the books and wants to know first whether they are whole.
#pragma once

#include <string>
#include <vector>

#include "store/booksview.hpp"

// One broken rule, or a note: something worth saying that leaves the books whole.
struct Finding {
  std::string file;   // relative to the installation directory: "tv.ini", "daten/konto2.dat"
  int record = -1;    // the record it is about, -1 for the file as a whole
  std::string text;   // what is wrong, in German (UTF-8)
  bool note = false;  // true: the books are whole all the same
};

// Every broken rule of the installation in `dir` (tv.ini there, the books in dir/daten), in
// file order. `dir` is absolute, as installationDirectory answers it, since tv.ini must name
// it. Reads only. A directory or file it cannot read is a FileError, as in the
// program; a missing tv.ini is one too (error 2), since then there is nothing to check. A
// backup it cannot read (kontoN.bak, vorlN.bak) is a finding of that file instead.
std::vector<Finding> checkInstallation(const std::string& dir);
// The same, leaving in `books` every account file it read (accounts 1 up to the highest number
// there), so that a tool that reads on after a check finding the books whole reads nothing twice.
std::vector<Finding> checkInstallation(const std::string& dir, BooksView& books);

// True when a finding says the books are damaged (any finding but a note).
bool damaged(const std::vector<Finding>& findings);

// "daten/konto2.dat, Eintrag 3: die Häufigkeit 9 liegt nicht zwischen 0 und 5"; a note starts
// with "Hinweis: ".
std::string findingLine(const Finding& finding);
