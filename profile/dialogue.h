#pragma once
// PROFILE's dialogue: a vendor by key or by the beginning of its name, the as-of
// date and the listings wanted, then the profile on the chosen destination, vendor
// after vendor until Esc at the first question.

#include "frame/context.h"

namespace profile {

inline constexpr const char* kTitle = " Vendor Profile ";

void runVendorProfile(frame::ProgramContext& ctx);

}  // namespace profile
