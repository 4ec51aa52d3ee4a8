// The rules of kategorien.txt: which lines are refused and why, and which category a booking's
// texts give, the first rule that takes it winning.
#include "exchange/categories.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

BookingRecord booking(const std::string& payee, const std::string& memo) {
  BookingRecord b;
  b.payee = payee;
  b.payee.resize(27, ' ');
  b.memo = memo;
  b.memo.resize(27, ' ');
  return b;
}

TEST(Categories, RefusedLinesNameTheirLineAndReason) {
  const struct {
    const char* text;
    int line;
    const char* reason;
  } cases[] = {
      {"Lebensmittel REWE\n", 1, "ist weder eine Regel"},
      {"# Kommentar\n\nLebensmittel:\n", 3, "nach dem Doppelpunkt steht kein Text"},
      {": REWE\n", 1, "vor dem Doppelpunkt steht keine Kategorie"},
      {"Essen: REWE | | ALDI\n", 1, "zwischen zwei"},
      {"Umbuchung: SPARKONTO\n", 1, "vergibt Talvero selbst"},
      {"Essen: REWE\nBudget Essen: 400.00\n", 2, "ist kein Betrag"},
      {"Essen: REWE\nBudget Essen: -5\n", 2, "ist kein Betrag"},
      {"Budget Reisen: 100\nEssen: REWE\n", 1, "keine Regel"},
      {"Essen: REWE\nBudget Essen: 1\nBudget Essen: 2\n", 3, "hat schon ein Budget"},
      {"Essen: \xFF\n", 1, "kein UTF-8"},
      {"Essen: EIN TEXT VON MEHR ALS SIEBENUNDZWANZIG\n", 1, "nde keine Buchung"},
  };
  for (const auto& c : cases) {
    CategoryRules rules;
    CategoryRulesFault fault;
    EXPECT_FALSE(parseCategoryRules(c.text, rules, fault)) << c.text;
    EXPECT_EQ(fault.line, c.line) << c.text;
    EXPECT_NE(fault.text.find(c.reason), std::string::npos) << c.text << " -> " << fault.text;
  }
}

TEST(Categories, RulesBeyondWhatCanBeComparedAreRefusedAsAWhole) {
  // Texts that share nothing: each of their characters is a state of the automaton.
  std::string text;
  for (int k = 0; k < 40000; ++k) {
    text += "K: ";
    for (unsigned n = static_cast<unsigned>(k), c = 0; c < 22; ++c, n = n * 7 + 13) text += static_cast<char>('A' + n % 26);
    text += std::to_string(k) + "\n";
  }
  CategoryRules rules;
  CategoryRulesFault fault;
  EXPECT_FALSE(parseCategoryRules(text, rules, fault));
  EXPECT_EQ(fault.line, 0);
  EXPECT_NE(fault.text.find("die Regeln sind zu viele"), std::string::npos) << fault.text;
}

TEST(Categories, TheFirstRuleThatTakesABookingWins) {
  CategoryRules rules;
  CategoryRulesFault fault;
  ASSERT_TRUE(parseCategoryRules("\xEF\xBB\xBF# Haushalt\r\n"
                                 "Lebensmittel: Rewe | EDEKA |  aldi  \r\n"
                                 "Drogerie: DM | rossmann\n"
                                 "  Lebensmittel: markt\n"
                                 "Wohnen: miete | Stadtwerke\n"
                                 "Café: café | Bäcker\n"
                                 "Budget Lebensmittel: 1.200,5\n"
                                 "Budget Ohne Kategorie: 50\n",
                                 rules, fault))
      << fault.text;
  ASSERT_EQ(rules.names.size(), 6u);
  EXPECT_EQ(rules.names[0], "Lebensmittel");
  EXPECT_EQ(rules.names[3], "Caf\xC3\xA9");
  EXPECT_EQ(rules.names[unmatchedCategory(rules)], UnmatchedCategory);
  EXPECT_EQ(rules.names[transferCategory(rules)], TransferCategory);
  EXPECT_EQ(rules.budgets[0], 120050);
  EXPECT_EQ(rules.budgets[1], -1);
  EXPECT_EQ(rules.budgets[unmatchedCategory(rules)], 5000);
  const struct {
    const char* payee;
    const char* memo;
    size_t category;
  } cases[] = {
      {"REWE MARKT GMBH", "", 0},          // two rules of one category
      {"rewe city", "", 0},                // a small letter typed long ago
      {"DM DROGERIE", "SUPERMARKT", 1},    // "DM" is the earlier line; "MARKT" would be Lebensmittel
      {"STADTWERKE", "ABSCHLAG ALDI", 0},  // the memo's ALDI comes first among the rules
      {"HAUSVERWALTUNG", "MIETE MAERZ", 2},
      {"B\x8E" "CKER M\x9A" "LLER", "", 3},  // ÄCKER as the editor upper-cases
      {"CAF\x82 AM ECK", "", 3},             // é as typed, É in the rule
      {"SPARKASSE", "ZINSEN", 4},
      {"", "", 4},
      {"ED", "EKA", 4},                    // a text is never found across payee and memo
  };
  for (const auto& c : cases)
    EXPECT_EQ(categoryOf(rules, booking(c.payee, c.memo)), c.category) << c.payee << " / " << c.memo;
}

}  // namespace
