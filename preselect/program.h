#pragma once
// PRESELCT: chooses the vouchers to pay, prints the pre-check report and leaves the
// check batch from which the check run prints the checks.

#include "frame/context.h"

namespace preselect {

inline constexpr const char* kTitle = " Pre-Check Selection ";
inline constexpr const char* kSingleFundTitle = " Single Fund Pre-Check Selection ";

void runPreCheckSelection(frame::ProgramContext& ctx);

}  // namespace preselect
