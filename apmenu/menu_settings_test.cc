/*
 * Lays the menu's text over a real settings file and reads the result back through the settings
 * reader, once directly and once through the environment, then compares the wording of refusals.
 * The environment belongs to the whole process, so the fixture sets it up before each test and
 * clears it afterwards.
 */
#include "apmenu/menu_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "store/test_support.h"

namespace apmenu {
namespace {

// A settings file of its own in AP_SYSTEM, and no menu values left from before.
class MenuSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.path() / "apsystem.toml";
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // reader opens it. The plain keys must stand before [drives], or TOML would count them as part
    // of that table.
    std::ofstream(file_) << "date = \"07/15/89\"\ncompany = \"ACME\"\nsystem_drive = \"C\"\n"
                            "start_directory = \"\\\\AP\"\n[drives]\nC = \"c\"\n";
    setenv("AP_SYSTEM", file_.c_str(), 1);
    unsetenv(settings::kMenuSettingsVariable);
  }
  // Runs after a failed ASSERT too, so no later test inherits these variables.
  void TearDown() override {
    unsetenv("AP_SYSTEM");
    unsetenv(settings::kMenuSettingsVariable);
  }
  store::testing::TempDir dir_;
  std::filesystem::path file_;
};

TEST_F(MenuSettingsTest, TheSessionsValuesAndOneRunsParametersReachTheProgramsSettings) {
  // Both values differ from the file's 07/15/89 and ACME, so finding them shows that the overlay
  // wins. Chaining the calls also shows that withCompany keeps the date set before it.
  const MenuSettings session = MenuSettings::fromEnvironment().withDate("12/16/89").withCompany("BETA");
  const settings::Settings s = settings::readSettings(
      file_, session.textWithGlpost({.cash_account = "2", .posting_date = "891231", .all_dates = true,
                                     .expense_mode = "1", .payment_mode = "0"}));
  EXPECT_EQ(s.date, "12/16/89");
  EXPECT_EQ(s.company, "BETA");
  // ASSERT rather than EXPECT, because the lines below dereference the optional.
  ASSERT_TRUE(s.glpost.has_value()) << "the file has no [glpost]: the menu gives all of it";
  EXPECT_EQ(s.glpost->cash_account, 2);
  EXPECT_EQ(s.glpost->posting_date, "891231");
  EXPECT_TRUE(s.glpost->all_dates);
  EXPECT_EQ(s.glpost->expense_mode, 1);
  EXPECT_EQ(s.glpost->payment_mode, 0);
  EXPECT_EQ(settings::readSettings(file_, session.text()).glpost, std::nullopt)
      << "the run parameters are for that run alone";

  // A later menu of the session starts from what this one exported.
  session.exportToEnvironment();
  // Takes no arguments: the file comes from AP_SYSTEM and the overlay from the variable just
  // exported.
  const settings::Settings later = settings::readSettingsFromEnvironment();
  EXPECT_EQ(later.date, "12/16/89");
  EXPECT_EQ(later.company, "BETA");
  EXPECT_EQ(settings::readSettings(file_, MenuSettings::fromEnvironment().withCompany("ACME").text()).date,
            "12/16/89")
      << "a new company keeps the session's date";
}

TEST_F(MenuSettingsTest, AValueTheProgramsWouldRefuseIsRefusedAtTheMenu) {
  const GlpostAnswers good{.cash_account = "0", .posting_date = "890731", .expense_mode = "0", .payment_mode = "1"};
  // Shows that the base answers pass, so each glpost refusal below comes from the one value that
  // differs.
  EXPECT_EQ(settingsRefusal(MenuSettings().textWithGlpost(good)), std::nullopt);
  struct Case {
    std::string overlay;
    std::string refusal;
  } cases[] = {
      {MenuSettings().textWithGlpost({.cash_account = "7", .posting_date = "890731", .expense_mode = "0", .payment_mode = "1"}),
       "glpost.cash_account: must be from 0 to 4"},
      {MenuSettings().textWithGlpost({.cash_account = "x", .posting_date = "890731", .expense_mode = "0", .payment_mode = "1"}),
       "glpost.cash_account: must be a whole number"},
      {MenuSettings().textWithGlpost({.cash_account = "1", .posting_date = "890731", .expense_mode = "2", .payment_mode = "1"}),
       "glpost.expense_mode: must be from 0 to 1"},
      {MenuSettings().textWithGlpost({.cash_account = "1", .posting_date = "8907", .expense_mode = "0", .payment_mode = "1"}),
       "glpost.posting_date: must be YYMMDD"},
      {MenuSettings().withCompany("AB-C").text(), "company: must be 1 to 6 letters or digits"},
      {MenuSettings().withDate("02/29/89").text(), "date: \"02/29/89\" is not a day of the calendar from 1980 to 1999"},
  };
  // "7" is stored as a number and fails the range, while "x" stays text and fails as no whole
  // number. 1989 is no leap year, so 02/29/89 is refused. Comparing whole messages also proves
  // that the file's path was cut off the front.
  for (const auto& c : cases) EXPECT_EQ(settingsRefusal(c.overlay), c.refusal) << c.overlay;
}

}  // namespace
}  // namespace apmenu
