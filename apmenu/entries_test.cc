#include "apmenu/entries.h"

#include <gtest/gtest.h>

namespace apmenu {
namespace {

TEST(EntryForDigit, TypedNumbersChooseEntries) {
  struct Case {
    int digit;
    std::optional<int> previous;
    std::optional<int> entry;
  } cases[] = {
      {6, {}, 5},              // a digit alone
      {1, 1, 10},              // "1" "1": entry 11
      {4, 1, 13},              // "1" "4": the last of fourteen
      {5, 1, 4},               // "1" "5" has no entry: "5" alone
      {5, 2, 4},               // "2" "5" has no entry: "5" alone
      {0, {}, std::nullopt},   // no entry 0
      {0, 1, 9},               // "1" "0": entry 10
      {0, 0, std::nullopt},    // "0" "0" is no number of an entry
      {1, 0, 0},               // a leading 0 does not make "01" a two-digit number: "1"
  };
  for (const auto& c : cases)
    EXPECT_EQ(entryForDigit(c.digit, c.previous, 14), c.entry)
        << c.digit << " after " << (c.previous ? std::to_string(*c.previous) : "none");
}

TEST(MenuEntries, MastersEntriesOpenTheirScreensAndTheLastLeaves) {
  const auto& entries = menuEntries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().action, Action::Leave);
  std::vector<int> screens;
  for (const auto& e : entries)
    if (e.program == "MASTERS") screens.push_back(e.masters_screen.value_or(-1));
  EXPECT_EQ(screens, (std::vector<int>{1, 4, 5}));
}

}  // namespace
}  // namespace apmenu
