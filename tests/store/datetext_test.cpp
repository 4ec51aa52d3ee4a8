#include "store/datetext.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/today.hpp"

namespace {

TEST(FullYear, TwoDigitYearsGetTheirCentury) {
  const std::vector<std::pair<int, int>> cases = {
      {0, 2000}, {79, 2079}, {80, 1980}, {99, 1999}, {100, 100}, {1995, 1995}};
  for (const auto& [year, full] : cases) EXPECT_EQ(fullYear(year), full) << year;
}

TEST(DateTextToNumber, ReadsEachPartOnItsOwn) {
  const std::vector<std::pair<std::string, DateNumber>> cases = {
      {"24.12.95", 19951224},
      {"5.10.95", 19951005},
      {"05.10.95", 19951005},
      {"01.01.00", 20000101},
      {"1.10.2026", 20261001},   // the year runs to the end of the text
      {"24.12.1995", 19951224},
      {"5.10.9a5", 19951005},    // only the digits of the year count
      {"5.10.", 20001005},       // an empty year is 2000
      {"x5.10.95", 19951000},    // an unreadable day is 0, the rest stands
      {"5.1x.95", 19950005},
      {"05 .10.95", 19951000},   // a blank after the digits spoils the part
      {" 5.10.95", 19951005},    // leading blanks are skipped
      {"-5.10.95", 19950995},    // a sign is allowed
      {"0-5.10.95", 19950995},   // the leading '0' goes before reading
      {"99999999999.1.95", 19950100},  // beyond 32 bits the part is no number
      {"1.1." + std::string(40, '9'), 99990101},  // a runaway year is held at 9999
      {"5.10", 20001005},        // missing parts are empty
      {"24", 20000024},
      {"", 20000000},
      {"0.5.26", 20260500},      // plain digits as the program stores them, every way it reads them
      {"00.05.26", 20260500},
      {"007.5.26", 20260507},
      {"31.2.26", 20260231},
      {"123456789.1.26", 143716889},
      {"1234567890.1.26", 1254827990},
      {"5.10.95 ", 19951005},
      {"5..95", 19950005},
      {".10.95", 19951000},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(dateTextToNumber(text), number) << text;
}

TEST(ComparableDateNumber, ADayOrMonthOfOtherThanDigitsIsNoDate) {
  const std::vector<std::pair<std::string, DateNumber>> cases = {
      {"24.12.95", 19951224}, {"5.10.95", 19951005}, {"05.10.2026", 20261005}, {"0.5.26", 20260500},
      {"31.2.26", 20260231},  {"5..95", 19950005},   {" 5.10.95", 0},          {"x5.10.95", 0},
      {"-5.10.95", 0},        {"5.1x.95", 0},        {"5.10.9a5", 19951005},    {"", 20000000},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(comparableDateNumber(text), number) << text;
}

TEST(NamesMonthAndDay, TakesEveryDayOfAMonthAndNothingElse) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"1.1.26", true},     {"31.12.99", true}, {"05.03.96", true}, {"1.10.2026", true},
      {"31.2.26", true},    // past the month's end, as a monthly series from the 31st makes it
      {"1.5.26  ", true},   // a field's result padded with blanks
      {"1.13.26", false},   {"0.5.26", false},  {"32.1.26", false}, {"99.99.99", false},
      {"ab.cd.ef", false},  {"1.5.2x", false},  {"1.5.", false},    {"1.5", false},
      {"", false},          {"        ", false}, {"1 .5.26", false}, {"1.5.12345", false},
  };
  for (const auto& [text, names] : cases) EXPECT_EQ(namesMonthAndDay(text), names) << '"' << text << '"';
}

TEST(TakenAsDate, WantsTheDotsWhereTheComparisonsReadThem) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"1.10.2026", true}, {"31.2.26", true}, {"1.13.26", false}, {"1.1", false},
      {"      1.1.26", false},  // names a date, but its second dot lies past the eighth character
  };
  for (const auto& [text, taken] : cases) EXPECT_EQ(takenAsDate(text), taken) << '"' << text << '"';
}

class DateCompare : public ::testing::Test {
 protected:
  void SetUp() override { fixClockDate({15, 6, 2026}); }
};

TEST_F(DateCompare, ComparesByDayAcrossTheCentury) {
  struct Case {
    std::string a;
    std::string b;
    bool equalOnly;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"31.12.99", "01.01.00", false, true},
      {"01.01.00", "31.12.99", false, false},
      {"5.3.96", "05.03.96", true, true},
      {"5.3.96", "05.03.96", false, true},
      {"5.3.96", "06.03.96", true, false},
      {"1.10.2026", "30.9.26", false, false},
      {"1.10.2026", "01.10.26", true, true},
      {"1.1.", "01.01.00", true, true},          // an empty year is 2000
      {"..95", "01.01.95", false, true},         // empty day and month count as 0
      {"..95", "01.01.95", true, false},
      {"5.10", "01.01.00", false, false},        // dateA with one dot
      {"5.10", "5.10", true, false},
      {"123456.7.95", "01.01.00", false, false}, // second dot beyond the field
      {"01.01.80", "5.10", false, false},        // such a dateB is 0
      {"01.01.80", "5.10", true, false},
      {"x5.10.95", "01.01.80", false, true},     // a non-digit makes dateA's number 0
      {" 5.10.95", "01.01.80", false, true},
      {"x5.10.95", "y1.1.80", true, true},
      {"15.06.26", "", true, true},              // empty dateB is today
      {"15.06.26", "", false, true},
      {"16.06.26", "", false, false},
      {"14.06.26", "", false, true},
      {"14.06.26", "", true, false},
      {"15.6.2026", "", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dateCompare(c.a, c.b, c.equalOnly), c.expected)
        << '"' << c.a << "\" \"" << c.b << "\" " << c.equalOnly;
  }
}

TEST_F(DateCompare, TodaysTextIsTodayInAnyYear) {
  for (const CalendarDate& date : {CalendarDate{1, 1, 2000}, CalendarDate{31, 12, 1999},
                                   CalendarDate{1, 2, 2085}}) {
    fixClockDate(date);
    EXPECT_TRUE(dateCompare(todayDateText(), "", true)) << todayDateText();
  }
}

TEST(TodayDateText, WritesTwoDigitsEach) {
  const std::vector<std::pair<CalendarDate, std::string>> cases = {
      {{5, 3, 2026}, "05.03.26"}, {{31, 12, 1999}, "31.12.99"}, {{1, 1, 2000}, "01.01.00"}};
  for (const auto& [date, text] : cases) {
    fixClockDate(date);
    EXPECT_EQ(todayDateText(), text);
  }
}

}  // namespace
