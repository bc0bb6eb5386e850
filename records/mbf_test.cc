#include "records/mbf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace records {
namespace {

std::string hex(const uint8_t* b, size_t n) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", b[i]);
    s += buf;
  }
  return s;
}
std::string hex(const MbfDouble& b) { return hex(b.data(), b.size()); }
std::string hex(const MbfSingle& b) { return hex(b.data(), b.size()); }

struct AmountCase {
  int64_t cents;
  const char* bytes;
};

// Amounts are stored as the 8-byte real nearest their decimal value.
TEST(Mbf, AmountsHaveTheirExactBytesAndReadBack) {
  const AmountCase cases[] = {
      {0, "00 00 00 00 00 00 00 00"},         {100, "00 00 00 00 00 00 00 81"},
      {-100, "00 00 00 00 00 00 80 81"},      {50, "00 00 00 00 00 00 00 80"},
      {10, "CD CC CC CC CC CC 4C 7D"},        {9800, "00 00 00 00 00 00 44 87"},
      {99999999, "71 3D 0A D7 FF 23 74 94"},  {-99999999, "71 3D 0A D7 FF 23 F4 94"},
      {1, "D7 A3 70 3D 0A D7 23 7A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(encodeAmount(Cents(c.cents))), c.bytes) << c.cents;
    EXPECT_EQ(readAmount(encodeAmount(Cents(c.cents))).value, c.cents) << c.cents;
  }
}

TEST(Mbf, DoublesKeepEveryBitBothWays) {
  EXPECT_EQ(hex(encodeMbfDouble(1.0)), "00 00 00 00 00 00 00 81");
  EXPECT_EQ(hex(encodeMbfDouble(-1.0)), "00 00 00 00 00 00 80 81");
  EXPECT_EQ(hex(encodeMbfDouble(0.5)), "00 00 00 00 00 00 00 80");
  EXPECT_EQ(hex(encodeMbfDouble(98.0)), "00 00 00 00 00 00 44 87");
  // The double 0.1 is not the decimal 0.1: its last bits differ from the amount's.
  EXPECT_EQ(hex(encodeMbfDouble(0.1)), "D0 CC CC CC CC CC 4C 7D");
  for (double v : {0.0, 1.0, -1.0, 0.5, 0.1, 98.0, 999999.99, -123.456, 1e-30, 1.5e38})
    EXPECT_EQ(decodeMbfDouble(encodeMbfDouble(v)), v) << v;
  // A stored amount decodes to the double nearest it, which is the double literal.
  EXPECT_EQ(decodeMbfDouble(encodeAmount(Cents(10))), 0.1);
  EXPECT_EQ(decodeMbfDouble(encodeAmount(Cents(99999999))), 999999.99);
}

TEST(Mbf, ValuesTooLargeAreRefusedAndTinyOnesBecomeZero) {
  EXPECT_THROW(encodeMbfDouble(1.0e39), MbfRangeError);
  EXPECT_THROW(encodeMbfDouble(-1.0e39), MbfRangeError);
  EXPECT_THROW(encodeMbfDouble(INFINITY), MbfRangeError);
  EXPECT_THROW(encodeMbfSingle(1.0e39), MbfRangeError);
  EXPECT_NO_THROW(encodeMbfDouble(1.7e38));
  EXPECT_EQ(hex(encodeMbfDouble(1e-40)), "00 00 00 00 00 00 00 00");
  // An amount whose cents do not fit in 64 bits cannot be read as money.
  EXPECT_THROW(readAmount(encodeMbfDouble(1e30)), MbfRangeError);
}

TEST(Mbf, ReadingRoundsToCentsHalfAwayFromZero) {
  EXPECT_EQ(readAmount(encodeMbfDouble(0.125)).value, 13);
  EXPECT_EQ(readAmount(encodeMbfDouble(-0.125)).value, -13);
  EXPECT_EQ(readAmount(encodeMbfDouble(0.1249999)).value, 12);
  EXPECT_EQ(readAmount(encodeMbfDouble(0.004)).value, 0);   // below half a cent: zero
  EXPECT_EQ(readAmount(encodeMbfDouble(0.0051)).value, 1);
  EXPECT_EQ(readAmount(encodeMbfDouble(1e-30)).value, 0);
  // Eight blanks, as some distribution lines carry, read as zero.
  EXPECT_EQ(readAmount(mbfDoubleFrom("        ")).value, 0);
}

TEST(Mbf, SinglesHoldCheckNumbersExactly) {
  EXPECT_EQ(hex(encodeMbfSingle(1.0)), "00 00 00 81");
  EXPECT_EQ(hex(encodeMbfSingle(-1.0)), "00 00 80 81");
  EXPECT_EQ(hex(encodeMbfSingle(0.5)), "00 00 00 80");
  EXPECT_EQ(hex(encodeMbfSingle(98.0)), "00 00 44 87");
  EXPECT_EQ(hex(encodeMbfSingle(0.1)), "CD CC 4C 7D");
  EXPECT_EQ(hex(encodeMbfSingle(0.0)), "00 00 00 00");
  for (double v : {1.0, 12345.0, 999999.0, 16777215.0, -42.0, 0.5})
    EXPECT_EQ(decodeMbfSingle(encodeMbfSingle(v)), v) << v;
  EXPECT_EQ(decodeMbfSingle(encodeMbfSingle(16777217.0)), 16777216.0);  // 24 bits only
}

}  // namespace
}  // namespace records
