#pragma once
// The checks a run prints, worked out from the batch before the first form prints:
// one check per vendor for the ordinary vouchers in batch order (pass 1), then one
// per own-check voucher (pass 2), from the restart point of an interrupted run.
// The passes print exactly these, so the check numbers the run takes are known
// when the operator gives the starting number.

#include <vector>

#include "payrun/check_run.h"

namespace payrun {

// Entries whose voucher is gone are added to the run's skipped entries.
std::vector<PlannedCheck> planChecks(CheckRun& run);

}  // namespace payrun
