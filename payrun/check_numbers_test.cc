// The range of a run and the next free start, over numbers in use given as a set:
// after 999999 comes 1, and a start is free only when the whole run is.

#include "payrun/check_numbers.h"

#include <gtest/gtest.h>

#include <set>

namespace payrun {
namespace {

TEST(CheckNumberRange, TheFirstNumberInUseAndTheNextFreeStart) {
  const struct {
    std::set<long> used;
    long first;
    int count;
    std::optional<long> in_use, next_free;
  } cases[] = {
      {{1005}, 1001, 4, std::nullopt, std::nullopt},      // 1001-1004 are free
      {{1005}, 1002, 4, 1005, 1006},                        // the last number of the run
      {{1005}, 1005, 4, 1005, 1006},                        // the first
      {{1003, 1007}, 1001, 3, 1003, 1004},                  // 1004-1006 lie between the two
      {{1003, 1006}, 1001, 3, 1003, 1007},                  // 1004-1005 are too few
      {{999999}, 999998, 3, 999999, 1},                     // the run goes on at 1
      {{2}, 999998, 3, std::nullopt, std::nullopt},         // 999998, 999999, 1
      {{1}, 999998, 3, 1, 2},
      {{}, 7, 0, std::nullopt, std::nullopt},               // a run with no checks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first << " for " << c.count);
    const NumberInUse in_use = [&](long n) { return c.used.count(n) > 0; };
    EXPECT_EQ(firstInUse(in_use, c.first, c.count), c.in_use);
    if (c.in_use) {
      EXPECT_EQ(nextFreeStart(in_use, c.first, c.count), c.next_free);
    }
  }
}

TEST(CheckNumberRange, NoStartIsFreeWhenEveryRunOfNumbersHasOneInUse) {
  // Odd numbers only, and 1 taken too, so 999999 and 1 are no run of two either.
  const NumberInUse every_other = [](long n) { return n % 2 == 0 || n == 1; };
  EXPECT_EQ(nextFreeStart(every_other, 1, 2), std::nullopt);
  EXPECT_EQ(nextFreeStart(every_other, 2, 1), 3);
  EXPECT_EQ(nextFreeStart(every_other, 999998, 1), 999999);
}

}  // namespace
}  // namespace payrun
