/*
 * Computes when a recurring booking falls due next and looks up whether that occurrence is already
 * among known bookings. Callers fill the map through addOccurrence and then query it with
 * occurrenceExists; both build their key in placeOccurrence, so stored and wanted bookings are
 * grouped alike.
 */
#include "periodic/occurrences.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/today.hpp"
#include "store/datetext.hpp"

namespace {

// Expects a freshly made key and occurrence: an undated booking leaves month, day and day count at
// 0, a dated one leaves the key's text part empty.
void placeOccurrence(const BookingRecord& b, SeriesKey& key, Occurrence& occurrence) {
  std::get<0>(key) = withoutTrailingBlanks(b.payee);
  std::get<1>(key) = b.frequency;
  // Rounded to whole cents so that amounts can be compared for equality despite binary fractions.
  occurrence.cents = std::round(b.amount * 100);
  if (namesMonthAndDay(b.date)) {
    const DateNumber number = comparableDateNumber(b.date);
    occurrence.month = number / 100;
    occurrence.day = number % 100;
    occurrence.dayCount = daysOf({number % 100, number / 100 % 100, number / 10000});
  } else {
    std::get<2>(key) = withoutTrailingBlanks(b.date);
  }
}

}  // namespace

std::string nextDueDate(const std::string& date, int frequency) {
  if (frequency < 2 || frequency > 5) return "";
  const size_t first = date.find('.');
  if (first == std::string::npos) return "";
  const size_t second = date.find('.', first + 1);
  if (second == std::string::npos) return "";
  const std::optional<int32_t> d = readInteger(date.substr(0, first));
  const std::optional<int32_t> m0 = readInteger(date.substr(first + 1, second - first - 1));
  if (!d || !m0) return "";
  int64_t y = 0;
  for (size_t i = second + 1; i < date.size(); ++i)
    if (date[i] >= '0' && date[i] <= '9') y = std::min<int64_t>(9999, y * 10 + (date[i] - '0'));
  // A two-digit year goes on from 99 to 0, so a series runs on into 2000.
  const auto nextYear = [](int64_t year) { return year <= 99 ? (year + 1) % 100 : year + 1; };
  int64_t m = *m0;
  if (frequency == Monthly) m += 1;
  if (frequency == Quarterly) m += 3;
  if (frequency == HalfYearly) m += 6;
  if (frequency == Yearly) y = nextYear(y);
  // One step back is enough for months up to 12, as at most 6 are added: 15.12.99 monthly gives
  // month 13, so 15.1.0. The day is kept even if the new month lacks it, so 31.1.96 becomes
  // 31.2.96.
  if (m > 12) {
    m -= 12;
    y = nextYear(y);
  }
  std::string text = std::to_string(*d) + "." + std::to_string(m) + "." + std::to_string(y);
  if (text.size() < 9) text.resize(9, ' ');
  return text;
}

void addOccurrence(Occurrences& occurrences, const BookingRecord& booking) {
  SeriesKey key;
  Occurrence occurrence;
  placeOccurrence(booking, key, occurrence);
  occurrences[key].emplace(occurrence.dayCount, occurrence);
}

bool occurrenceExists(const Occurrences& occurrences, const BookingRecord& wanted) {
  SeriesKey key;
  Occurrence want;
  placeOccurrence(wanted, key, want);
  const auto series = occurrences.find(key);
  if (series == occurrences.end()) return false;
  // A month spans at most 30 days from any of its days (a day past its month's end, 31.2.,
  // counts on a little further); 7 days either way lie within that too.
  constexpr long Reach = 40;
  const auto end = series->second.upper_bound(want.dayCount + Reach);
  for (auto at = series->second.lower_bound(want.dayCount - Reach); at != end; ++at) {
    const Occurrence& there = at->second;
    const bool near = there.month == want.month || std::labs(there.dayCount - want.dayCount) <= 7;
    // With 5.3.96 wanted, a booking of 28.2.96 is 6 days off and counts if the amount agrees.
    // Undated bookings have day 0, which must not pass as the same day, so for them the amount
    // alone decides.
    if (near && ((want.day != 0 && there.day == want.day) || there.cents == want.cents)) return true;
  }
  return false;
}
