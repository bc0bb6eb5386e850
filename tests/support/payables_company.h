#pragma once
// The company the payment-cycle suites pay checks in, as `apdata load` input: ACME
// WIDGET COMPANY, cash account 1 (1010) behind check book BANK1 with 5,000.00, A/P
// 2000, discount 4900, pre-paid expense 1300, the ledger's period ending 07/31/89.
// Three vendors. ACME SUPPLY: 000010 of 1,000.00 with 20.00 discount until 07/20/89
// and 000020 of 100.00 with a part payment of 40.00 (description PARTS), on one
// check; BAKER PAPER: 000030 of 300.00 paid on its own check (recurring "B");
// CARTER OIL: 000040 of 50.00, due after 07/15/89. The distribution lines are each
// suite's own.

#include <string>
#include <vector>

namespace testsupport {

struct RecordLoad {
  std::vector<std::string> args;  // apdata's arguments: load FILE [--replace]
  std::string input;              // its JSON lines
};

// `accounting_method` "A" accrual or "C" cash.
std::vector<RecordLoad> payablesCompany(const std::string& accounting_method);

}  // namespace testsupport
