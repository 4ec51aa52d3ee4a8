// The lines a statement import reports: the entries it shows with their bookings and what
// became of them, and a line a statement with its counts and the balance beside its own.
#pragma once

#include <string>
#include <vector>

#include "exchange/importaccount.hpp"
#include "exchange/reconcile.hpp"
#include "exchange/statement.hpp"
#include "store/records.hpp"

// Statement labels: the file, and which of its statements where a file holds several.
std::vector<std::string> statementLabels(const std::vector<Statement>& statements);

// Every entry in a dry run; in a real run those that met something other than their own
// earlier import, so that nothing is taken for something else unseen.
std::string entryLines(const std::vector<Statement>& statements, const std::vector<std::vector<BookingRecord>>& entryBookings,
                       const std::vector<std::vector<EntryDecision>>& decisions, const std::vector<std::string>& labels,
                       const ReconcileBooks& lists, const ReconcileRules& rules, bool dryRun);

// One line a statement: what became of its entries and the balance beside its own.
std::string summaryLines(const std::vector<Statement>& statements, const std::vector<std::vector<EntryDecision>>& decisions,
                         const std::vector<std::string>& labels, const AccountBooks& books, const AccountAfter& after,
                         const ReconcileRules& rules, bool dryRun);
