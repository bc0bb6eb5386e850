#pragma once
// The account set-up and company screens: the single "ONEREC" record of APACCTS or
// APNAME shown on its form, edited, and either saved whole with F10 or left as it
// was with Esc. Both end the program.

#include "frame/context.h"

namespace masters {

inline constexpr const char* kAccountSetupTitle = " Account Information ";
inline constexpr const char* kCompanyTitle = " Property/Company Information ";

void runAccountSetupScreen(frame::ProgramContext& ctx);
void runCompanyScreen(frame::ProgramContext& ctx);

}  // namespace masters
