// The editor's commands that change single bookings: new bookings, editing and deleting one.
#pragma once

#include "accounts/bookinglist.hpp"

// "  Eingabe  ": new bookings through the entry form until the user answers "Abbruch".
void newBookings(EditorState& state);

// Edits the booking shown in list row r; it may move to another place in date order.
void editBooking(EditorState& state, int r);

// Deletes the booking shown in list row r (the user has confirmed it).
void deleteBooking(EditorState& state, int r);
