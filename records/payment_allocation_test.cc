#include "records/payment_allocation.h"

#include <gtest/gtest.h>

#include <vector>

namespace records {
namespace {

TEST(PaymentAllocation, DistributionsAreFilledFromThePartsInOrder) {
  // 60.00 and 40.00 distributed, paid in two parts of 50.00: the first part pays
  // 50.00 of the first distribution, the second its last 10.00 and all of the
  // second one.
  const std::vector<Cents> dists{Cents(6000), Cents(4000)}, parts{Cents(5000), Cents(5000)};
  const struct {
    size_t dist, part;
    int64_t cents;
  } cases[] = {{0, 0, 5000}, {0, 1, 1000}, {1, 0, 0}, {1, 1, 4000}};
  for (const auto& c : cases)
    EXPECT_EQ(allocate(dists, parts, c.dist, c.part), Cents(c.cents)) << c.dist << "," << c.part;
}

TEST(PaymentAllocation, APartialPaymentPostsOnlyWhatItPaid) {
  const std::vector<Cents> dists{Cents(80000)}, parts{Cents(40000)};
  EXPECT_EQ(allocate(dists, parts, 0, 0), Cents(40000));
  // Three parts over two distributions that the parts do not fully cover.
  const std::vector<Cents> d2{Cents(300), Cents(300)}, p3{Cents(100), Cents(100), Cents(100)};
  EXPECT_EQ(allocate(d2, p3, 0, 2), Cents(100));
  EXPECT_EQ(allocate(d2, p3, 1, 2), Cents(0));
}

TEST(PaymentAllocation, NothingWithoutDistributionsOrParts) {
  const std::vector<Cents> none, one{Cents(100)};
  EXPECT_EQ(allocate(none, one, 0, 0), Cents(0));
  EXPECT_EQ(allocate(one, none, 0, 0), Cents(0));
}

}  // namespace
}  // namespace records
