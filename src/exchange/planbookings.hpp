// The plans of the exported accounts (vorlN.dat): bookings a household means to make, which the
// page's planned balance counts beside the account's own bookings not yet posted.
#pragma once

#include <vector>

#include "exchange/exportbooks.hpp"

struct PlanBooking {
  size_t account = 0;  // index into the accounts exported
  int month = 0;       // full year x 100 + month of its date
  double amount = 0;
};

// Every booking of each account's plan, in file order, as `books` holds it. The data check has
// found each date to name a day and month; one that would not is left out.
std::vector<PlanBooking> readPlans(const BooksView& books, const std::vector<ExportedAccount>& accounts);
