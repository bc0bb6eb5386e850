#pragma once
// AGING's dialogue: the options of one trial balance, its destination and the report.

#include "frame/context.h"

namespace aging {

inline constexpr const char* kTitle = " Aged Trial Balance ";

void runAgedTrialBalance(frame::ProgramContext& ctx);

}  // namespace aging
