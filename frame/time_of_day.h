#pragma once
// The time of day as HH:MM:SS: the settings' `time` when it is fixed (reproducible
// runs), the clock's otherwise. Run stamps and file names take it from here.

#include <string>

#include "frame/context.h"

namespace frame {

std::string TimeOfDay(const ProgramContext& ctx);

}  // namespace frame
