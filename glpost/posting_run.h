#pragma once
// The posting run: start-up checks, the distribution pass in account order with
// the expense and payment entries it writes, the closing entries, the marking pass
// over the vouchers and the ledger flag, all in one store transaction.

#include "frame/context.h"
#include "records/money.h"

namespace glpost {

inline constexpr const char* kTitle = " Post to General Ledger ";

struct RunSummary {
  long entries = 0;
  records::Cents debits, credits;  // credits negative
  long vouchers_marked = 0;
  long distributions_deleted = 0;
};

// Runs the posting with the settings' run parameters; a refusal or a failure ends
// the program through its message with nothing written.
RunSummary runPosting(frame::ProgramContext& ctx);

// The dialogue of the program: the run, then its summary until a key is pressed.
void postToLedger(frame::ProgramContext& ctx);

}  // namespace glpost
