// How many bookings a file can hold, and the box that says a file is full. The header counts
// its bookings in 16 bits: one more would write a negative count, which no reader takes.
#pragma once

constexpr int MaxBookings = 32767;

// True when a file of `count` bookings takes `added` more.
bool roomForBookings(int count, int added = 1);

// The one-button box "Maximal 32767 Buchungen !"; whoever shows it stores nothing.
void showBookingLimit();
