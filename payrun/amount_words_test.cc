/*
 * Pins the exact words printed for an amount, the limits beyond which a check is void, the column
 * where the words start, and how a voucher splits into pay, discount and net. Amounts are whole
 * cents throughout. The payment cases build vouchers with a small helper and run them all against
 * one payment date.
 */
#include "payrun/amount_words.h"

#include <gtest/gtest.h>

#include "payrun/payment.h"

namespace payrun {
namespace {

using records::Cents;

TEST(AmountInWords, EachMagnitudeKeepsTheBlanksOfItsGroups) {
  // 102000 cents is 1,020 dollars: the group for 020 ends in a blank and " AND" adds another,
  // hence two blanks after TWENTY.
  const std::pair<int64_t, const char*> cases[] = {
      {1, "ONLY AND  1/100 DOLLARS"},
      {45, "ONLY AND 45/100 DOLLARS"},
      {1300, "THIRTEEN AND NO/100 DOLLARS"},
      {4210, "FORTY-TWO AND 10/100 DOLLARS"},
      {10000, "ONE HUNDRED  AND NO/100 DOLLARS"},
      {102000, "ONE THOUSAND TWENTY  AND NO/100 DOLLARS"},
      {100000, "ONE THOUSAND  AND NO/100 DOLLARS"},
      {2000000, "TWENTY  THOUSAND  AND NO/100 DOLLARS"},
      {11500505, "ONE HUNDRED FIFTEEN THOUSAND FIVE AND  5/100 DOLLARS"},
      {70000000, "SEVEN HUNDRED  THOUSAND  AND NO/100 DOLLARS"},
      {99999999, "NINE HUNDRED NINETY-NINE THOUSAND NINE HUNDRED NINETY-NINE AND 99/100 DOLLARS"},
  };
  for (const auto& [cents, words] : cases) EXPECT_EQ(amountInWords(Cents(cents)), words) << cents;
  EXPECT_EQ(amountInWords(Cents(99999999)).size(), 77u);
}

TEST(AmountInWords, AmountsTheCheckCannotHoldAreVoid) {
  // The last value is one cent above kLargestCheck; the two EXPECT_FALSE lines below hold the
  // limits themselves as valid.
  for (int64_t cents : {0, -1, -50000, 100000000}) {
    EXPECT_TRUE(isVoidAmount(Cents(cents))) << cents;
    EXPECT_EQ(amountInWords(Cents(cents)), kVoidText) << cents;
  }
  EXPECT_FALSE(isVoidAmount(Cents(1)));
  EXPECT_FALSE(isVoidAmount(Cents(99999999)));
}

TEST(AmountInWords, TheWordsStartAQuarterOfTheFreeWidthIn) {
  EXPECT_EQ(wordsColumn(std::string(31, 'X')), 12);  // (49 / 2) / 2
  EXPECT_EQ(wordsColumn(std::string(23, 'X')), 14);
  EXPECT_EQ(wordsColumn(std::string(77, 'X')), 1);   // 0 becomes column 1
  // Text wider than 80 counts by its absolute difference: 3 / 2 / 2 gives 0, raised to 1.
  EXPECT_EQ(wordsColumn(std::string(83, 'X')), 1);
}

// Amounts are in cents and the date is YYMMDD; fields not set here keep the defaults of Voucher.
records::Voucher voucher(int64_t amount, int64_t discount, std::string discount_date, int64_t partial, int64_t paid) {
  records::Voucher v;
  v.InvoiceAmount = Cents(amount);
  v.DiscountAmount = Cents(discount);
  v.DiscountDate = std::move(discount_date);
  v.PartialPayAmount = Cents(partial);
  v.PaidToDate = Cents(paid);
  return v;
}

TEST(Payment, DiscountOnlyOnAnUnpaidVoucherWithinItsDateAndPartialsPayThemselves) {
  struct Case {
    const char* what;
    records::Voucher v;
    int64_t pay, discount, net;
  };
  // All cases are paid on 890715, so a discount date of 890715 still earns the discount and 890714
  // does not.
  const Case cases[] = {
      {"discount taken on the discount date", voucher(10000, 200, "890715", 0, 0), 10000, 200, 9800},
      {"discount date passed", voucher(10000, 200, "890714", 0, 0), 10000, 0, 10000},
      {"partial payment", voucher(10000, 200, "891231", 4000, 0), 4000, 0, 4000},
      {"rest after a partial", voucher(10000, 200, "891231", 0, 4000), 6000, 0, 6000},
      {"paid to date equal to the amount pays it whole", voucher(10000, 0, "000000", 0, 10000), 10000, 0, 10000},
      {"credit memo", voucher(-5000, 0, "000000", 0, 0), -5000, 0, -5000},
  };
  for (const Case& c : cases) {
    const Payment p = paymentOf(c.v, "890715");
    EXPECT_EQ(p.pay, Cents(c.pay)) << c.what;
    EXPECT_EQ(p.discount, Cents(c.discount)) << c.what;
    EXPECT_EQ(p.net, Cents(c.net)) << c.what;
  }
}

}  // namespace
}  // namespace payrun
