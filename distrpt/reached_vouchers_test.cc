#include "distrpt/reached_vouchers.h"

#include <gtest/gtest.h>

namespace distrpt {
namespace {

// A run whose stamp is "30" meets each voucher at two distributions: one an earlier
// run stamped "30" at the same second of another minute, others stamped otherwise
// or never, and numbers that are not six digits.
TEST(ReachedVouchers, EachVoucherIsReachedOnceWhateverStampItHeldBefore) {
  const struct {
    const char* voucher_no;
    const char* stored;  // the posting stamp on file before the run
  } vouchers[] = {
      {"000010", "30"},        // an earlier run at the same second
      {"000020", "09:00:00"},  // another stamp
      {"000030", ""},          // never stamped
      {"A1B2C0", "30"},        // a number that is not six digits
      {"A1B2C1", "10:15:30"},  // a posting stamp of 10 o'clock: another stamp here
  };
  ReachedVouchers run("30");
  for (const auto& v : vouchers) run.onFile(v.voucher_no, v.stored);
  for (const auto& v : vouchers) {
    SCOPED_TRACE(v.voucher_no);
    // First met: not reached yet, so counted; the run writes its stamp.
    EXPECT_FALSE(run.reached(v.voucher_no, v.stored));
    run.reach(v.voucher_no);
    // Met again at its next distribution, now holding this run's stamp: counted no more.
    EXPECT_TRUE(run.reached(v.voucher_no, "30"));
  }
}

TEST(ReachedVouchers, AVoucherThatHeldTheStampBeforeStaysUnreachedUntilThisRunReachesIt) {
  ReachedVouchers run("30");
  run.onFile("000010", "30");
  run.onFile("000020", "30");
  run.reach("000020");
  EXPECT_FALSE(run.reached("000010", "30"));  // the other one is still to be counted
  EXPECT_TRUE(run.reached("000020", "30"));
}

TEST(ReachedVouchers, ARunWhoseStampNoVoucherHeldKeepsNothingAndGoesByTheStamp) {
  ReachedVouchers run("45");
  run.onFile("000010", "30");
  run.onFile("000020", "");
  EXPECT_FALSE(run.reached("000010", "30"));
  EXPECT_TRUE(run.reached("000010", "45"));  // written by this run
  EXPECT_FALSE(run.reached("000020", "  "));
}

TEST(ReachedVouchers, VouchersListedOutOfOrderAreStillFound) {
  ReachedVouchers run("30");
  for (const char* no : {"000030", "000010", "000020", "000010"}) run.onFile(no, "30");
  run.reach("000020");
  EXPECT_FALSE(run.reached("000010", "30"));
  EXPECT_TRUE(run.reached("000020", "30"));
  EXPECT_FALSE(run.reached("000030", "30"));
}

}  // namespace
}  // namespace distrpt
