/*
 * Checks the selection rules, the records of the check batch and the split of a payment over
 * invoice lines against worked values. The two table tests build a fresh voucher() for each row,
 * let the row's function change it, and judge it under a Selection whose today is fixed at 891201.
 * Changing a date or amount in voucher() or selection() therefore shifts the meaning of the rows
 * in both tables.
 */
#include "preselect/selection.h"

#include <gtest/gtest.h>

#include "preselect/check_batch.h"
#include "preselect/payment_share.h"
#include "records/work_layouts.h"

namespace preselect {
namespace {

using records::Cents;

// A voucher of cash account 1 due 12/15/89 with a 2.00 discount until 12/10/89.
records::Voucher voucher() {
  records::Voucher v;
  v.VendorKey = "00100";
  v.VoucherNo = "000120";
  v.InvoiceAmount = Cents(10000);
  v.DueDate = "891215";
  v.DiscountDate = "891210";
  v.DiscountAmount = Cents(200);
  v.CashAccount = "1";
  v.PayStatus = " ";
  return v;
}

// A discount cut-off of "999999" stands for no date entered: discount_given stays false, and
// passesDateTest then goes by the due date alone.
Selection selection(int mode, const std::string& due, const std::string& discount) {
  Selection s;
  s.mode = mode;
  s.vendor_key = "00100";
  s.today = "891201";
  s.due_cutoff = due;
  s.discount_cutoff = discount;
  s.discount_given = discount != "999999";
  return s;
}

TEST(Qualifying, DueDateDiscountWindowModeAndStatus) {
  struct Case {
    const char* what;
    int mode;
    const char* due;
    const char* discount;
    void (*change)(records::Voucher&);
    bool qualifies;
  };
  // The rows sit on the edges of the rules. With a due cut-off of 891201 the voucher due 891215
  // fails on its due date, but a discount cut-off of 891210 still lets it in, because its discount
  // date 891210 lies between today and that cut-off, both ends included.
  const Case cases[] = {
      {"due on the cut-off", 1, "891215", "999999", [](records::Voucher&) {}, true},
      {"due a day after the cut-off", 1, "891214", "999999", [](records::Voucher&) {}, false},
      {"inside the discount window though due later", 1, "891201", "891210", [](records::Voucher&) {}, true},
      {"discount date a day past the discount cut-off", 1, "891201", "891209", [](records::Voucher&) {}, false},
      {"discount date passed: the window is closed", 1, "891201", "891231",
       [](records::Voucher& v) { v.DiscountDate = "891130"; }, false},
      {"held", 1, "999999", "999999", [](records::Voucher& v) { v.PayStatus = "h"; }, false},
      {"another cash account", 1, "999999", "999999", [](records::Voucher& v) { v.CashAccount = "2"; }, false},
      {"mode 2 without a mark", 2, "999999", "999999", [](records::Voucher&) {}, false},
      {"mode 2 marked in lower case", 2, "999999", "999999", [](records::Voucher& v) { v.PayStatus = "s"; }, true},
      {"mode 3 of the vendor", 3, "999999", "999999", [](records::Voucher&) {}, true},
      {"mode 3 of another vendor", 3, "999999", "999999", [](records::Voucher& v) { v.VendorKey = "00200"; }, false},
      {"mode 4 of the vendor, not marked", 4, "999999", "999999", [](records::Voucher&) {}, false},
  };
  for (const Case& c : cases) {
    // Built anew for each row, so one row's change cannot reach the next.
    records::Voucher v = voucher();
    c.change(v);
    EXPECT_EQ(qualifies(v, selection(c.mode, c.due, c.discount)), c.qualifies) << c.what;
  }
}

TEST(Payment, DiscountOnlyOnAWholeUnpaidVoucherBeforeItsDate) {
  struct Case {
    const char* what;
    const char* due;
    const char* discount;
    void (*change)(records::Voucher&);
    // Expected cents; discount_taken holds the discount amount here, and zero also means that the
    // flag in Payment must be false.
    int64_t to_pay, discount_taken, net;
  };
  // The discount needs a date not yet passed and within either cut-off: 891210 is beyond 891209
  // twice, so the full 10000 is paid. In the one-cent row the amount is too small to be paid as a
  // partial payment, yet it is not zero, so the 200 is lost.
  const Case cases[] = {
      {"inside the discount cut-off", "891231", "891210", [](records::Voucher&) {}, 10000, 200, 9800},
      {"through the due-date cut-off, date not passed", "891231", "999999", [](records::Voucher&) {}, 10000, 200, 9800},
      {"missed by a day", "891231", "891231", [](records::Voucher& v) { v.DiscountDate = "891130"; }, 10000, 0, 10000},
      {"beyond both cut-offs", "891209", "891209", [](records::Voucher&) {}, 10000, 0, 10000},
      {"partial payment of 50.00: no discount", "891231", "891231",
       [](records::Voucher& v) { v.PartialPayAmount = Cents(5000); }, 5000, 0, 5000},
      {"partly paid 20.00: the rest, no discount", "891231", "891231",
       [](records::Voucher& v) { v.PaidToDate = Cents(2000); }, 8000, 0, 8000},
      {"a partial payment of one cent is no partial payment", "891231", "891231",
       [](records::Voucher& v) { v.PartialPayAmount = Cents(1); }, 10000, 0, 10000},
  };
  for (const Case& c : cases) {
    records::Voucher v = voucher();
    c.change(v);
    const Payment p = paymentOf(v, selection(1, c.due, c.discount));
    EXPECT_EQ(p.to_pay, Cents(c.to_pay)) << c.what;
    EXPECT_EQ(p.discount, Cents(c.discount_taken)) << c.what;
    EXPECT_EQ(p.net, Cents(c.net)) << c.what;
    EXPECT_EQ(p.discount_taken, c.discount_taken != 0) << c.what;
  }
}

TEST(DamagedDates, MonthThirteenAndLettersAreNamedZerosBlanksAndABlankTensOfTheDayAreNot) {
  records::Voucher v = voucher();
  v.DiscountDate = "000000";
  v.InvoiceDate = "      ";
  v.DueDate = "8912 5";  // a blank tens of the day is left as stored and still a date
  EXPECT_FALSE(damagedDate(v));
  v.DueDate = "891315";
  EXPECT_EQ(damagedDate(v), "due date 891315");
  // The due date is made sound again because damagedDate names the first bad date it meets and
  // looks at the due date before the discount date.
  v.DueDate = "891215";
  v.DiscountDate = "89AB10";
  EXPECT_EQ(damagedDate(v), "discount date 89AB10");
}

TEST(CheckBatch, CountRecordThenEntriesWithZeroCheckNumbers) {
  const auto records = batchRecords({"000120", "000131"});
  // Stops the test here on a wrong size, since the lines below index the records.
  ASSERT_EQ(records.size(), 3u);
  // The count includes the count record itself: two vouchers give 3, and an empty batch gives 1.
  // The length is passed to std::string because the text holds a zero byte, at which a plain
  // literal would end.
  EXPECT_EQ(records[0], std::string("\x03\x00", 2) + std::string(8, ' '));
  EXPECT_EQ(records[1], std::string("000120") + std::string(4, '\0'));
  EXPECT_EQ(records[2], std::string("000131") + std::string(4, '\0'));
  EXPECT_EQ(batchRecords({}), std::vector<std::string>{std::string("\x01\x00", 2) + std::string(8, ' ')});
}

TEST(PaymentShares, RoundedSharesAndTheRestOnTheLastLine) {
  // 100.00 over lines of 33.33, 33.33 and 33.34 of an invoice of 100.00, paying 50.00:
  // 16.665 rounds away from zero to 16.67 twice, the last line takes 16.66.
  EXPECT_EQ(paymentShares({Cents(3333), Cents(3333), Cents(3334)}, Cents(5000), Cents(10000)),
            (std::vector<Cents>{Cents(1667), Cents(1667), Cents(1666)}));
  // A negative line takes a negative share: -3333 * 5000 / 10000 is -1666.5, rounded away from
  // zero to -1667, and the last line takes 5000 + 1667 = 6667.
  EXPECT_EQ(paymentShares({Cents(-3333), Cents(13333)}, Cents(5000), Cents(10000)),
            (std::vector<Cents>{Cents(-1667), Cents(6667)}));
  // With an invoice amount of zero there is no ratio to work with; the single line, being the
  // last, takes the whole 40.
  EXPECT_EQ(paymentShares({Cents(100)}, Cents(40), Cents(0)), std::vector<Cents>{Cents(40)});
}

}  // namespace
}  // namespace preselect
