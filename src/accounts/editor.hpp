// The booking editor: its entry point and command loop, the running balance of a booking,
// and the "Weiter"/"Abbruch" question after a new booking.
#pragma once

#include <string>

#include "accounts/bookinglist.hpp"

// The commands of the editor screen.
enum EditorAction : int {
  EndEditor = 0,       // Escape, or a right click that is not on a booking
  NewBookings = 1,     // "  Eingabe  "
  Transfer = 2,        // "Überweisung"
  PlanningButton = 3,  // "  Planung  " / "Übernehmen "
  LeaveEditor = 4,     // "  Beenden  "
  PageUp = 5,          // " Hoch "
  PageDown = 6,        // "Runter"
  NewBalance = 7,      // the "Endsaldo:" line
  EditRow = 8,         // 8..14: edit the booking in row code - 7; -8..-14: delete it (confirmed)
};

// Runs the editor on a booking file of the data directory until the user leaves it.
void runBookingEditor(int c1, int c2, int c3, const std::string& fileName, bool accountView);

// Waits for the next command, from the mouse or the keys; an EditorAction code. Up, Down,
// Home and End move the keyboard's highlight and the wheel pages the list while it waits;
// Enter and Del act on the highlighted booking, Ins, F2, F3, F4, PgUp and PgDn stand for
// the buttons, S shows the balance up to the highlighted booking, F5 moves it into the plan
// (in the account view), Escape ends the editor.
int waitForEditorAction(EditorState& state);

// The "Saldo : " box: the balance up to and including booking k, posted or not.
void showRunningBalance(EditorState& state, int k, int r);

// True for "Weiter", false for "Abbruch".
bool askContinue(const EditorState& state);
