/*
 * Tests the date helpers and the vendor loaders against fixed values. The screen tests run AskDate
 * inside a FrameFixture with an empty key script, then compare the returned answers, the final
 * rows and the screen captured at the pause. The remaining tests call the functions directly.
 */
#include "frame/dates.h"

#include <gtest/gtest.h>

#include "frame/frame_fixture.h"
#include "frame/loaders.h"
#include "frame/message.h"

namespace frame::testing {}
using frame::testing::FrameFixture;

namespace frame {
namespace {

TEST(Dates, TheCalendarAcceptsAndRefusesExactly) {
  // The pairs sit on the edges: 1980 and 1999 are the first and last years accepted, 1979 and 00
  // are refused, and February 29 passes in 1980, 1988 and 1996 but not in 1989. Months 00 and 13,
  // day 32, letters and a blank are refused too.
  const std::pair<const char*, bool> cases[] = {
      {"022988", true},  {"022989", false}, {"022980", true},  {"123179", false}, {"010180", true},
      {"123199", true},  {"000189", false}, {"130189", false}, {"043089", true},  {"043189", false},
      {"013289", false}, {"0101AB", false}, {"01 189", false}, {"010100", false}, {"022996", true},
  };
  for (const auto& [date, valid] : cases) EXPECT_EQ(isCalendarDate(date), valid) << date;
}

TEST(Dates, AskDateFormatsDefaultsAndReportsInvalidDates) {
  FrameFixture f;
  std::vector<DateAnswer> answers;
  f.run("", [&](ProgramContext& ctx) {
    answers.push_back(AskDate(ctx, "081589", 10, 5, 20, BareEnter::DefaultDate, ctx.WorkingDate));
    answers.push_back(AskDate(ctx, "\r", 11, 5, 20, BareEnter::DefaultDate, ctx.WorkingDate));
    answers.push_back(AskDate(ctx, "\r", 12, 5, 20, BareEnter::NoLimit));
    answers.push_back(AskDate(ctx, "\x1b", 13, 5, 20, BareEnter::DefaultDate, ctx.WorkingDate));
    // Four digits are too few, while the next answer has six but names a day that 1989 lacks.
    answers.push_back(AskDate(ctx, "0815", 14, 5, 20, BareEnter::DefaultDate, ctx.WorkingDate));
    answers.push_back(AskDate(ctx, "022989", 15, 5, 20, BareEnter::DefaultDate, ctx.WorkingDate));
  });
  EXPECT_EQ(answers[0].answer, "08/15/89");
  EXPECT_FALSE(answers[0].invalid);
  // The field starts at column 5 + 20 + 2 = 27, hence 26 blanks before the date.
  EXPECT_EQ(f.row(10), std::string(26, ' ') + "08/15/89");
  EXPECT_EQ(answers[1].answer, "07/15/89");  // the working date, checked and shown
  EXPECT_EQ(f.row(11), std::string(26, ' ') + "07/15/89");
  EXPECT_EQ(answers[2].answer, "99/99/99");
  EXPECT_EQ(f.row(12), std::string(26, ' ') + "99/99/99");
  EXPECT_EQ(answers[3].answer, "\x1b");
  EXPECT_FALSE(answers[3].invalid);
  EXPECT_TRUE(answers[4].invalid);
  EXPECT_TRUE(answers[5].invalid);
}

TEST(Dates, AnInvalidDateIsSaidBelowThePromptInReverseVideoAndWipedAfterItsPause) {
  FrameFixture f;
  f.run("", [&](ProgramContext& ctx) {
    // A prompt of 20 characters at row 14, column 5: the message goes to row 15,
    // column 25.
    const DateAnswer d = AskDate(ctx, "022989", 14, 5, 20, BareEnter::DefaultDate, ctx.WorkingDate);
    EXPECT_TRUE(d.invalid);
  });
  // The message is gone by the end of the run, so it is checked on the screen kept at the pause;
  // the size is asserted first because the next line takes element 0.
  ASSERT_EQ(f.console().at_pauses.size(), 1u);
  const console::Screen& shown = f.console().at_pauses[0];
  EXPECT_EQ(shown.rowText(15).substr(0, 36), std::string(24, ' ') + "Invalid Date");
  // Columns 25 to 36 hold the twelve characters of the message; column 37 shows that the reverse
  // video stops there.
  for (int column = 25; column <= 36; ++column) EXPECT_EQ(shown.at(15, column).attr, console::kReverse) << column;
  EXPECT_EQ(shown.at(15, 37).attr, console::kNormal);
  EXPECT_EQ(f.console().beeps, 1);
  EXPECT_EQ(f.row(15), "");  // wiped after the pause
}

TEST(Dates, StoredDatesDayNumbersAndTrim) {
  EXPECT_EQ(FixStoredDate("88 615"), "880615");
  EXPECT_EQ(FixStoredDate("8806 5"), "8806 5");  // a blank in the tens of the day stays
  EXPECT_EQ(FixStoredDate("   615"), "   615");
  EXPECT_EQ(DayNumber("03/01/89") - DayNumber("02/28/89"), 1);
  // Each year counts 365 days, so January 1 of 89 is 89 * 365 + 1 = 32486.
  EXPECT_EQ(DayNumber("01/01/89"), 1 + 89 * 365);
  EXPECT_EQ(TrimRight("ab  "), "ab");
  EXPECT_EQ(TrimRight("   "), "   ");
  EXPECT_EQ(storedToShown("890715"), "07/15/89");
  EXPECT_EQ(shownToStored("07/15/89"), "890715");
}

TEST(Loaders, VendorNamesAndAddressParts) {
  EXPECT_EQ(vendorPrintName("SMITH/JOHN               "), "JOHN SMITH");
  // Without a slash the name keeps its trailing blanks; a turned name loses them.
  EXPECT_EQ(vendorPrintName("ACME SUPPLY              "), "ACME SUPPLY              ");
  std::string rec(160, ' ');
  // The record is built by offset: name at 5, city and state in 25 characters at 80, ZIP in 9 at
  // 105.
  rec.replace(5, 10, "DOE/JANE Q");
  rec.replace(80, 25, "NEW YORK               NY");
  rec.replace(105, 9, "100011234");
  VendorValues v = LoadVendor(rec);
  EXPECT_EQ(v.VendorPrintName, "JANE Q DOE");
  EXPECT_EQ(LoadVendorPrintName(rec), "JANE Q DOE");
  EXPECT_EQ(v.VendorCityOnly, "NEW YORK");
  EXPECT_EQ(v.VendorStateOnly, "NY");
  EXPECT_EQ(v.CheckZip, "10001-1234");
  // A ZIP without its last four digits gets no hyphen.
  rec.replace(105, 9, "10001    ");
  EXPECT_EQ(LoadVendor(rec).CheckZip, "10001    ");
  rec.replace(80, 25, std::string(25, ' '));
  // Of the 25 characters the state takes the last two, and a blank city keeps the other 23 blanks,
  // as TrimRight does with blank text.
  EXPECT_EQ(LoadVendor(rec).VendorCityOnly, std::string(23, ' '));
}

}  // namespace
}  // namespace frame
