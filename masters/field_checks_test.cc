/*
 * Runs the field checks on plain strings, with no screen or data file. The simple checks go
 * through a table of texts and expected outcomes; the aging checks are called directly, since they
 * take the previous limit as well. Many texts carry blanks up to a field's width.
 */
#include "masters/field_checks.h"

#include <gtest/gtest.h>

namespace masters {
namespace {

struct Case {
  const char* text;
  bool kept;
};

// A check returns a refusal, so a text is kept when the result is empty. The text is printed in
// quotes on failure to make its blanks visible.
void expectKept(Refusal (*check)(std::string_view), std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(!check(c.text).has_value(), c.kept) << '"' << c.text << '"';
}

TEST(FieldChecks, CashAccountIsOneToFourOrBlank) {
  expectKept(checkCashAccount, {{"1", true}, {"4", true}, {" ", true}, {"", true}, {"0", false}, {"5", false},
                                {"7", false}, {"X", false}});
  EXPECT_EQ(*checkCashAccount("7"), "Cash Account must be 1 to 4 (blank is 1).");
}

TEST(FieldChecks, YesNoInEitherCase) {
  expectKept(checkYesNo, {{"Y", true}, {"y", true}, {"N", true}, {"n", true}, {"X", false}, {"Q", false},
                          {" ", false}});
}

TEST(FieldChecks, ZipOfFiveOrNineDigits) {
  // " 62701   " fails although it holds five digits: the leading blank survives the trimming and
  // is no digit.
  expectKept(checkZip, {{"62701    ", true}, {"627011234", true}, {"         ", true}, {"6270     ", false},
                        {"627011   ", false}, {"6270A    ", false}, {" 62701   ", false}, {"62701-123", false}});
}

TEST(FieldChecks, PhonePartsAndAccountsAreDigits) {
  for (auto check : {checkPhonePart, checkAccountDigits})
    expectKept(check, {{"555", true}, {"55 ", true}, {"   ", true}, {"5A5", false}, {" 55", false}, {"10AB", false}});
}

TEST(FieldChecks, AgingLimitsAreWholeNumbersRising) {
  EXPECT_FALSE(checkAgingThru(" 30", std::nullopt));
  EXPECT_FALSE(checkAgingThru("60 ", 30L));
  EXPECT_FALSE(checkAgingThru("0  ", std::nullopt));
  EXPECT_EQ(*checkAgingThru("5  ", 9L), "Each period must end after the one before it.");
  EXPECT_EQ(*checkAgingThru("30 ", 30L), "Each period must end after the one before it.");
  // "1 2" has its blank inside, where no trimming reaches, and the minus sign of "-10" is no
  // digit.
  for (const char* bad : {"AB ", "   ", "3.5", "-10", "1 2"})
    EXPECT_EQ(*checkAgingThru(bad, std::nullopt), "Aging days must be a whole number.") << bad;
  EXPECT_EQ(wholeDays(" 90"), 90L);
  EXPECT_EQ(wholeDays("9X"), std::nullopt);
}

}  // namespace
}  // namespace masters
