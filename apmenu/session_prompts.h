#pragma once
// The menu's two questions for the rest of the session, asked below its entries:
// the working date and the company code. Esc or a bare Enter at the company code
// leaves them unchanged.

#include <optional>
#include <string>

#include "frame/context.h"

namespace apmenu {

// The row under the last entry of the menu.
inline constexpr int kPromptRow = 22;

// MM/DD/YY, checked against the calendar as at every date prompt (asked again while
// it is no day of it); a bare Enter gives the working date; nothing after Esc.
std::optional<std::string> askWorkingDate(frame::ProgramContext& ctx);

// The code as typed, in upper case; nothing after Esc or a bare Enter.
std::optional<std::string> askCompanyCode(frame::ProgramContext& ctx);

}  // namespace apmenu
