/*
 * Checks the cent tolerances and the reading of typed amounts against tables of cases. Values are
 * whole cents, and each failure message carries the input that caused it.
 */
#include "records/money.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace records {
namespace {

TEST(Cents, TolerancesOfTheRulesOnWholeCents) {
  struct Case {
    int64_t a, b;
    bool within_half_cent, within_cent;
  };
  // The pairs lie zero, one and two cents apart, in both directions; -1 and 1 show that the
  // distance is counted across zero.
  for (const Case& c : {Case{100, 100, true, true}, Case{100, 101, false, true}, Case{100, 99, false, true},
                        Case{100, 102, false, false}, Case{-1, 1, false, false}, Case{-5, -4, false, true}}) {
    EXPECT_EQ(withinHalfCent(Cents(c.a), Cents(c.b)), c.within_half_cent) << c.a << " " << c.b;
    EXPECT_EQ(withinCent(Cents(c.a), Cents(c.b)), c.within_cent) << c.a << " " << c.b;
  }
  struct Magnitude {
    int64_t x;
    bool differs_from_zero, exceeds_cent;
  };
  // One cent differs from zero but does not exceed a cent; two cents do both, whatever the sign.
  for (const Magnitude& m : {Magnitude{0, false, false}, Magnitude{1, true, false}, Magnitude{-1, true, false},
                             Magnitude{2, true, true}, Magnitude{-2, true, true}, Magnitude{-100000, true, true}}) {
    EXPECT_EQ(differsFromZero(Cents(m.x)), m.differs_from_zero) << m.x;
    EXPECT_EQ(exceedsCent(Cents(m.x)), m.exceeds_cent) << m.x;
  }
}

TEST(Cents, TypedAmountsAreReadAsTheProgramsReadTypedNumbers) {
  struct Case {
    const char* typed;
    int64_t cents;
  };
  // Reading stops at the comma in "-1,234.56", leaving -100, and at the second point in "1.2.3",
  // leaving 120. In "2.3449" only the third decimal, 4, decides, so the 9 after it cannot round
  // the result up.
  for (const Case& c : {Case{"12.5", 1250}, Case{"1 2", 1200}, Case{"12AB", 1200}, Case{"", 0}, Case{"AB", 0},
                        Case{"   ", 0}, Case{"+7", 700}, Case{".5", 50}, Case{"5.", 500}, Case{"- 5", -500},
                        Case{"1.2.3", 120}, Case{"-1,234.56", -100}, Case{"0000012.34", 1234},
                        Case{"0.005", 1}, Case{"-0.005", -1}, Case{"0.004", 0}, Case{"2.3449", 234},
                        Case{"1.999", 200}, Case{"-2.345", -235},
                        Case{"999999999999999.99", 99999999999999999}}) {
    EXPECT_EQ(parseTypedAmount(c.typed).value, c.cents) << '"' << c.typed << '"';
  }
  EXPECT_THROW(parseTypedAmount("1000000000000000"), std::out_of_range);  // 16 digits before the point
}

}  // namespace
}  // namespace records
