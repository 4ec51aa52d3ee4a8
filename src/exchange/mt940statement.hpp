// MT940 account statements (SWIFT text) as the German banks write them.
#pragma once

#include <string>
#include <vector>

#include "exchange/statement.hpp"

// Every statement of `bytes`, the file named `file` (several in one file, each optionally in a
// SWIFT block wrapper {1:...}{2:...}{4: ... -}): each :61: with its :86:, the purpose from the
// ?20-?29 subfields (the text after SVWZ+ where SEPA keys are given), the name from ?32/?33;
// the closing balance and its day from :62F:. The text is UTF-8 where its bytes are, else
// Windows-1252. A file holding statements of several accounts (:25:) is refused unless
// `account` names one of them (an IBAN or "BLZ/Kontonummer", blanks ignored; a German IBAN
// also names its BLZ/Kontonummer); then only its statements are given. Amounts are in euro
// alone. Throws StatementError for anything that is no such statement, naming the line, and for
// an empty file.
std::vector<Statement> readMt940Statements(const std::string& bytes, const std::string& file,
                                           const std::string& account);
