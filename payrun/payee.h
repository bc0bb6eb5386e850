#pragma once
// The payee of a vendor's check as the check prints it: the vendor's printed name
// and address, or the missing-vendor payee.

#include <string>

#include "frame/context.h"
#include "payrun/check_form.h"

namespace payrun {

Payee readPayee(frame::ProgramContext& ctx, const std::string& vendor_key);

}  // namespace payrun
