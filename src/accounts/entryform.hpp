// The one-line booking form in row 7 of the booking list: date, payee, memo, frequency and
// the amount as "Einzahlung" or "Auszahlung". Edits a booking in memory, writes nothing.
#pragma once

#include "accounts/bookinglist.hpp"
#include "store/records.hpp"

// Lets the user edit `booking`; returns when the form is finished or left with Escape
// (which keeps what was entered). A finished form always has an amount other than 0.
// Uses and updates state.defaultDate.
void editBookingForm(EditorState& state, BookingRecord& booking);

// The frequency pick list; returns the code chosen, starting from n (1..5).
int chooseFrequency(const EditorState& state, int n);
