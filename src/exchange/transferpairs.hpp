// Transfers among the exported bookings. The transfer dialog stores one booking in two accounts
// with opposite amounts; every export that tells a transfer from income and expenses finds the
// pairs by the one rule here, so the journal and the page always agree on what moved.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "exchange/exportbooks.hpp"

// The places in the order the bookings are paired and written: by date; on one date account
// by account in file order.
void sortByDay(std::vector<BookingPlace>& places);

// One day's bookings, in the order of their places, and the transfers among them.
struct TransferDay {
  std::vector<ExportedBooking> bookings;
  std::vector<int> partner;  // for the first of a pair the index of the second; -1 otherwise
  std::vector<bool> second;  // the second of a pair
};

// Whether booking `i` of the day is one half of a transfer.
bool isTransfer(const TransferDay& day, size_t i);

// Calls `take` for each date of `places` (in sortByDay's order), with the index of the date's
// first place and its bookings, each read through `bookingAt`, and their pairs. A pair is two
// bookings of one date in two accounts with the same payee, memo, frequency and posted state
// and opposite amounts to the cent; each booking takes the first unmatched one of another
// account before it. Only one date's bookings are held at a time.
void forEachDay(const std::vector<BookingPlace>& places, const BookingAt& bookingAt,
                const std::function<void(size_t first, const TransferDay& day)>& take);

// For each of `places` (in their own order) whether it is one half of a transfer, paired as
// forEachDay pairs them. Reads every booking once, one date's at a time.
std::vector<bool> transferFlags(const std::vector<BookingPlace>& places, const BookingAt& bookingAt);
