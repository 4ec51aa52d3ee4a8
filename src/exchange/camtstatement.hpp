// CAMT account statements (ISO 20022 XML): camt.053 (BkToCstmrStmt) and the account report
// camt.052 (BkToCstmrAcctRpt) that online banking hands out, version .001.02 and later, read
// with pugixml.
#pragma once

#include <string>
#include <vector>

#include "exchange/statement.hpp"

// The statements (<Stmt>, or <Rpt> of a camt.052) of `bytes`, the file named `file`: every
// <Ntry> with its booking date (<BookgDt>, else <ValDt>), <Amt> signed by <CdtDbtInd>, the
// counterparty from <RltdPties> (the debtor of a credit, the creditor of a debit) and the
// purpose from <RmtInf><Ustrd>; an entry whose <TxDtls> have amounts of their own (a batch)
// gives one entry for each of them. An entry the bank has not booked (<Sts> PDNG, INFO or FUTR)
// is given as pending. The closing balance and its day from <Bal> of type CLBD. Amounts are in
// euro alone. A file holding statements of several accounts is refused unless `iban` names one
// of them; then only its statements are given. Throws StatementError for anything that is no
// such statement, naming the element, or saying what the file is instead (empty, XML without a
// CAMT statement's namespace, another ISO 20022 message).
std::vector<Statement> readCamtStatements(const std::string& bytes, const std::string& file, const std::string& iban);
