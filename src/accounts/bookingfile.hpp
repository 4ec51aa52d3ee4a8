// Changing a booking file one booking at a time: insertion in date order, removal with
// renumbering, the rule whether a booking counts in the balance, and the header's upkeep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/records.hpp"

// The `posted` byte of a booking being stored: 1 in a planning file or when its date is
// not after today, else 0.
uint8_t postedFor(const std::string& date, bool planningFile);

// The order of bookings in an account file: full year x 10000 + month x 100 + day.
int32_t sortKey(const std::string& date);

// Stores b behind every booking of the same or an earlier date among bookings 1..n,
// renumbers those behind it, raises the header's count and writes the header's balance
// value anew.
void insertByDate(const BookingFile& file, BookingRecord b, int n);

// The same rule for bookings held in memory: the place of `b` among bookings[from..] (in date
// order), the index of the first one dated after it, or the end.
size_t placeByDate(const std::vector<BookingRecord>& bookings, size_t from, const BookingRecord& b);
// Bookings dated `added` (sortKey of their dates, in order, the order kept among bookings of
// one day) going among bookings dated `bookings` (in date order) as insertByDate would put
// them in one by one: for each place of the merged list, the index k of one of `bookings`, or
// -1 - k for one of `added`. On keys read once, each date is read once however long the lists.
std::vector<long> mergeByDate(const std::vector<int32_t>& bookings, const std::vector<int32_t>& added);

// Closes the gap at position k of n bookings. With cut the file then ends after booking
// n - 1; without, the last record stays as a copy for the caller to overwrite. The header is
// the caller's.
void removeBooking(const BookingFile& file, int k, int n, bool cut);

// The header's opening-balance text plus the amounts of all posted bookings.
double closingBalance(const BookingFile& file);
// The same of bookings held in memory (1..n in their order), summed as closingBalance sums
// them, so that every program prints the same figure for the same books.
double balanceOf(const BookingRecord& header, const std::vector<BookingRecord>& bookings);

// Writes `header` as record 0 with its balance value computed from its opening-balance text
// and the posted bookings 1..header.number on file, and returns that value. The stored value
// is never taken over: books closed by the old program hold one short by what its closing
// archived, and every write mends it.
double writeBookingHeader(const BookingFile& file, BookingRecord header);
