#pragma once
// The report itself: the distributions by G/L account with account totals and the
// distribution total, then the summary page in journal form. While it reads it
// removes what is marked deleted or left without a voucher, and stamps every
// voucher it reaches.

#include "distrpt/selection.h"
#include "frame/context.h"

namespace distrpt {

void openReportFiles(frame::ProgramContext& ctx);
void printDistributionReport(frame::ProgramContext& ctx, const Setup& setup, const Selection& selection);

}  // namespace distrpt
