#pragma once
// The vendor screen: find a vendor by key, name or vendor type, step through the
// file in the order of the key used, add, rewrite and delete vendors. A vendor that
// still has vouchers is neither deleted nor given another key, so no voucher is
// left without its vendor.

#include "frame/context.h"

namespace masters {

inline constexpr const char* kVendorTitle = " Vendor Information ";

void runVendorScreen(frame::ProgramContext& ctx);

}  // namespace masters
