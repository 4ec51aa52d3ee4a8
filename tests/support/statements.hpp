// Statement files written for the tests, and the entries a reader is expected to give of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/statement.hpp"

struct ExpectedEntry {
  int day, month, year;
  int64_t cents;
  std::string payee, purpose;
  std::string where = {};  // the line or element; not compared when empty
};

// The bytes of tests/fixtures/statements/`name`.
std::string statementFixture(const std::string& name);

// The statement's entries are `expected`, in order.
void expectEntries(const Statement& statement, const std::vector<ExpectedEntry>& expected);
