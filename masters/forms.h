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
inline constexpr int kKey = 2, kName = 3, kZip = 8, kPhoneArea = 9, kPhoneExchange = 10, kPhoneNumber = 11,
                     kYtdPaid = 12, kExpenseAccount = 13, kExpenseSub = 14, kCashAccount = 15, kType = 16, kLast = 17;
}
namespace account_field {
// Row k (1 to 8) of the account set-up form: its account, sub-account and title.
inline constexpr int account(int k) { return 3 * k - 2; }
inline constexpr int sub(int k) { return 3 * k - 1; }
inline constexpr int kRows = 8;
}
namespace company_field {
inline constexpr int kZip = 5, kPhoneArea = 6, kPhoneNumber = 8, kPeriod1Thru = 9, kPeriod2Thru = 10,
                     kPeriod3Thru = 11, kJobCost = 12, kHistory = 13, kPayrollStub = 15;
}

}  // namespace masters
