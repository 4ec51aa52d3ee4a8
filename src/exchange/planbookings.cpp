/*
 * Flattens the plans of the exported accounts into one list, each booking tagged with its
 * account's position in `accounts`, not its number.
 */
#include "exchange/planbookings.hpp"

#include <cerrno>

#include "store/accountfiles.hpp"
#include "store/fileerror.hpp"
#include "store/datetext.hpp"
#include "store/records.hpp"

std::vector<PlanBooking> readPlans(const BooksView& books, const std::vector<ExportedAccount>& accounts) {
  std::vector<PlanBooking> plans;
  for (size_t a = 0; a < accounts.size(); ++a) {
    // Account numbers start at 1, the list at 0; at() throws for a number beyond it.
    const ViewedFile& plan = books.accounts.at(static_cast<size_t>(accounts[a].number - 1)).plan;
    if (decodedIn(plan) == 0) {
      // Found whole by the data check, every account has its plan; without one it cannot be read.
      errno = ENOENT;
      throwFileError(FileAccess::Open, "Öffnen", accountFileName(FileKind::Vorl, accounts[a].number, ".dat"));
    }
    // Record 0 is no booking.
    for (size_t k = 1; k < decodedIn(plan); ++k) {
      const ViewedRecord booking = recordAt(plan, k);
      if (!booking.namesDay) continue;
      // Dividing drops the day: 20240315 gives 202403.
      plans.push_back({a, booking.date / 100, booking.amount});
    }
  }
  return plans;
}
