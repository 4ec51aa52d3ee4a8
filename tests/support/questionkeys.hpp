// The ways a question of two buttons is answered by keys, for the tests of every such box:
// j, J, n, N, Escape, Enter on the first button, and Enter after moving the highlight.
#pragma once

#include <functional>
#include <vector>

#include "support/headless.hpp"

struct QuestionAnswer {
  const char* name;
  std::function<void(Script&)> answer;
  bool yes;  // answers the yes-button
};

// For a box whose first button is the yes-button (`yesFirst`) or the no-button.
std::vector<QuestionAnswer> questionAnswers(bool yesFirst);
