/*
 * Checks a booking count against the 16-bit maximum and shows the refusal box.
 */
#include "accounts/bookinglimit.hpp"

#include "ui/messagebox.hpp"

bool roomForBookings(int count, int added) { return count <= MaxBookings - added; }

void showBookingLimit() { messageBox(200, 180, 15, 8, 7, "Maximal 32767 Buchungen !", "OK", "", true, false); }
