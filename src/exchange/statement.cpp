#include "exchange/statement.hpp"

std::string statementErrorLine(const StatementError& error) {
  return error.file + (error.where.empty() ? "" : ", " + error.where) + ": " + error.text;
}
