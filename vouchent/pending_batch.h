#pragma once
// Whether a voucher is listed in a check batch that is still to be printed: the
// check run pays exactly the vouchers of its batch, so such a voucher must stay as
// the selection left it.

#include <string>

#include "frame/context.h"

namespace vouchent {

bool inPendingBatch(const frame::ProgramContext& ctx, const std::string& voucher_no);

}  // namespace vouchent
