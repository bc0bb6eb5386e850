#pragma once
// Which screen a run of the information maintenance program serves: the screen
// number of the settings picks the title and the form. Screens 2 and 3 have no form
// here; any other number ends the program at once.

#include <optional>
#include <string>

#include "frame/context.h"

namespace masters {

inline constexpr const char* kProgramTitle = " A/P Information Maintenance ";

// The title a screen number stores, or nothing for a number the program does not accept.
std::optional<std::string> storedTitle(int screen);

void runMasters(frame::ProgramContext& ctx);

}  // namespace masters
