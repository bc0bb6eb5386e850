/*
 * Pins the aging arithmetic at its edges: the column limits, the day numbers under both month
 * tables, whole invoices aged as of a fixed day, and the heading texts. The functions are called
 * directly on literal values, so no data files or screen are needed.
 */
#include "frame/aging.h"

#include <gtest/gtest.h>

#include "frame/dates.h"

namespace frame {
namespace {

constexpr AgingLimits k306090{30, 60, 90};

TEST(Aging, AgesFallIntoTheirColumnsAtEachLimit) {
  // Each limit is tried on the limit itself and one day past it, since a change from > to >= would
  // move just the first of the two.
  const std::pair<long, int> cases[] = {{-400, 0}, {-1, 0}, {0, 0}, {30, 0}, {31, 1}, {60, 1},
                                        {61, 2},   {90, 2}, {91, 3}, {5000, 3}};
  for (const auto& [age, bucket] : cases) EXPECT_EQ(AgeBucket(age, k306090), bucket) << age;
  // Limits that are not in rising order still test the last period first.
  EXPECT_EQ(AgeBucket(20, AgingLimits{30, 10, 15}), 3);
}

TEST(Aging, DayNumbersCountNoLeapDayAndNoCentury) {
  // The two tables agree for months 0 to 12, so both must give these results.
  for (const MonthTable t : {MonthTable::ThroughDecember, MonthTable::ThroughThirteen}) {
    EXPECT_EQ(*DayNumberBy("03/01/88", t) - *DayNumberBy("02/28/88", t), 1);  // 1988 had a February 29
    EXPECT_EQ(*DayNumberBy("01/01/90", t) - *DayNumberBy("12/31/89", t), 1);
    EXPECT_EQ(*DayNumberBy("12/31/89", t), 334 + 31 + 89 * 365);
    EXPECT_EQ(*DayNumberBy("00/05/89", t), 5 + 89 * 365);  // month 0 counts no days before it
  }
  EXPECT_EQ(*DayNumberBy("13/05/89", MonthTable::ThroughThirteen), 5 + 89 * 365);
  EXPECT_FALSE(DayNumberBy("13/05/89", MonthTable::ThroughDecember));
  EXPECT_FALSE(DayNumberBy("14/05/89", MonthTable::ThroughThirteen));
  EXPECT_FALSE(DayNumberBy("99/05/89", MonthTable::ThroughThirteen));
  EXPECT_FALSE(DayNumberBy("-1/05/89", MonthTable::ThroughDecember));
  // DayNumber answers the same bad month with 0, which a caller cannot tell from a number;
  // DayNumberBy answers with nothing.
  EXPECT_EQ(DayNumber("13/05/89"), 0);
}

TEST(Aging, InvoicesAgedAsOfADayAcrossThePeriodEdges) {
  // The as-of day is 59 + 31 + 89 x 365 = 32575. The stored date 881231 is 334 + 31 + 88 x 365 =
  // 32485, so it is 90 days old and still in column 2.
  const long as_of = *DayNumberBy("03/31/89", MonthTable::ThroughDecember);
  struct Case {
    const char* stored;
    long days;
    int bucket;
  } cases[] = {
      {"890301", 30, 0}, {"890228", 31, 1}, {"890130", 60, 1}, {"890129", 61, 2},
      {"881231", 90, 2}, {"881230", 91, 3}, {"890401", -1, 0}, {"890331", 0, 0},
  };
  for (const auto& c : cases) {
    const InvoiceAge a = AgeOfInvoice(c.stored, as_of, k306090, MonthTable::ThroughDecember);
    EXPECT_EQ(a.days, c.days) << c.stored;
    EXPECT_EQ(a.bucket, c.bucket) << c.stored;
    EXPECT_FALSE(a.bad_date) << c.stored;
  }
  // A month the table does not hold is aged as current and said to be bad, whatever
  // its day and year would give.
  const InvoiceAge bad = AgeOfInvoice("701315", as_of, k306090, MonthTable::ThroughDecember);
  EXPECT_TRUE(bad.bad_date);
  EXPECT_EQ(bad.bucket, 0);
  EXPECT_EQ(bad.days, 0);
  // With month 13 in the table the same date counts as 15 + 70 x 365 = 25565, a real age of 7010
  // days.
  EXPECT_FALSE(AgeOfInvoice("701315", as_of, k306090, MonthTable::ThroughThirteen).bad_date);
}

TEST(Aging, LimitTextsKeepTheSignPlaceAndPadToThree) {
  EXPECT_EQ(AgeLimitText(30), " 30");
  EXPECT_EQ(AgeLimitText(5), "  5");
  EXPECT_EQ(AgeLimitText(0), "  0");
  // Three characters is a minimum, not a cut: the sign place and three digits make four.
  EXPECT_EQ(AgeLimitText(120), " 120");
  EXPECT_EQ(AgeLimitText(-5), " -5");
}

}  // namespace
}  // namespace frame
