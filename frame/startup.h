#pragma once
// Program start-up: the working values from the settings, the start directory from
// the record manager.

#include "frame/context.h"

namespace frame {

// Fills the working values; ScreenTitle is the program's own title.
void startUp(ProgramContext& ctx);

// MM/DD/YY from the settings' date with each part zero-filled to two digits.
std::string workingDateFrom(const std::string& date);

}  // namespace frame
