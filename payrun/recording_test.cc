/*
 * Checks distributionShares against a table of line amounts and expected shares, with no store
 * behind it; wherever there are lines, the expected shares add up to the part.
 */
#include "payrun/recording.h"

#include <gtest/gtest.h>

namespace payrun {
namespace {

using records::Cents;

std::vector<Cents> cents(std::initializer_list<int64_t> values) {
  std::vector<Cents> v;
  for (int64_t x : values) v.push_back(Cents(x));
  return v;
}

TEST(DistributionShares, EachLineIsRoundedHalfAwayFromZeroAndTheLastTakesTheRest) {
  struct Case {
    const char* what;
    std::vector<Cents> lines;
    int64_t part, whole;
    std::vector<Cents> shares;
  };
  const Case cases[] = {
      {"a third and two thirds", cents({10000, 20000}), 10000, 30000, cents({3333, 6667})},
      {"a half cent rounds up", cents({5000, 5000}), 3333, 10000, cents({1667, 1666})},
      {"a negative half cent rounds down", cents({-5000, -5000}), -3333, -10000, cents({-1667, -1666})},
      {"three lines", cents({100, 100, 100}), 100, 300, cents({33, 33, 34})},
      {"one line takes the whole part", cents({30000}), 12345, 30000, cents({12345})},
      {"a voucher of nothing gives its last line the part", cents({100, -100}), 50, 0, cents({0, 50})},
      {"no lines, no shares", {}, 100, 300, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(distributionShares(c.lines, Cents(c.part), Cents(c.whole)), c.shares) << c.what;
}

}  // namespace
}  // namespace payrun
