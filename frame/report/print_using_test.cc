/*
 * Checks the formatting through its two public functions, comparing whole strings so that blanks,
 * fill and signs all count. A table runs single values through the number masks. The remaining
 * tests cover text fields, literals, reuse of a mask, values of the wrong kind and plain numbers.
 */
#include "frame/report/print_using.h"

#include <gtest/gtest.h>

namespace frame {
namespace {

using records::Cents;

// One row of the table: a single value, held as a double or as cents, and the exact text expected.
struct Case {
  const char* mask;
  UsingValue value;
  const char* printed;
};

// The first rows share a mask with 8 positions before the point, the comma included. 1,234 takes 5
// of them, so 3 blanks lead; 1,234,567 needs 9 and brings out the "%".
TEST(PrintUsing, NumberMasks) {
  const Case cases[] = {
      {"####,###.##", Cents(123450), "   1,234.50"},
      {"####,###.##", Cents(-123450), "  -1,234.50"},
      {"####,###.##", Cents(99999999), " 999,999.99"},
      {"####,###.##", Cents(123456789), "%1,234,567.89"},  // too wide: "%" and the whole number
      {"####,###.##", Cents(0), "       0.00"},
      {"####,###.##", Cents(-5), "      -0.05"},
      {"###.##", 2.345, "  2.35"},     // half away from zero at .005
      {"###.##", -2.345, " -2.35"},
      {"###.##", 1.005, "  1.01"},
      {"###.##", 2.344999, "  2.34"},
      {"#.##", 0.5, "0.50"},
      {"#.##", -0.5, "-.50"},          // the minus takes the zero's position
      {"#.##", -1.5, "%-1.50"},
      {".##", 0.5, ".50"},
      {"##.##", 123.456, "%123.46"},
      {"###", 12.5, " 13"},
      {"**####.##", 12.5, "****12.50"},
      {"$$###.##", 12.5, "  $12.50"},
      {"**$###.##", 12.5, "***$12.50"},
      {"+##.##", 1.5, "+ 1.50"},
      {"+##.##", -1.5, "- 1.50"},
      {"##.##-", -1.5, " 1.50-"},
      {"##.##-", 1.5, " 1.50 "},
      {"##.##+", 1.5, " 1.50+"},
      {"###,###", 1234567.0, "%1,234,567"},
      {"###,###", 12345.0, " 12,345"},
      {"##.##", -0.001, " 0.00"},       // a negative that rounds to zero prints without sign
      // Amounts in cents through the fill, the dollar, the signs and other widths.
      {"**####.##", Cents(-1250), "***-12.50"},
      {"$$###.##", Cents(1250), "  $12.50"},
      {"$$#.##", Cents(123450), "%$1234.50"},
      {"+##.##", Cents(-150), "- 1.50"},
      {"##.##-", Cents(-150), " 1.50-"},
      {"#.##", Cents(-50), "-.50"},
      {"###.###", Cents(1250), " 12.500"},
      {"###.#", Cents(1255), " 12.6"},
      {"###", Cents(-1250), "-13"},
  };
  // All rows fail on this same line, so the mask is added to the message to tell them apart.
  for (const auto& c : cases) EXPECT_EQ(printUsing(c.mask, {c.value}), c.printed) << c.mask;
}

TEST(PrintUsing, StringFieldsLiteralsAndSeveralValues) {
  EXPECT_EQ(printUsing("!", {std::string("Yes")}), "Y");
  EXPECT_EQ(printUsing("\\  \\", {std::string("ABCDEF")}), "ABCD");
  EXPECT_EQ(printUsing("\\  \\|", {std::string("AB")}), "AB  |");
  EXPECT_EQ(printUsing("&!", {std::string("whole"), std::string("x")}), "wholex");
  // Two backslashes with nothing between them make a field of two characters, so this mask has
  // three fields.
  EXPECT_EQ(printUsing("\\\\/\\\\/\\\\", {std::string("07"), std::string("15"), std::string("89")}), "07/15/89");
  EXPECT_EQ(printUsing("Total: ###.##", {3.0}), "Total:   3.00");
  // The underscores make # and ! plain text, which leaves ## as the only field.
  EXPECT_EQ(printUsing("_#_!##", {5.0}), "#! 5");
  // More values than fields: the mask starts again; fewer: output stops at the field.
  EXPECT_EQ(printUsing("## ", {1.0, 2.0, 3.0}), " 1  2  3 ");
  // The B is a literal ahead of the second field and still prints; that field finds no value, so
  // the C is not reached.
  EXPECT_EQ(printUsing("A## B## C", {1.0}), "A 1 B");
  const std::string detail =
      printUsing("        \\\\/\\\\/\\\\     \\    \\   \\        \\   ####,###.## ####,###.## ####,###.##",
                 {std::string("08"), std::string("01"), std::string("89"), std::string("00123"),
                  std::string("INV-4471"), Cents(150000), Cents(3000), Cents(147000)});
  EXPECT_EQ(detail, "        08/01/89     00123    INV-4471        1,500.00       30.00    1,470.00");
  // The field begins at index 43, and 1,500.00 fills 8 of its 11 characters, so 3 blanks put the
  // first digit at 46.
  EXPECT_EQ(detail.find("1,500.00"), 46u);  // the amounts start at column 44
  // Text and numbers are not converted into each other, even where a conversion would be possible.
  EXPECT_THROW(printUsing("##", {std::string("x")}), std::invalid_argument);
  EXPECT_THROW(printUsing("!", {1.0}), std::invalid_argument);
}

TEST(PrintNumber, SignBlankAndTrailingBlank) {
  EXPECT_EQ(printNumber(12), " 12 ");
  EXPECT_EQ(printNumber(-3), "-3 ");
  EXPECT_EQ(printNumber(0.5), " .5 ");
  // Only a zero followed by a point is dropped, so a plain 0 keeps its digit while 0.5 loses one.
  EXPECT_EQ(printNumber(0), " 0 ");
  EXPECT_EQ(printNumber(1234.25), " 1234.25 ");
}

}  // namespace
}  // namespace frame
