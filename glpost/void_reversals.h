#pragma once
// The reversal of voided checks whose payment the ledger had received: for each
// void waiting for it (VOIDCHK "W") whose void date lies within the cut-off, of the
// selected cash account, the negation of what the posting of its payment put in
// the ledger, one entry per account, dated the void date, with the check number as
// reference and "Void check" and the number as description; the void is then
// marked reversed with the run stamp. Part of the posting run's one transaction, so
// a reversal is posted once.

#include <functional>
#include <string>

#include "frame/context.h"
#include "glpost/journal.h"
#include "glpost/run_values.h"

namespace glpost {

struct LedgerAccount {
  std::string account, sub;
};
// The set-up account of an entry: 1-4 cash, 5 A/P, 6 discount, 7 pre-paid expense.
using SetupAccountOf = std::function<LedgerAccount(int entry)>;

// Opens the void files on their file numbers.
void openVoidFiles(frame::ProgramContext& ctx);

// Posts the waiting reversals; returns how many voids were reversed.
long postVoidReversals(frame::ProgramContext& ctx, const RunValues& run, JournalWriter& journal,
                       const SetupAccountOf& setup_account);

}  // namespace glpost
