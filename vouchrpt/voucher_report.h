#pragma once
// The combined voucher report: every voucher as of the ending date in voucher-number
// or vendor order, with its distributions checked against the invoice amount, the
// vendor totals and the recap page.

#include "frame/context.h"
#include "vouchrpt/options.h"

namespace vouchrpt {

// Prints the report on the open channel. Throws frame::ReportAbandoned on Esc.
void printCombinedReport(frame::ProgramContext& ctx, const Setup& setup, const Options& options);

}  // namespace vouchrpt
