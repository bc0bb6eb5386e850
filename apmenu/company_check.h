#pragma once
// Whether the menu may change to another company: it must be in the company list
// (LORNFILE) and have its company directory on the drive of every file group, so
// that each program started after finds its files.

#include <optional>
#include <string>

#include "frame/context.h"

namespace apmenu {

// Why `code` (1 to 6 letters or digits, upper case) cannot be the session's
// company, or nothing when it can.
std::optional<std::string> companyRefusal(frame::ProgramContext& ctx, const std::string& code);

}  // namespace apmenu
