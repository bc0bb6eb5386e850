#pragma once
// The report's dialogue: the accounting method of this run, the period ending
// date, whether the period limits the selection, the cash account, the destination.

#include "frame/context.h"

namespace distrpt {

inline constexpr const char* kTitle = " A/P Expense Distribution Report ";

void runDistributionReport(frame::ProgramContext& ctx);

}  // namespace distrpt
