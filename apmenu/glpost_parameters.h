#pragma once
// The ledger posting's run parameters, asked before GLPOST starts, as the resident
// menu asked them before it placed them in its data block for the run.

#include <optional>

#include "apmenu/menu_settings.h"
#include "frame/context.h"

namespace apmenu {

// Asks the cash account, the posting date, the all-dates switch and the expense and
// payment modes on a screen of their own. A bare Enter takes the settings' value
// ([glpost]; without it 0, the working date, N, 0 and 0). Nothing after Esc.
std::optional<GlpostAnswers> askGlpostParameters(frame::ProgramContext& ctx);

}  // namespace apmenu
