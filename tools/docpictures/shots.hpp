// The pictures of the handbook and the README: for each, the books it starts from, the day,
// the keys that lead from tv's start to its screen, and texts that stand on that screen
// when the keys have led there. A script that no longer reaches its screen is found by
// those texts, never by a picture that merely looks different.
#pragma once

#include <string>
#include <vector>

#include "docpictures/examplebooks.hpp"
#include "support/headless.hpp"

// A text (CP437) that reads at the pixel (x, y) of the screen, as textAt reads it.
struct ExpectedText {
  int x = 0;
  int y = 0;
  std::string text;
};

struct Shot {
  std::string name;  // the picture's file is NAME.png
  ExampleKind books = ExampleKind::Household;
  CalendarDate today = ExampleDay;
  bool readme = false;  // also shown in README.md, committed under doc/images
  Script script;        // from tv's start on
  std::vector<ExpectedText> expected;
};

std::vector<Shot> allShots();
