#include "exchange/transferpairs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string_view>
#include <tuple>

#include "accounts/amounttext.hpp"

namespace {

// The same booking stored by a transfer in two accounts: same day, texts, frequency and
// posted state, opposite amounts. The day is the group's, so it is no part of the key.
using PairKey = std::tuple<std::string_view, std::string_view, int, int, long long>;
PairKey pairKey(const ExportedBooking& b, double sign) {
  return {b.booking.payee, b.booking.memo, b.booking.frequency, b.booking.posted,
          amountCents(sign * b.booking.amount)};
}

// Each booking looks for its unmatched counterpart in another account. `open` names the day's
// texts, so it is emptied before they go.
void pairDay(TransferDay& day, std::map<PairKey, std::vector<int>>& open) {
  day.partner.assign(day.bookings.size(), -1);
  day.second.assign(day.bookings.size(), false);
  for (size_t i = 0; i < day.bookings.size(); ++i) {
    const ExportedBooking& b = day.bookings[i];
    if (b.booking.amount == 0) continue;
    if (const auto waiting = open.find(pairKey(b, -1)); waiting != open.end()) {
      std::vector<int>& candidates = waiting->second;
      const auto other = std::find_if(candidates.begin(), candidates.end(), [&](int candidate) {
        return day.bookings[static_cast<size_t>(candidate)].account != b.account;
      });
      if (other != candidates.end()) {
        day.partner[static_cast<size_t>(*other)] = static_cast<int>(i);
        day.second[i] = true;
        candidates.erase(other);
        if (candidates.empty()) open.erase(waiting);
        continue;
      }
    }
    open[pairKey(b, 1)].push_back(static_cast<int>(i));
  }
  open.clear();
}

}  // namespace

void sortByDay(std::vector<BookingPlace>& places) {
  // Each place is its own (account, position): a sort in place, which needs no buffer beside
  // a hundred thousand places, gives the one order. Dates, accounts and positions as the books
  // have them (dates of years 1..9999, up to 9999 accounts of 32767 bookings and as many
  // archived) fit one 64-bit key, compared at once; anything else is compared part by part.
  const auto fits = [](const BookingPlace& p) {
    return p.date >= 0 && p.date < (1 << 27) && p.account >= 0 && p.account < (1 << 14) && p.position >= 0 &&
           p.position < (1 << 22);
  };
  if (std::all_of(places.begin(), places.end(), fits)) {
    const auto key = [](const BookingPlace& p) {
      return static_cast<uint64_t>(p.date) << 36 | static_cast<uint64_t>(p.account) << 22 |
             static_cast<uint64_t>(p.position);
    };
    std::sort(places.begin(), places.end(),
              [&key](const BookingPlace& a, const BookingPlace& b) { return key(a) < key(b); });
    return;
  }
  std::sort(places.begin(), places.end(), [](const BookingPlace& a, const BookingPlace& b) {
    return std::tie(a.date, a.account, a.position) < std::tie(b.date, b.account, b.position);
  });
}

bool isTransfer(const TransferDay& day, size_t i) { return day.partner[i] >= 0 || day.second[i]; }

void forEachDay(const std::vector<BookingPlace>& places, const BookingAt& bookingAt,
                const std::function<void(size_t first, const TransferDay& day)>& take) {
  TransferDay day;
  std::map<PairKey, std::vector<int>> open;
  for (size_t from = 0; from < places.size();) {
    size_t to = from;
    while (to < places.size() && places[to].date == places[from].date) ++to;
    day.bookings.clear();
    for (size_t k = from; k < to; ++k) day.bookings.push_back(bookingAt(places[k]));
    pairDay(day, open);
    take(from, day);
    from = to;
  }
}

std::vector<bool> transferFlags(const std::vector<BookingPlace>& places, const BookingAt& bookingAt) {
  // The places sorted by day with their index kept beside them.
  std::vector<size_t> order(places.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::tie(places[a].date, places[a].account, places[a].position) <
           std::tie(places[b].date, places[b].account, places[b].position);
  });
  std::vector<BookingPlace> byDay;
  byDay.reserve(places.size());
  for (const size_t k : order) byDay.push_back(places[k]);
  std::vector<bool> flags(places.size(), false);
  forEachDay(byDay, bookingAt, [&](size_t first, const TransferDay& day) {
    for (size_t i = 0; i < day.bookings.size(); ++i)
      if (isTransfer(day, i)) flags[order[first + i]] = true;
  });
  return flags;
}
