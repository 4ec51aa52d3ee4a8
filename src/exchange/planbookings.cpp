#include "exchange/planbookings.hpp"

#include "store/accountfiles.hpp"
#include "store/datetext.hpp"
#include "store/records.hpp"

std::vector<PlanBooking> readPlans(const std::vector<ExportedAccount>& accounts) {
  std::vector<PlanBooking> plans;
  for (size_t a = 0; a < accounts.size(); ++a) {
    BookingFile plan = openBookingFile(accountFileName(FileKind::Vorl, accounts[a].number, ".dat"));
    const int count = readRecord(plan, 0).number;
    for (int k = 1; k <= count; ++k) {
      const BookingRecord booking = readRecord(plan, k);
      if (!namesMonthAndDay(booking.date)) continue;
      plans.push_back({a, dateTextToNumber(booking.date) / 100, booking.amount});
    }
    closeFile(plan);
  }
  return plans;
}
