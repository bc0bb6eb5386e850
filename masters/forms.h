#pragma once
// The three forms of the information maintenance program, as tables: the vendor
// form (keyed, VENDOR), the account set-up form and the company form (one-record,
// APACCTS and APNAME). Each packs into its record exactly as the record layouts
// lay them out.

#include "forms/form_definition.h"

namespace masters {

forms::FormDefinition vendorForm();
// In a single-fund company the first four account rows carry the fund labels.
forms::FormDefinition accountSetupForm(bool single_fund);
forms::FormDefinition companyForm();

// Field numbers the screens act on.
namespace vendor_field {
inline constexpr int kKey = 2, kName = 3, kYtdPaid = 12, kCashAccount = 15, kType = 16, kLast = 17;
}
namespace company_field {
inline constexpr int kPeriod1Thru = 9, kPeriod2Thru = 10, kPeriod3Thru = 11, kJobCost = 12;
}

}  // namespace masters
