#pragma once
// A voucher's fields as values, read from and written to the INVOICE (and APHIST)
// or SFINV layout. Amounts are whole cents.

#include <string>
#include <string_view>
#include <vector>

#include "records/money.h"

namespace records {

struct Voucher {
  std::string VendorKey, VoucherNo, DueDate, InvoiceNo;
  Cents InvoiceAmount;
  std::string InvoiceDate, DiscountDate;
  Cents DiscountAmount, PartialPayAmount;
  std::string CashAccount, CheckNo, CheckDate, PoNumber, InvoicePosted, PayStatus;
  Cents SplitAmount;
  std::string PaymentPosted;
  Cents PaidToDate;
  std::string Recurring;
  std::string PostingStamp;        // INVOICE only
  std::string VoucherDescription;  // SFINV only (INVOICE keeps it in INVDESC)
};

Voucher readVoucher(std::string_view record, bool single_fund);
// The same, but an amount the record cannot hold reads as 0 and its field name is
// added to `unreadable` instead of ending the read (with nullptr: as above).
Voucher readVoucher(std::string_view record, bool single_fund, std::vector<std::string>* unreadable);
// The same into an existing voucher, its strings reused: for a walk that decodes
// every record. With `unreadable` nothing throws; without it an amount the record
// cannot hold throws with the voucher half read.
void readVoucherInto(std::string_view record, bool single_fund, Voucher& v, std::vector<std::string>* unreadable);
// The whole record; fields wider than their place are cut, shorter ones padded.
std::string writeVoucher(const Voucher& v, bool single_fund);

}  // namespace records
