// hledger's balance report read back: what `hledger balance ... -O csv` prints, as a table.
#pragma once

#include <map>
#include <string>

// Account -> column ("balance", "2026-01", "2026") -> amount as hledger writes it. hledger
// quotes every cell and the names here hold no comma.
std::map<std::string, std::map<std::string, std::string>> hledgerTable(const std::string& csv);
