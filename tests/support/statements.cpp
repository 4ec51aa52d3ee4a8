/*
 * Loads statement fixtures as text and compares parsed entries field by field, with the file, the
 * index and the expected place named in each failure.
 */
#include "support/statements.hpp"

#include <gtest/gtest.h>

#include "support/tempdir.hpp"

std::string statementFixture(const std::string& name) {
  return fileText(std::string(TALVERO_FIXTURES) + "/statements/" + name);
}

void expectEntries(const Statement& statement, const std::vector<ExpectedEntry>& expected) {
  // A fatal failure returns from this function only; the caller runs on. It keeps the loop from
  // indexing past the shorter list.
  ASSERT_EQ(statement.entries.size(), expected.size()) << statement.file;
  for (size_t at = 0; at < expected.size(); ++at) {
    const StatementEntry& entry = statement.entries[at];
    const ExpectedEntry& want = expected[at];
    SCOPED_TRACE(statement.file + ", entry " + std::to_string(at) + " " + want.where);
    EXPECT_EQ(entry.date.day, want.day);
    EXPECT_EQ(entry.date.month, want.month);
    EXPECT_EQ(entry.date.year, want.year);
    EXPECT_EQ(entry.cents, want.cents);
    EXPECT_EQ(entry.payee, want.payee);
    EXPECT_EQ(entry.purpose, want.purpose);
    if (!want.where.empty()) {
      EXPECT_EQ(entry.where, want.where);
    }
  }
}
