/*
 * Checks each posting rule on one sample voucher, changing a field or two per case so that a
 * failure points at a single condition. The accrual and cash helpers build the run, paidVoucher
 * the voucher, and pay and the two lambdas turn a call into values that can be compared. Totals
 * start from zero in each call, so an expected amount is the effect of that call alone. The dates
 * sit around the default cut-off of 07/31/89, and a changed sample date shifts the outcome of
 * several tests.
 */
#include "records/posting_rules.h"

#include <gtest/gtest.h>

#include <tuple>

namespace records {
namespace {

PostingPeriod accrual(const std::string& cut_off = "890731") {
  PostingPeriod r;
  r.cut_off = cut_off;
  r.method = Method::Accrual;
  return r;
}

// Built from accrual() so that the two runs differ in the method alone.
PostingPeriod cash(const std::string& cut_off = "890731") {
  PostingPeriod r = accrual(cut_off);
  r.method = Method::Cash;
  return r;
}

// A voucher of 100.00 with a 2.00 discount until 07/20/89, paid by check 000501
// on 07/15/89.
Voucher paidVoucher() {
  Voucher v;
  v.VendorKey = "00100";
  v.VoucherNo = "000010";
  v.InvoiceAmount = Cents(10000);
  v.InvoiceDate = "890705";
  v.DiscountDate = "890720";
  v.DiscountAmount = Cents(200);
  v.CashAccount = "2";
  v.CheckNo = "000501";
  v.CheckDate = "890715";
  v.PaidToDate = Cents(10000);
  v.InvoicePosted = " ";
  v.PaymentPosted = " ";
  return v;
}

TEST(PostingRules, CashMethodOnlyForCAndItsCashAccountOneUnlessADigitFromOneToFour) {
  EXPECT_EQ(methodOf("C"), Method::Cash);
  EXPECT_EQ(methodOf("c"), Method::Cash);
  EXPECT_EQ(methodOf("A"), Method::Accrual);
  EXPECT_EQ(methodOf(" "), Method::Accrual);
  const struct {
    const char* stored;
    int index;
  } accounts[] = {{"1", 1}, {"4", 4}, {"2", 2}, {"0", 1}, {"5", 1}, {"7", 1}, {" ", 1}, {"", 1}};
  for (const auto& a : accounts) {
    Voucher v;
    v.CashAccount = a.stored;
    EXPECT_EQ(cashIndex(v), a.index) << "'" << a.stored << "'";
  }
}

TEST(PostingRules, PaymentReadyNeedsAFullPaymentByACheckWithinTheCutOffNotYetPosted) {
  EXPECT_TRUE(paymentReady(paidVoucher(), accrual()));
  auto v = paidVoucher();
  // One cent short is enough: paidInFull compares for equality, with no tolerance.
  v.PaidToDate = Cents(9999);
  EXPECT_FALSE(paymentReady(v, accrual()));
  v = paidVoucher();
  v.CheckNo = "      ";
  EXPECT_FALSE(paymentReady(v, accrual()));
  // The check is dated 07/15, one day after this cut-off.
  EXPECT_FALSE(paymentReady(paidVoucher(), accrual("890714")));
  v = paidVoucher();
  v.CheckDate = "000000";
  EXPECT_FALSE(paymentReady(v, accrual()));
  v = paidVoucher();
  v.PaymentPosted = "P";
  EXPECT_FALSE(paymentReady(v, accrual()));
  // Only "P" rules a payment out. A "C" payment has to stay ready, or a later run could not take
  // it out of pre-paid.
  v.PaymentPosted = "C";
  EXPECT_TRUE(paymentReady(v, accrual()));
}

TEST(PostingRules, TheDiscountIsTakenByTheDiscountDateOnWholeVouchersOnly) {
  EXPECT_TRUE(discountTaken(paidVoucher()));
  auto v = paidVoucher();
  // A check dated on the discount date itself still earns the discount; one day later it does not.
  v.CheckDate = "890720";
  EXPECT_TRUE(discountTaken(v));
  v.CheckDate = "890721";
  EXPECT_FALSE(discountTaken(v));
  v = paidVoucher();
  v.DiscountDate = "000000";
  EXPECT_FALSE(discountTaken(v));
  v = paidVoucher();
  v.DiscountAmount = Cents(1);  // must exceed 0.01
  EXPECT_FALSE(discountTaken(v));
  v.DiscountAmount = Cents(2);
  EXPECT_TRUE(discountTaken(v));
  // The last digit of the voucher number is the part digit, so 000011 is a partial part and loses
  // the discount that 000010 had just been given.
  v.VoucherNo = "000011";
  EXPECT_FALSE(discountTaken(v));
}

struct Added {
  RunTotals totals;
  PartAmounts part;
};

Added pay(const Voucher& v, const PostingPeriod& run) {
  Added a;
  addPayment(v, run, a.totals, a.part);
  return a;
}

TEST(PostingRules, APaymentWithinTheCutOffGoesToCashLessItsDiscount) {
  const Added a = pay(paidVoucher(), accrual());
  // The voucher names cash account "2", so the net 100.00 - 2.00 lands in element 2.
  EXPECT_EQ(a.totals.cash[2], Cents(9800));
  EXPECT_EQ(a.totals.discount, Cents(200));
  EXPECT_EQ(a.part.cash, Cents(9800));
  EXPECT_EQ(a.part.discount, Cents(200));
  EXPECT_EQ(a.totals.prepaid_in, Cents(0));
  const Added c = pay(paidVoucher(), cash());
  EXPECT_EQ(c.totals.cash[2], Cents(9800));
  EXPECT_EQ(c.totals.discount, Cents(200));
}

TEST(PostingRules, APaymentBeforeItsInvoiceDateGoesToPrepaidAndComesOutWhole) {
  auto v = paidVoucher();
  // The invoice date is now after the 07/31 cut-off while the check of 07/15 is within it, which
  // makes this the pre-paid case.
  v.InvoiceDate = "890805";
  const Added in = pay(v, accrual());
  EXPECT_EQ(in.totals.prepaid_in, Cents(10000));
  EXPECT_EQ(in.totals.cash[2], Cents(9800));
  EXPECT_EQ(in.totals.discount, Cents(200));

  // The later run moves the whole invoice amount out of pre-paid and credits no
  // discount a second time.
  v.PaymentPosted = "C";
  // With the cut-off at 08/31 the invoice of 08/05 is reached, and the "C" flag selects the way
  // out of pre-paid.
  const Added out = pay(v, accrual("890831"));
  EXPECT_EQ(out.totals.prepaid_out, Cents(10000));
  EXPECT_EQ(out.part.prepaid_out, Cents(10000));
  EXPECT_EQ(out.totals.discount, Cents(0));
  EXPECT_EQ(out.totals.cash[2], Cents(0));
  // The sum of all five amounts equals prepaid_out, so the part received no cash, discount or A/P
  // besides.
  EXPECT_EQ(out.part.sum(), Cents(10000));

  // While the invoice date is still after the cut-off nothing moves, discount included.
  const Added still = pay(v, accrual());
  // "C" with an invoice beyond the cut-off fits none of the accrual cases, so addPayment returns
  // before it looks at the discount.
  EXPECT_EQ(still.part.sum(), Cents(0));
  EXPECT_EQ(still.totals.discount, Cents(0));
}

TEST(PostingRules, ExpenseSideByMethodDateFlagAndPart) {
  const auto outcome = [](const Voucher& v, const PostingPeriod& run, std::optional<Cents> allocated = {},
                          bool first = true) {
    RunTotals t;
    PartAmounts p;
    // The distribution is 60.00 and the invoice 100.00, so the result shows which of the two was
    // used: the expense takes the distribution, the A/P total the invoice.
    const ExpenseOutcome e = expenseSide(v, Cents(6000), run, allocated, first, t, p);
    return std::make_tuple(e.postable, e.amount.value, e.stamp, t.ap.value);
  };
  auto unpaid = paidVoucher();
  unpaid.CheckNo = "      ";
  unpaid.CheckDate = "000000";
  unpaid.PaidToDate = Cents(0);
  EXPECT_EQ(outcome(unpaid, accrual()), std::make_tuple(true, 6000, true, 10000));
  EXPECT_EQ(outcome(unpaid, accrual(), {}, false), std::make_tuple(true, 6000, false, 0));  // A/P once a run
  // The cut-off lies one day before the invoice date of 07/05: no expense, yet the part is
  // stamped.
  EXPECT_EQ(outcome(unpaid, accrual("890704")), std::make_tuple(false, 6000, true, 0));
  EXPECT_EQ(outcome(unpaid, cash()), std::make_tuple(false, 6000, false, 0));  // not even stamped
  // A voucher ready for payment adds its invoice to the A/P total under the cash method too.
  EXPECT_EQ(outcome(paidVoucher(), cash()), std::make_tuple(true, 6000, true, 10000));
  auto posted = paidVoucher();
  posted.InvoicePosted = "D";
  EXPECT_EQ(outcome(posted, accrual()), std::make_tuple(false, 6000, true, 0));
  auto part = paidVoucher();
  part.VoucherNo = "000011";
  // Under accrual a partial part posts no expense, whatever was allocated to it.
  EXPECT_EQ(outcome(part, accrual()), std::make_tuple(false, 6000, true, 0));
  // The 25.00 allocated replaces the distribution's 60.00, and a partial part leaves the A/P total
  // alone.
  EXPECT_EQ(outcome(part, cash(), Cents(2500)), std::make_tuple(true, 2500, true, 0));
  // A zero share makes the outcome not postable; the 6000 is merely the untouched distribution
  // amount.
  EXPECT_EQ(outcome(part, cash(), Cents(0)), std::make_tuple(false, 6000, true, 0));
}

// What the posting of the 98.00 check (2.00 discount) put in the ledger, which a
// void reverses: cash, discount, A/P, pre-paid, and whether the expense went with it.
TEST(PostedPayment, IsWhatThePostingOfThePaymentPutInTheLedger) {
  using Result = std::tuple<int, int64_t, int64_t, int64_t, int64_t, bool>;
  const auto posted = [](const std::string& flag, Method m, const std::string& voucher_no = "000010") {
    Voucher v = paidVoucher();
    v.PaymentPosted = flag;
    v.VoucherNo = voucher_no;
    const PostedPayment p = postedPayment(v, m);
    return Result{p.cash_index, p.cash.value, p.discount.value, p.ap.value, p.prepaid.value, p.expense};
  };
  EXPECT_EQ(posted("P", Method::Accrual), (Result{2, -9800, -200, 10000, 0, false}));
  EXPECT_EQ(posted("C", Method::Accrual), (Result{2, -9800, -200, 0, 10000, false}));  // into pre-paid expense
  // The cash index is filled in before the posted test, so it is 2 even when the amounts are all
  // zero.
  EXPECT_EQ(posted(" ", Method::Accrual), (Result{2, 0, 0, 0, 0, false}));             // not posted yet
  EXPECT_EQ(posted("P", Method::Cash), (Result{2, -9800, -200, 0, 0, true}));
  EXPECT_EQ(posted("C", Method::Cash), (Result{2, 0, 0, 0, 0, false}));  // the cash method never posts to pre-paid
  EXPECT_EQ(posted("P", Method::Accrual, "000011"), (Result{2, -10000, 0, 10000, 0, false}));  // a part: no discount
}

}  // namespace
}  // namespace records
