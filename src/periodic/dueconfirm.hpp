// The due-booking dialog: shows a booking the adjustment wants to change, lets the user
// correct date, payee, memo and amount, and asks "Ja" or "Nein".
#pragma once

#include <string>

#include "store/records.hpp"

// The account file a pending booking stands in, for posting it in place.
struct PostInPlace {
  const BookingFile* file = nullptr;
  int count = 0;  // bookings 1..count; a move takes one out and puts it back, so it stays
};

// Answers true for "Ja". With place.file set, "Ja" posts the booking at `position` in that
// file (its date unchanged), or takes it out and inserts it again by its corrected date;
// `moved` tells the latter. Without, no file is touched and the caller stores `booking`.
bool confirmDueBooking(BookingRecord& booking, int position, const std::string& titleDate,
                       const PostInPlace& place, bool& moved);
