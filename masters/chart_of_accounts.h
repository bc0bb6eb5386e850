#pragma once
// The company's chart of accounts (CHART) as the set-up screens check a typed
// account against it. A company without a general ledger keeps CHART empty: then
// any account of digits is taken.

#include <string_view>

#include "frame/context.h"
#include "masters/field_checks.h"

namespace masters {

class ChartOfAccounts {
 public:
  // Opens CHART as file number `file`.
  ChartOfAccounts(frame::ProgramContext& ctx, int file);

  // An account (its sub-accounts all allowed) as typed; accounts are looked up
  // zero-filled, as the ledger posting writes them.
  Refusal checkAccount(std::string_view account);
  // An account and sub-account together; a blank pair is no account at all.
  Refusal checkPair(std::string_view account, std::string_view sub);

 private:
  frame::ProgramContext& ctx_;
  int file_;
  bool holds_accounts_ = false;
};

}  // namespace masters
