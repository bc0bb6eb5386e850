#pragma once
// The system menu: the company and the working date, the programs by name and
// number, chosen by number or arrow keys and started with Enter.

#include <string>

#include "frame/context.h"

namespace apmenu {

inline constexpr const char* kTitle = " A/P System Menu ";

void runMenu(frame::ProgramContext& ctx);

}  // namespace apmenu
