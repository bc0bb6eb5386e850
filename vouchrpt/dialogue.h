#pragma once
// The voucher report's dialogue: the combined or separated form (single fund) or the
// cash account (multi-fund), the ending date, the order and voucher range, the
// distribution detail and open-only questions, the destination; then the report,
// and back to the start when the operator abandons it.

#include "frame/context.h"

namespace vouchrpt {

inline constexpr const char* kTitle = " Accounts Payable Voucher Report ";
inline constexpr const char* kSingleFundTitle = " Single Fund Voucher Report ";

void runVoucherReport(frame::ProgramContext& ctx);

}  // namespace vouchrpt
