// The books as a plain-text accounting journal that ledger and hledger read: an opening
// transaction per account, every booking as a transaction against an income or expense
// account of its frequency, and a transfer's pair of bookings (transferpairs.hpp) as one
// transaction.
#pragma once

#include <string>
#include <vector>

#include "exchange/categories.hpp"
#include "exchange/exportbooks.hpp"

// Posted bookings are cleared ("*"), bookings not yet posted pending ("!"), so that the
// cleared balance of each account is its "Endsaldo:". A booking whose day lies past its
// month's end is dated on the month's last day and carries its text in a tag "Datum: 31.2.26".
// Each account is "Konten:" and its `journalName`. No text of the books acts as journal syntax
// for either tool: a description never opens with "(" (a code), a comment holds no tag (every
// ":" follows a blank) and no "[" (a date to ledger), and neither holds ";" or a no-break space.
// With category rules present, income and expenses go to "Einnahmen:" and "Ausgaben:" and the
// booking's category (categories.hpp) instead of its frequency, which stays a tag.
std::string journalText(const std::vector<ExportedAccount>& accounts, const std::string& source,
                        const CategoryRules& rules = {});

// The same journal written transaction by transaction: `places` as scanExportBooks or
// placesOf give them, each booking read through `bookingAt` when its day is written. It holds
// one day's bookings at a time.
void writeJournal(const std::vector<ExportedAccount>& accounts, std::vector<BookingPlace> places,
                  const BookingAt& bookingAt, const std::string& source, const ExportSink& put,
                  const CategoryRules& rules = {});
