/*
 * Pins down the number helpers with literal inputs: padding to a fixed width, rounding at a given
 * scale, the stored form of a typed vendor key and the lenient reading of text as a number.
 */
#include "records/numbers.h"

#include <gtest/gtest.h>

namespace records {
namespace {

TEST(Numbers, ZeroFill) {
  EXPECT_EQ(ZeroFill("12", 5), "00012");
  EXPECT_EQ(ZeroFill("0", 6), "000000");
  EXPECT_EQ(ZeroFill("", 4), "0000");
  // Blanks are dropped wherever they stand before the zeros go in, so "1 2" counts as 12.
  EXPECT_EQ(ZeroFill("1 2", 5), "00012");
  EXPECT_EQ(ZeroFill("  7", 4), "0007");
  EXPECT_EQ(ZeroFill("123456", 4), "3456");  // the rightmost characters are kept
  EXPECT_EQ(ZeroFill("0100", 4), "0100");
  EXPECT_EQ(ZeroFill("0000000042", 10), "0000000042");
  EXPECT_EQ(ZeroFill("12.5", 4), "12.5");  // not digits alone: the value's own form
}

TEST(Numbers, RoundToCentsIsHalfAwayFromZero) {
  EXPECT_DOUBLE_EQ(RoundToCents(2.345, 100), 2.35);
  EXPECT_DOUBLE_EQ(RoundToCents(-2.345, 100), -2.35);
  EXPECT_DOUBLE_EQ(RoundToCents(2.344, 100), 2.34);
  EXPECT_DOUBLE_EQ(RoundToCents(0.0, 100), 0.0);
  // The second argument is the scale: 1 rounds to whole units, and the tie 7.5 goes to 8.
  EXPECT_DOUBLE_EQ(RoundToCents(7.5, 1), 8.0);
}

TEST(Numbers, TypedVendorKeysAreNormalised) {
  EXPECT_EQ(normaliseVendorKey("7"), "00007");
  EXPECT_EQ(normaliseVendorKey("12"), "00012");
  EXPECT_EQ(normaliseVendorKey("1 2"), "00012");
  // A key with a letter in it gets trailing blanks up to 5 characters, not leading zeros.
  EXPECT_EQ(normaliseVendorKey("AB"), "AB   ");
  EXPECT_EQ(normaliseVendorKey("A1"), "A1   ");
}

TEST(Numbers, NumericValueReadsLikeTypedNumbers) {
  EXPECT_DOUBLE_EQ(numericValue(" 12.50"), 12.5);
  EXPECT_DOUBLE_EQ(numericValue("-3"), -3);
  EXPECT_DOUBLE_EQ(numericValue("12AB"), 12);
  EXPECT_DOUBLE_EQ(numericValue("   "), 0);
}

}  // namespace
}  // namespace records
