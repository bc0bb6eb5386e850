#pragma once
// The check void's dialogue: the cash account (not in the single-fund form), the
// check number, the void date and the reason, the check shown with the vouchers it
// paid, "Y" to void it; then the next check, until Esc at the first question.

#include "frame/context.h"

namespace chkvoid {

inline constexpr const char* kTitle = " A/P Check Void ";

void runCheckVoid(frame::ProgramContext& ctx);

}  // namespace chkvoid
