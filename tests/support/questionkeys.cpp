/*
 * Pairs nine key sequences with the answer each should give. Only the rows that end in Enter
 * depend on yesFirst, as they take the highlighted button; the letters and Escape mean the same in
 * either layout.
 */
#include "support/questionkeys.hpp"

std::vector<QuestionAnswer> questionAnswers(bool yesFirst) {
  constexpr int left = 75, right = 77;
  return {
      {"j", [](Script& s) { s.key('j'); }, true},
      {"J", [](Script& s) { s.key('J'); }, true},
      {"n", [](Script& s) { s.key('n'); }, false},
      {"N", [](Script& s) { s.key('N'); }, false},
      {"Escape", [](Script& s) { s.key(27); }, false},
      {"Enter on the first button", [](Script& s) { s.key(13); }, yesFirst},
      {"Right, Enter", [](Script& s) { s.extended(right).key(13); }, !yesFirst},
      {"Tab, Enter", [](Script& s) { s.key(9).key(13); }, !yesFirst},
      {"Right, Left, Enter", [](Script& s) { s.extended(right).extended(left).key(13); }, yesFirst},
  };
}
