// Prepared books for tests: an installation as the launcher leaves it, with accounts; booking
// records in one line; booking files written record by record, not by the code under test;
// and the main menu run until its script ends.
#pragma once

#include <string>
#include <vector>

#include "store/records.hpp"
#include "support/headless.hpp"
#include "support/tempdir.hpp"

struct Account {
  std::string name;
  std::string openingText;
  double opening = 0;
};

// A scratch installation with the launcher's marker set and `accounts` created in order; the
// data directory is current.
struct LaunchedInstallation {
  explicit LaunchedInstallation(const std::vector<Account>& accounts);
  ScratchDir dir;
};

// The data check of the installation in `dir` (a trailing "/" may end it), one line per finding.
std::vector<std::string> dataCheckLines(std::string dir);

// Settings record 0 of the tv.ini at `path` says the accounts were brought up to date on the
// tests' today, 23.12.2026: start-up goes straight to the main menu.
void markAdjustedToday(const std::string& path);

// int3 of settings record k in the tv.ini at `path`, and record 0 of a booking file: as on disk
// now.
int16_t settingsInt3(const std::string& path, int k);
BookingRecord headerOf(const std::string& file);

// A booking with the memo "MEMO".
BookingRecord bookingOf(const std::string& date, const std::string& payee, double amount, int frequency = 1,
                        int posted = 1);

// The file at `path` holding `bookings` in the order given, numbered, behind a header with
// `payee`, `memo` and their count. Its balance value: in an account file the opening balance
// plus what is posted, in any other the sum of all amounts.
void writeBookingFile(const std::string& path, const std::string& payee, const std::string& memo, double opening,
                      const std::vector<BookingRecord>& bookings, bool accountFile);

// Account 1 "GIRO" as the old DOS program leaves it after a closing (the data directory
// current): its archive holds a posted +50 of 1.6.25, which that closing folded into the
// opening text (100 became 150.00) and also took off the balance value. So the header says
// 110.00 beside a balance of 160.00 (150.00 and a posted +10 of 1.12.26, "LADEN"). The plan
// holds -30 monthly of 20.12.26, "MIETE", due on the tests' today.
void writeClosedByTheOldProgram();

// The main menu, "Konten", the first account, "Bearbeiten". Each event comes when the screen
// before has settled (its press animations and pauses are over), as a person types.
Script openFirstAccount();

// The main menu until the script runs out; then the program is gone, as if killed: what it
// had not written is lost. Answers the function that waited when the script ran out, empty
// when the menu returned.
std::string runMainMenuUntilScriptEnds();

// What tv, run on the headless backend set up by the caller, ended with: its exit code, or the
// script running out first (then it is gone as if killed, what it had not written lost); and
// what it printed.
struct TalveroRun {
  int code = -1;
  bool scriptEnded = false;
  std::string waiter;  // the function that waited when the script ran out
  std::string out;
  std::string err;
};
TalveroRun runTalveroUntilScriptEnds();
