#include "exchange/textencoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(StatementText, Utf8StaysAndEverythingElseIsWindows1252) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"M\xC3\xBCller \xE2\x82\xAC", "M\xC3\xBCller \xE2\x82\xAC"},  // valid UTF-8 as it is
      {"M\xFCller Stra\xDF" "e", "M\xC3\xBCller Stra\xC3\x9F" "e"},   // ISO-8859-1
      {"5 \x80 \x96 x", "5 \xE2\x82\xAC \xE2\x80\x93 x"},           // Windows-1252's euro and dash
      {"\x81", "\xEF\xBF\xBD"},                                       // unassigned there
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                               // an overlong form is no UTF-8
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},               // nor is a surrogate
      {"", ""},
  };
  for (const auto& [bytes, utf8] : cases) EXPECT_EQ(statementTextAsUtf8(bytes), utf8) << bytes;
}

}  // namespace
