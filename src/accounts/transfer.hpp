// "Überweisung": one booking moved from the edited account to another one, stored twice
// (as typed in the target, negated in the source), and the choice of the target account.
#pragma once

#include <string>

#include "accounts/bookinglist.hpp"

// The editor's command: runs the dialog on the editor's file, then brings the list and the
// "Endsaldo:" line up to date with what the transfer added.
void transferCommand(EditorState& state);

// Runs the dialog for the booking file `sourceName` (kontoN.dat, or vorlN.dat in the
// planning view) and, on "OK" with a target chosen, stores both bookings together.
void transferDialog(const std::string& sourceName);

// Lets the user pick one of the accounts prefix + N + ".dat" ("konto" or "vorl"); answers
// its file name, or an empty text when left with Escape.
std::string chooseAccount(const std::string& prefix);
