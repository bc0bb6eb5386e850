/*
 * Checks the attribute arithmetic, writing across row ends, scrolling above the fixed status row,
 * and the delayed wrap at column 80.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(Screen, AttributesOfTheColourPairs) {
  EXPECT_EQ(kNormal, 0x07);
  EXPECT_EQ(kReverse, 0x70);
  EXPECT_EQ(kBright, 0x0F);
  EXPECT_EQ(kBlinkingBright, 0x8F);
  EXPECT_EQ(attribute(8, 7), 0x78);
}

TEST(Screen, WriteContinuesOnTheNextRowAndStopsAtTheEnd) {
  Screen s;
  s.locate(5, 5);
  // Columns 78 to 80 of row 1 take ABC, and DE goes on at the start of row 2.
  s.write(1, 78, "ABCDE", kBright);
  EXPECT_EQ(s.rowText(1).substr(77), "ABC");
  EXPECT_EQ(s.rowText(2).substr(0, 3), "DE ");
  EXPECT_EQ(s.at(2, 2).attr, kBright);
  EXPECT_EQ(s.cursorRow(), 5);  // the cursor does not move
  s.write(25, 79, "XYZ", kNormal);
  EXPECT_EQ(s.rowText(25).substr(78), "XY");
  // Empty text leaves even the attribute of the starting cell alone.
  s.write(3, 1, "", kReverse);
  EXPECT_EQ(s.at(3, 1).attr, kNormal);
}

TEST(Screen, PrintingScrollsRowsOneTo24AndKeepsRow25) {
  Screen s;
  s.write(25, 1, "status", kReverse);
  s.locate(1, 1);
  for (int i = 1; i <= 26; ++i) {
    s.print("line " + std::to_string(i));
    s.newLine();
  }
  EXPECT_EQ(s.rowText(1).substr(0, 7), "line 4 ");
  EXPECT_EQ(s.rowText(23).substr(0, 7), "line 26");
  EXPECT_EQ(s.rowText(24).substr(0, 4), "    ");
  EXPECT_EQ(s.rowText(25).substr(0, 6), "status");
  EXPECT_EQ(s.cursorRow(), 24);
}

TEST(Screen, AFullLineThenALineEndDoesNotLeaveABlankLine) {
  Screen s;
  s.locate(1, 1);
  s.print(std::string(80, '-'));
  s.newLine();
  s.print("next");
  EXPECT_EQ(s.rowText(2).substr(0, 4), "next");
  s.locate(4, 79);
  // a and b fill columns 79 and 80 of row 4; c triggers the pending wrap.
  s.print("abc");  // wraps past column 80
  EXPECT_EQ(s.rowText(5).substr(0, 1), "c");
}

}  // namespace
}  // namespace console
