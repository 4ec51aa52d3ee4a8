#include "ui/datecorner.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/today.hpp"
#include "store/datetext.hpp"
#include "ui/draw.hpp"
#include "ui/lineinput.hpp"

namespace {

std::string cornerText() {
  const CalendarDate date = today();
  return std::to_string(date.day) + "." + std::to_string(date.month) + "." + std::to_string(date.year);
}

struct EnteredDate {
  std::optional<int> day;
  std::optional<int> month;
  std::optional<int> year;
  bool valid() const { return day && month && year; }
};

// The answer cut at the dots by one running position, 1-based: the day may reach the 8th
// character, the month the 9th, the year ends at a blank or the 10th.
EnteredDate splitAnswer(const std::string& answer) {
  const auto at = [&answer](int i) { return i <= static_cast<int>(answer.size()) ? answer[i - 1] : ' '; };
  int i = 0;
  std::string day;
  do {
    ++i;
    if (at(i) != '.') day += at(i);
  } while (at(i) != '.' && i != 8);
  std::string month;
  do {
    ++i;
    if (at(i) != '.') month += at(i);
  } while (at(i) != '.' && i != 9);
  std::string year;
  do {
    ++i;
    if (at(i) != ' ') year += at(i);
  } while (at(i) != ' ' && i != 10);
  return {readInteger(day), readInteger(month), readInteger(year)};
}

void runDateEntry(int x, int y, int textColour, int faceColour, int backColour, const std::string& text) {
  // Built on first use: NumberKeys lives in another file and may not be set up before main.
  static const KeySet DateEntryKeys = withKeys(NumberKeys, ".");
  const std::string blank(10, ' ');
  std::string answer;
  EnteredDate entered;
  do {
    answer = inputDialog(200, 150, 15, 8, 7, 10, "Neues Datum eingeben : ", "OK", "Abbruch", text,
                         DateEntryKeys, true, false);
    setMouseCursor(true);
    entered = splitAnswer(answer);
  } while (!entered.valid() && answer != blank);
  if (answer == blank) return;

  const int year = *entered.year < 100 ? fullYear(*entered.year) : *entered.year;
  // A date that is no real day in range leaves today as it was; the redraw then shows it.
  setToday({*entered.day, *entered.month, year});

  setDrawColours(textColour, backColour);
  setMouseCursor(false);
  bar(x, y, x + 100, y + 30);
  setDrawColours(textColour, faceColour);
  showDateCorner(x, y, textColour, faceColour, backColour, false);
  setMouseCursor(true);
}

}  // namespace

void showDateCorner(int x, int y, int textColour, int faceColour, int backColour, bool interactive) {
  const std::string text = cornerText();
  drawButton(x, y, textColour, faceColour, text, true);
  if (!interactive) return;
  drawButton(x, y, textColour, faceColour, text, false);
  setMouseCursor(false);
  runDateEntry(x, y, textColour, faceColour, backColour, text);
}

bool pointerInDateCorner() {
  return mouseInRect(DateCornerArea::x1, DateCornerArea::y1, DateCornerArea::x2, DateCornerArea::y2);
}
