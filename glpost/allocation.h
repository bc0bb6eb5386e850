#pragma once
// The allocation of a voucher's distributions over its partial parts lives in
// records/, shared with the expense distribution report.

#include "records/payment_allocation.h"

namespace glpost {
using records::allocate;
}  // namespace glpost
