/*
 * Works out what a voucher pays on a check, and which vouchers need a check alone.
 */
#include "payrun/payment.h"

namespace payrun {

Payment paymentOf(const records::Voucher& v, const std::string& check_date) {
  Payment p;
  // Of a 100.00 invoice with 40.00 paid, 60.00 is due; one already fully paid gives its whole
  // invoice, not zero.
  p.pay = v.PaidToDate == v.InvoiceAmount ? v.InvoiceAmount : v.InvoiceAmount - v.PaidToDate;
  if (v.DiscountDate >= check_date && v.PartialPayAmount.isZero() && v.PaidToDate.isZero()) p.discount = v.DiscountAmount;
  if (records::differsFromZero(v.PartialPayAmount)) {
    p.pay = v.PartialPayAmount;
    p.discount = records::Cents(0);
  }
  p.net = p.pay - p.discount;
  return p;
}

bool isOwnCheckVoucher(const records::Voucher& v) {
  return v.Recurring == "S" || v.Recurring == "B" || v.Recurring == "Z";
}

}  // namespace payrun
