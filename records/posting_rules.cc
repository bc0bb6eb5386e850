/*
 * Decides from a voucher's flags, dates and amounts what a run posts for it. addPayment sorts the
 * payment into a case through paymentCase and adds to the run's and the part's amounts,
 * expenseSide judges one distribution, and postedPayment reads a finished posting back as signed
 * amounts. Dates are compared as YYMMDD text, which follows the calendar only within one century.
 */
#include "records/posting_rules.h"

#include "records/numbers.h"

namespace records {

Method methodOf(std::string_view accounting_method) {
  return accounting_method == "C" || accounting_method == "c" ? Method::Cash : Method::Accrual;
}

bool isPartialPart(const Voucher& v) { return v.VoucherNo.size() >= 6 && v.VoucherNo[5] != '0'; }

// The result stays within 1-4, so addPayment can index the five elements of RunTotals::cash with
// it unchecked.
int cashIndex(const Voucher& v) {
  const char c = v.CashAccount.empty() ? ' ' : v.CashAccount[0];
  return c >= '1' && c <= '4' ? c - '0' : 1;
}

bool paidInFull(const Voucher& v) { return v.InvoiceAmount == v.PaidToDate; }

// A blank or zero check date sorts before an ordinary cut-off and would pass that test; its
// numeric value of 0 is what rejects it.
bool paymentReady(const Voucher& v, const PostingPeriod& run) {
  return paidInFull(v) && v.CheckNo != "      " && v.CheckDate <= run.cut_off &&
         numericValue(v.CheckDate) != 0 && v.PaymentPosted != "P";
}

bool discountTaken(const Voucher& v) {
  return v.DiscountDate != "      " && v.DiscountDate != "000000" && v.CheckDate <= v.DiscountDate &&
         exceedsCent(v.DiscountAmount) && !isPartialPart(v);
}

namespace {

enum class PaymentCase { None, PrepaidOut, PrepaidIn, Cash };

PaymentCase paymentCase(const Voucher& v, const PostingPeriod& run) {
  if (run.method == Method::Cash) return PaymentCase::Cash;
  const bool invoice_in = v.InvoiceDate <= run.cut_off, check_in = v.CheckDate <= run.cut_off;
  if (v.PaymentPosted == "C" && invoice_in) return PaymentCase::PrepaidOut;
  if (v.PaymentPosted == " " && !invoice_in && check_in) return PaymentCase::PrepaidIn;
  if (v.PaymentPosted != "C" && invoice_in && check_in) return PaymentCase::Cash;
  return PaymentCase::None;
}

}  // namespace

void addPayment(const Voucher& v, const PostingPeriod& run, RunTotals& totals, PartAmounts& part) {
  const PaymentCase c = paymentCase(v, run);
  if (c == PaymentCase::None) return;
  if (c == PaymentCase::PrepaidOut) {
    totals.prepaid_out += v.InvoiceAmount;
    part.prepaid_out += v.InvoiceAmount;
    return;
  }
  Cents payment = v.InvoiceAmount;
  if (discountTaken(v)) {
    payment = v.InvoiceAmount - v.DiscountAmount;
    totals.discount += v.DiscountAmount;
    part.discount = v.DiscountAmount;
  }
  if (c == PaymentCase::PrepaidIn) {
    // Pre-paid takes the gross and cash the net: 100.00 less a 2.00 discount gives 100.00
    // pre-paid, 98.00 cash and 2.00 discount.
    totals.prepaid_in += v.InvoiceAmount;
    part.prepaid_in += v.InvoiceAmount;
  }
  totals.cash[static_cast<size_t>(cashIndex(v))] += payment;
  part.cash += payment;
}

ExpenseOutcome expenseSide(const Voucher& v, Cents dist_amount, const PostingPeriod& run,
                           std::optional<Cents> allocated, bool first_reach, RunTotals& totals, PartAmounts& part) {
  ExpenseOutcome out;
  out.amount = dist_amount;
  const bool accrual = run.method == Method::Accrual;
  if (!accrual && !paymentReady(v, run)) return out;  // neither posted nor stamped
  // Set ahead of the exits below, so a part that posts no expense is still stamped as reached.
  out.stamp = first_reach;
  if (accrual && v.InvoiceDate > run.cut_off) return out;
  if (v.InvoicePosted == "D") return out;
  if (isPartialPart(v)) {
    // On this exit amount still holds dist_amount, so a caller must look at postable before using
    // it.
    if (accrual || !allocated || allocated->isZero()) return out;
    out.amount = *allocated;
  }
  out.postable = true;
  if (first_reach && !isPartialPart(v)) {
    totals.ap += v.InvoiceAmount;
    part.ap += v.InvoiceAmount;
  }
  return out;
}

PostedPayment postedPayment(const Voucher& v, Method method) {
  PostedPayment p;
  p.cash_index = cashIndex(v);
  const bool posted = v.PaymentPosted == "P" || (method == Method::Accrual && v.PaymentPosted == "C");
  if (!posted) return p;
  const Cents discount = discountTaken(v) ? v.DiscountAmount : Cents(0);
  // Under accrual the entries balance: -98.00 cash, -2.00 discount and +100.00 payable or pre-paid
  // make zero. Under the cash method they leave -100.00 for the expense to offset.
  p.cash = -(v.InvoiceAmount - discount);
  p.discount = -discount;
  if (method == Method::Cash) p.expense = true;
  else if (v.PaymentPosted == "C") p.prepaid = v.InvoiceAmount;
  else p.ap = v.InvoiceAmount;
  return p;
}

}  // namespace records
