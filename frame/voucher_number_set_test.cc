#include "frame/voucher_number_set.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace frame {
namespace {

std::string number(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%05d0", n);
  return text;
}

// Made for no numbers, the set doubles many times over; every number put in is
// found, and none of its neighbours.
TEST(VoucherNumberSet, HoldsExactlyTheNumbersPutInPastItsFirstSize) {
  VoucherNumberSet set(0);
  for (int n = 0; n < 5000; n += 2) set.insert(number(n));
  for (int n = 0; n < 5000; ++n) EXPECT_EQ(set.contains(number(n)), n % 2 == 0) << number(n);
}

TEST(VoucherNumberSet, NumbersThatDifferOnlyInTheirLastCharacterOrLengthAreApart) {
  VoucherNumberSet set(4);
  set.insert("000010");
  set.insert("000010");
  for (const std::string& other :
       {std::string("000011"), std::string("00001"), std::string("00001\0", 6), std::string("000010 "), std::string("A00010"), std::string()})
    EXPECT_FALSE(set.contains(other)) << other;
  EXPECT_TRUE(set.contains("000010"));
  set.insert("");
  EXPECT_TRUE(set.contains(""));
}

}  // namespace
}  // namespace frame
