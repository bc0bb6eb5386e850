/*
 * Checks the date, parameter and stamp functions on fixed values, so no store or clock is
 * involved. The period-end cases run from one table, while the stamp test keeps adding to one set
 * of taken seconds, so the order of its lines matters.
 */
#include "glpost/run_values.h"

#include <gtest/gtest.h>

namespace glpost {
namespace {

TEST(PreviousPeriodEnd, OneMonthBackWithTheDayLoweredToTheMonthsLength) {
  const struct {
    const char* period_end;
    std::optional<std::string> previous;
  } cases[] = {
      {"081589", "890715"},
      {"073189", "890630"},   // 31 -> 30
      {"033189", "890228"},   // 31 -> 30 -> 29 -> 28
      {"033188", "880229"},   // a leap year keeps the 29th
      {"011589", "881215"},   // January goes back into the year before
      {"011580", std::nullopt},  // December 1979 is before the calendar begins
      {"133189", std::nullopt}, {"003189", std::nullopt}, {"073289", std::nullopt}, {"070089", std::nullopt},
      {"073179", std::nullopt}, {"07318A", std::nullopt}, {"      ", std::nullopt}, {"7/31/8", std::nullopt},
  };
  // The input is printed with a failure, since all cases share this one line.
  for (const auto& c : cases) EXPECT_EQ(previousPeriodEnd(c.period_end), c.previous) << c.period_end;
}

TEST(RunValues, TheAllDatesSwitchLiftsTheCutOffButNotTheDateOfSummaries) {
  // Payment mode 3 stands for a mode other than 1, so the per-part flag must stay false.
  settings::GlpostRun p{.cash_account = 2, .posting_date = "890731", .all_dates = true, .expense_mode = 1,
                        .payment_mode = 3};
  const RunValues v = fromParameters(p);
  EXPECT_EQ(v.cut_off, "999999");
  EXPECT_EQ(v.summary_date, "890731");
  EXPECT_EQ(v.cash_selection, '2');
  EXPECT_TRUE(v.detail_expenses);
  EXPECT_FALSE(v.payments_per_part);
  p.all_dates = false;
  p.cash_account = 0;
  EXPECT_EQ(fromParameters(p).cut_off, "890731");
  // The number 0 is expected here, not the character '0'.
  EXPECT_EQ(fromParameters(p).cash_selection, 0);
}

TEST(RunValues, StoredDates) {
  EXPECT_EQ(zeroFilledDate("89 7 5"), "890705");
  EXPECT_EQ(zeroFilledDate("891231"), "891231");
}

TEST(RunValues, TheRunStampIsTheFirstSecondNoVoucherHolds) {
  std::vector<bool> taken(86400, false);
  EXPECT_EQ(freeRunStamp("10:15:30", taken), "10:15:30");
  // Two neighbouring seconds are taken, 36930 and 36931, so the search must step twice to reach
  // 36932.
  taken[*secondOfDay("10:15:30")] = taken[*secondOfDay("10:15:31")] = true;
  EXPECT_EQ(freeRunStamp("10:15:30", taken), "10:15:32");
  taken[*secondOfDay("23:59:59")] = true;
  EXPECT_EQ(freeRunStamp("23:59:59", taken), "00:00:00");  // past midnight
  EXPECT_EQ(secondOfDay("10"), std::nullopt);   // the distribution report's own stamp
  // The form is right here, so only the hour range can refuse it.
  EXPECT_EQ(secondOfDay("24:00:00"), std::nullopt);
  EXPECT_EQ(secondOfDay("00:01:02"), 62);
}

}  // namespace
}  // namespace glpost
