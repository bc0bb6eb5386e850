#pragma once
// The posting run: start-up checks, the distribution pass in account order with
// the expense and payment entries it writes, the closing entries, the marking pass
// over the vouchers and the ledger flag, all in one store transaction.

#include <optional>
#include <string>

#include "frame/context.h"
#include "records/money.h"

namespace glpost {

inline constexpr const char* kTitle = " Post to General Ledger ";
// The run is one transaction that stamps and marks vouchers all over the file: with
// the pages it changes kept in memory, each is written once, at the commit, instead
// of being written out and read back as the store's usual cache fills.
inline constexpr int kPageCacheMib = 128;

struct RunSummary {
  long entries = 0;
  records::Cents debits, credits;  // credits negative
  long vouchers_marked = 0;
  long distributions_deleted = 0;
};

// Runs the posting with the settings' run parameters; a refusal or a failure ends
// the program through its message with nothing written.
RunSummary runPosting(frame::ProgramContext& ctx);

// The totals of a run in one line: entries, debits, credits, vouchers marked.
std::string summaryLine(const RunSummary& s);

// The dialogue of the program: the run, then its summary on the screen; the summary
// line goes to the menu that started the program, or else is returned for the
// program's standard output. The program waits for no key after a successful run.
std::optional<std::string> postToLedger(frame::ProgramContext& ctx);

}  // namespace glpost
