// The booking editor's screen: its state for one run, the list of seven booking rows with
// the opening and closing balance lines, and paging with " Hoch " and "Runter".
#pragma once

#include <cstdint>
#include <string>

#include "store/records.hpp"

struct EditorState {
  std::string fileName;     // kontoN.dat, or vorlN.dat in the planning view
  bool accountView = true;  // false in the planning view
  int c1 = 15;              // text colour
  int c2 = 8;               // body colour
  int c3 = 7;               // tab and button colour
  std::string accountName;  // the header's payee
  int16_t bookingCount = 0;
  int16_t firstShown = 1;
  int16_t lastShown = 0;
  double balance = 0;       // the "Endsaldo:" line
  double openingValue = 0;  // the "Anf. Saldo:" line
  std::string closingLine;  // the "Endsaldo:" text as last drawn
  std::string defaultDate;  // the first date a new booking offers
  int16_t selection = 0;    // booking marked for moving between account and plan; 0 none
  int16_t highlighted = 0;  // booking under the keyboard's highlight; 0 while none is shown
  BookingFile file;         // open for the whole run of the editor
};

// Opens the file, loads the state from it (the closing balance from the opening-balance
// text and the posted bookings) and draws the whole screen.
void buildEditorScreen(EditorState& state);

// Reads booking k and draws it in screen row r (1..7); the row is not cleared first.
void drawBookingRow(EditorState& state, int k, int r);

// Sets openingValue from an opening-balance text and draws the "Anf. Saldo:" line.
void drawOpeningLine(EditorState& state, const std::string& text);

// Draws the "Endsaldo:" line from balance and keeps its text in closingLine.
void drawClosingLine(EditorState& state);

// Fills the clearing bars of rows 1..7 with c2.
void clearRows(const EditorState& state);

// Draws bookings firstShown..lastShown in consecutive rows from `fromRow` on.
void drawShownRows(EditorState& state, int fromRow);

// Makes row 7 free for the entry form: when it is in use, the last six bookings of the file
// move to rows 1..6 and row 7 is cleared.
void freeEntryRow(EditorState& state);

// " Hoch " and "Runter": the button's press animation, then seven bookings on, or a beep at
// the end of the list.
void pageUp(EditorState& state);
void pageDown(EditorState& state);

// Seven bookings on towards the start (`up`) or the end, as the page buttons go but without
// their animation; false, and nothing drawn, at the end of the list.
bool turnPage(EditorState& state, bool up);

// The list shown from booking `first` on (kept within the file), rows and separators redrawn.
void showFrom(EditorState& state, int first);
