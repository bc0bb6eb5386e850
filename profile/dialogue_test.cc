#include "profile/dialogue.h"

#include <gtest/gtest.h>

#include "frame/exit_status.h"
#include "frame/frame_fixture.h"

namespace profile {
namespace {

using frame::testing::FrameFixture;

// The row as it reads with trailing blanks removed.
std::string rowOf(const console::Screen& s, int row) {
  std::string text = s.rowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A key and a name that find no vendor: each "Vendor Not Found" text stands over its
// prompt on row 12 for the length of the pause, and the question is asked again.
// The key typed as 777 is looked up as 00777; the name is compared as typed.
TEST(VendorProfileDialogue, AVendorNotFoundIsShownForThePauseAndAskedAgain) {
  FrameFixture fx;
  fx.createFiles();
  ASSERT_EQ(fx.run("K<Enter>777<Enter><Esc>N<Enter>bak<Enter><Esc><Esc>", runVendorProfile, kTitle),
            frame::kExitNormal);
  const auto& pauses = fx.console().at_pauses;
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(rowOf(pauses[0], 12), std::string(19, ' ') + "       Vendor Not Found");
  EXPECT_EQ(rowOf(pauses[1], 12), std::string(19, ' ') + "         Vendor Not Found");
}

}  // namespace
}  // namespace profile
