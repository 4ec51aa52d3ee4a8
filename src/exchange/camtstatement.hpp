// CAMT.053 account statements (ISO 20022 XML, camt.053.001.02 and later), read with pugixml.
#pragma once

#include <string>
#include <vector>

#include "exchange/statement.hpp"

// The statements (<Stmt>) of `bytes`, the file named `file`: every <Ntry> with its booking date
// (<BookgDt>, else <ValDt>), <Amt> signed by <CdtDbtInd>, the counterparty from <RltdPties>
// (the debtor of a credit, the creditor of a debit) and the purpose from <RmtInf><Ustrd>; the
// closing balance from <Bal> of type CLBD. A file holding statements of several accounts is
// refused unless `iban` names one of them; then only its statements are given. Throws
// StatementError for anything that is no such statement, naming the element.
std::vector<Statement> readCamtStatements(const std::string& bytes, const std::string& file, const std::string& iban);
