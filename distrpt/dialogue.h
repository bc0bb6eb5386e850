#pragma once
// The report's dialogue: the accounting method of this run, the period ending
// date, whether the period limits the selection, the cash account, the destination.

#include "frame/context.h"

namespace distrpt {

inline constexpr const char* kTitle = " A/P Expense Distribution Report ";
// A batch's stamps fall on vouchers all over the file, in account order: with the
// pages they change kept in memory, each is written once, at the batch's commit.
inline constexpr int kPageCacheMib = 128;

void runDistributionReport(frame::ProgramContext& ctx);

}  // namespace distrpt
