#include "accounts/bookinglimit.hpp"

#include "ui/messagebox.hpp"

bool roomForBooking(int count) { return count < MaxBookings; }

void showBookingLimit() { messageBox(200, 180, 15, 8, 7, "Maximal 32767 Buchungen !", "OK", "", true, false); }
