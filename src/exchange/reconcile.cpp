#include "exchange/reconcile.hpp"

#include <algorithm>
#include <compare>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "periodic/occurrences.hpp"
#include "platform/today.hpp"

namespace {


// Days since 1.1.1970 of a stored date; false for a date that names no month and day, which
// no statement date can be near.
bool bookingDay(const std::string& date, long& day) {
  if (!namesMonthAndDay(date)) return false;
  const DateNumber number = comparableDateNumber(date);
  day = daysOf({number % 100, number / 100 % 100, number / 10000});
  return true;
}

// One entry of the run that looks for what stands for it.
struct RunEntry {
  size_t statement = 0;
  size_t entry = 0;
  long day = 0;
  int64_t cents = 0;
  std::string payee;  // as it would be stored, trailing blanks aside
  bool settled = false;
};

// A booking of the books that an entry may claim.
struct Candidate {
  BooksPlace place = BooksPlace::Account;
  int index = 0;
  long day = 0;
  int64_t cents = 0;
  std::string payee;
  bool claimed = false;
};

struct Pair {
  long distance;
  bool otherPayee;
  size_t run;
  size_t candidate;
  auto operator<=>(const Pair&) const = default;
};

// Steps (2) and (3): every pair of an open entry and an unclaimed candidate of the same amount
// at most `window` days apart, nearest first, then the same payee, then in the run's order;
// each pair taken while both are still free.
void claimNearest(std::vector<RunEntry>& run, std::vector<Candidate>& candidates, int window, EntryFate fate,
                  std::vector<std::vector<EntryDecision>>& decisions) {
  // The candidates by amount, each amount's by day, so that an entry looks only at its own.
  std::unordered_map<int64_t, std::vector<size_t>> byCents;
  for (size_t c = 0; c < candidates.size(); ++c)
    if (!candidates[c].claimed) byCents[candidates[c].cents].push_back(c);
  for (auto& [cents, list] : byCents)
    std::stable_sort(list.begin(), list.end(),
                     [&candidates](size_t a, size_t b) { return candidates[a].day < candidates[b].day; });

  std::vector<Pair> pairs;
  for (size_t r = 0; r < run.size(); ++r) {
    if (run[r].settled) continue;
    const auto group = byCents.find(run[r].cents);
    if (group == byCents.end()) continue;
    const std::vector<size_t>& list = group->second;
    auto at = std::lower_bound(list.begin(), list.end(), run[r].day - window,
                               [&candidates](size_t c, long day) { return candidates[c].day < day; });
    for (; at != list.end() && candidates[*at].day <= run[r].day + window; ++at)
      pairs.push_back({std::labs(candidates[*at].day - run[r].day), candidates[*at].payee != run[r].payee, r, *at});
  }
  std::sort(pairs.begin(), pairs.end());
  for (const Pair& pair : pairs) {
    RunEntry& entry = run[pair.run];
    Candidate& candidate = candidates[pair.candidate];
    if (entry.settled || candidate.claimed) continue;
    entry.settled = true;
    candidate.claimed = true;
    EntryDecision& decision = decisions[entry.statement][entry.entry];
    decision.fate = fate;
    decision.place = candidate.place;
    decision.booking = candidate.index;
  }
}

// A series whose next occurrence is not in the books yet: the booking it carries on from.
struct SeriesHead {
  BookingRecord last;
  BookingRecord next;  // `last` on its next due date
  long day = 0;        // the next due date's
  bool open = true;
};

bool headOf(const BookingRecord& booking, const Occurrences& occurrences, SeriesHead& head) {
  const std::string next = nextDueDate(booking.date, booking.frequency);
  if (next.empty()) return false;
  head.last = booking;
  head.next = booking;
  head.next.date = next;
  head.next.posted = 1;
  return bookingDay(next, head.day) && !occurrenceExists(occurrences, head.next);
}

// Step (4): the entry nearest to a series' next occurrence of the series' amount takes it,
// and the series goes on from there, so that a statement of several months books each
// period once; repeated while any entry is taken.
void claimOccurrences(std::vector<RunEntry>& run, std::vector<BookingRecord> accountAfter, int window,
                      std::vector<std::vector<EntryDecision>>& decisions) {
  Occurrences occurrences;
  for (const BookingRecord& booking : accountAfter) addOccurrence(occurrences, booking);
  std::vector<SeriesHead> heads;
  for (const BookingRecord& booking : accountAfter) {
    SeriesHead head;
    if (headOf(booking, occurrences, head)) heads.push_back(head);
  }
  if (heads.empty()) return;

  std::unordered_map<int64_t, std::vector<size_t>> byCents;  // the open entries by amount, by day
  for (size_t r = 0; r < run.size(); ++r)
    if (!run[r].settled) byCents[run[r].cents].push_back(r);
  for (auto& [cents, list] : byCents)
    std::stable_sort(list.begin(), list.end(), [&run](size_t a, size_t b) { return run[a].day < run[b].day; });

  for (;;) {
    bool found = false;
    Pair best{};
    for (size_t h = 0; h < heads.size(); ++h) {
      SeriesHead& head = heads[h];
      if (!head.open) continue;
      // A series the run itself carried on may meet its next period among the books after all.
      if (occurrenceExists(occurrences, head.next)) {
        head.open = false;
        continue;
      }
      const auto group = byCents.find(amountCents(head.next.amount));
      if (group == byCents.end()) continue;
      const std::vector<size_t>& list = group->second;
      auto at = std::lower_bound(list.begin(), list.end(), head.day - window,
                                 [&run](size_t r, long day) { return run[r].day < day; });
      for (; at != list.end() && run[*at].day <= head.day + window; ++at) {
        if (run[*at].settled) continue;
        const Pair pair{std::labs(run[*at].day - head.day), run[*at].payee != withoutTrailingBlanks(head.next.payee), *at, h};
        if (!found || pair < best) best = pair;
        found = true;
      }
    }
    if (!found) return;
    RunEntry& entry = run[best.run];
    SeriesHead& head = heads[best.candidate];
    entry.settled = true;
    EntryDecision& decision = decisions[entry.statement][entry.entry];
    decision.fate = EntryFate::Occurrence;
    decision.stored = head.next;
    addOccurrence(occurrences, head.next);
    SeriesHead following;
    if (headOf(head.next, occurrences, following))
      head = following;
    else
      head.open = false;
  }
}

}  // namespace

std::vector<std::vector<EntryDecision>> reconcile(const std::vector<Statement>& statements,
                                                  const std::vector<std::vector<BookingRecord>>& entryBookings,
                                                  const ReconcileBooks& books, const ReconcileRules& rules) {
  std::vector<std::vector<EntryDecision>> decisions(statements.size());
  std::vector<RunEntry> run;

  // The run as one set of entries: the k-th copy of an entry in a statement is the k-th copy
  // of the run, which the first statement holding k copies brought in.
  // The texts are the statements' own, which outlive the keys.
  using EntryKey = std::tuple<int, int, int, int64_t, std::string_view, std::string_view>;
  std::map<EntryKey, std::vector<std::pair<size_t, size_t>>> supplied;
  for (size_t s = 0; s < statements.size(); ++s) {
    decisions[s].resize(statements[s].entries.size());
    std::map<EntryKey, size_t> copies;
    for (size_t e = 0; e < statements[s].entries.size(); ++e) {
      const StatementEntry& entry = statements[s].entries[e];
      EntryDecision& decision = decisions[s][e];
      const DateNumber date = entry.date.year * 10000 + entry.date.month * 100 + entry.date.day;
      if (entry.pending) {
        decision.fate = EntryFate::Pending;
        continue;
      }
      if (entry.cents == 0) {
        decision.fate = EntryFate::Zero;
        continue;
      }
      if (rules.from != 0 && date < rules.from) {
        decision.fate = EntryFate::BeforeFrom;
        continue;
      }
      const EntryKey key{entry.date.year, entry.date.month, entry.date.day, entry.cents, entry.payee, entry.purpose};
      const size_t copy = copies[key]++;
      std::vector<std::pair<size_t, size_t>>& earlier = supplied[key];
      if (copy < earlier.size()) {
        decision.fate = EntryFate::Repeated;
        decision.statement = earlier[copy].first;
        decision.entry = earlier[copy].second;
        continue;
      }
      earlier.emplace_back(s, e);
      decision.stored = entryBookings[s][e];
      run.push_back({s, e, daysOf(entry.date), entry.cents, withoutTrailingBlanks(decision.stored.payee), false});
    }
  }

  // (1) The earlier import of the same statement: date, amount and stored payee.
  // The payees without their blanks, where they lie in the books' lists.
  using BookingKey = std::tuple<int32_t, int64_t, std::string_view>;
  const auto trimmedPayee = [](const std::string& payee) {
    const size_t end = payee.find_last_not_of(' ');
    return std::string_view(payee).substr(0, end == std::string::npos ? 0 : end + 1);
  };
  std::map<BookingKey, std::vector<std::pair<BooksPlace, int>>> exact;
  const auto indexed = [&exact, &trimmedPayee](const std::vector<BookingRecord>& list, BooksPlace place) {
    for (size_t k = 0; k < list.size(); ++k)
      exact[{sortKey(list[k].date), amountCents(list[k].amount), trimmedPayee(list[k].payee)}].emplace_back(
          place, static_cast<int>(k));
  };
  indexed(books.account, BooksPlace::Account);
  indexed(books.archive, BooksPlace::Archive);
  std::map<BookingKey, size_t> used;
  std::vector<std::vector<bool>> claimed{std::vector<bool>(books.account.size()), std::vector<bool>(books.archive.size())};
  for (RunEntry& entry : run) {
    const BookingRecord& stored = decisions[entry.statement][entry.entry].stored;
    const BookingKey key{sortKey(stored.date), entry.cents, entry.payee};
    const auto there = exact.find(key);
    if (there == exact.end()) continue;
    size_t& next = used[key];
    if (next >= there->second.size()) continue;
    const auto [place, index] = there->second[next++];
    claimed[place == BooksPlace::Account ? 0 : 1][static_cast<size_t>(index)] = true;
    entry.settled = true;
    EntryDecision& decision = decisions[entry.statement][entry.entry];
    decision.fate = EntryFate::Exact;
    decision.place = place;
    decision.booking = index;
  }

  // (2) Typed by hand, or an occurrence the adjustment made: the same amount, a few days off.
  std::vector<Candidate> candidates;
  const auto offer = [&candidates](const std::vector<BookingRecord>& list, BooksPlace place,
                                   const std::vector<bool>* taken) {
    for (size_t k = 0; k < list.size(); ++k) {
      Candidate candidate;
      if ((taken && (*taken)[k]) || !bookingDay(list[k].date, candidate.day)) continue;
      candidate.place = place;
      candidate.index = static_cast<int>(k);
      candidate.cents = amountCents(list[k].amount);
      candidate.payee = withoutTrailingBlanks(list[k].payee);
      candidates.push_back(candidate);
    }
  };
  offer(books.account, BooksPlace::Account, &claimed[0]);
  offer(books.archive, BooksPlace::Archive, &claimed[1]);
  claimNearest(run, candidates, rules.windowDays, EntryFate::Near, decisions);

  // (3) A planned booking, taken over into the account as it stands in the plan.
  candidates.clear();
  offer(books.plan, BooksPlace::Plan, nullptr);
  claimNearest(run, candidates, rules.windowDays, EntryFate::Planned, decisions);
  std::vector<BookingRecord> accountAfter = books.account;
  for (const RunEntry& entry : run) {
    EntryDecision& decision = decisions[entry.statement][entry.entry];
    if (decision.fate != EntryFate::Planned) continue;
    decision.stored = books.plan[static_cast<size_t>(decision.booking)];
    decision.stored.posted = 1;
    accountAfter.push_back(decision.stored);
  }

  // (4) A recurring booking's next period.
  claimOccurrences(run, accountAfter, rules.windowDays, decisions);
  return decisions;
}
