#pragma once
// The selection dialogue: the selection mode, the vendor of modes 3 and 4, the cash
// account (multi-fund form), the previous-batch check, the due-date and discount-date
// cut-offs and, in the single-fund form, the report mode. From the previous-batch
// check on, the check batch file is open and its lock held; every way back to the
// menu closes it and lets go of the lock.

#include <optional>

#include "frame/batch_lock.h"
#include "frame/context.h"
#include "frame/loaders.h"
#include "preselect/selection.h"

namespace preselect {

// The operator's choices, or nothing to show the menu again. Esc at the menu (or at
// the single-fund batch warning) ends the program.
std::optional<Selection> askSelection(frame::ProgramContext& ctx, const frame::CashAccounts& accounts,
                                      frame::BatchLock& lock);

}  // namespace preselect
