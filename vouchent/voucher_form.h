#pragma once
// The voucher entry form as a table: the action field, the voucher header, and a
// block of rows for the distribution lines, each row an account, a sub-account and an
// amount (a property/company code first in a single-fund company). The block shows
// kRows lines at a time; the screen scrolls the lines through it.

#include "forms/form_definition.h"

namespace vouchent {

namespace field {
inline constexpr int kVoucherNo = 2, kVendor = 3, kInvoiceNo = 4, kInvoiceDate = 5, kAmount = 6, kDueDate = 7,
                     kDiscountDate = 8, kDiscountAmount = 9, kCashAccount = 10, kPo = 11, kDescription = 12,
                     kRecurring = 13, kPayStatus = 14, kPartialAmount = 15;
inline constexpr int kFirstLineField = 16;
}  // namespace field

inline constexpr int kRows = 6;          // lines shown at once
inline constexpr int kFirstLineRow = 15;  // screen row of the block's first row
inline constexpr int kTotalsRow = 22;

// Where a block row's fields and texts are.
struct BlockColumns {
  int fields_per_row;  // 3, or 4 with the property/company
  int company, account, sub, amount, title;  // input columns; company 0 when there is none
};
const BlockColumns& blockColumns(bool single_fund);

forms::FormDefinition voucherForm(bool single_fund);

}  // namespace vouchent
