#pragma once
// The selection run: reads the vouchers, prints the pre-check report and collects
// the vouchers of the batch. Mode 1 marks each voucher it takes as selected at once,
// whether or not the batch is written later. A batch holds at most 800 vouchers;
// later qualifying vouchers are neither listed nor marked, and their count is told.

#include <string>
#include <vector>

#include "frame/context.h"
#include "frame/loaders.h"
#include "preselect/selection.h"

namespace preselect {

struct RunOutcome {
  bool printed = false;              // the report started at least once
  std::vector<std::string> batch;    // voucher numbers in selection order
  int left_over = 0;                 // qualifying vouchers the full batch could not take
};

// Both throw frame::ReportAbandoned when the operator quits the report with Esc.
// The combined run in vendor order over the voucher file.
RunOutcome runCombined(frame::ProgramContext& ctx, const Selection& s, const frame::CompanyHeadings& headings);
// The separated run: one report section per property/company from SFDISTR. Its
// batch is built by separatedBatch when the batch is written.
RunOutcome runSeparated(frame::ProgramContext& ctx, const Selection& s, const frame::CompanyHeadings& headings);
// The separated report's batch: a second pass over the vouchers in vendor order;
// `mark` makes mode 1 mark the vouchers it takes.
RunOutcome separatedBatch(frame::ProgramContext& ctx, const Selection& s, bool mark);

// Shown when the voucher file (or SFDISTR) is empty; the program then ends.
[[noreturn]] void noInvoicesToProcess(frame::ProgramContext& ctx);

}  // namespace preselect
