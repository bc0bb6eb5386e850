// The later cash accounts' vouchers held by the register's first pass stand for
// their passes only while nothing could have changed under them.

#include "paylog/held_vouchers.h"

#include <gtest/gtest.h>

#include <vector>

#include "settings/installation.h"
#include "settings/settings.h"
#include "tests/support/process.h"

namespace paylog {
namespace {

struct HeldVouchersTest : ::testing::Test {
  testsupport::Installation inst;
  settings::Settings settings{settings::readSettings(inst.settingsFile())};
  settings::Installation installation{settings};
  frame::RecordManager manager{installation};

  std::vector<std::string> replayed(HeldVouchers& held, char account) {
    std::vector<std::string> records;
    held.replay(account, [&](const std::string& r) { records.push_back(r); });
    return records;
  }
};

TEST_F(HeldVouchersTest, EachAccountGetsBackItsOwnRecordsInTheOrderHeld) {
  manager.setSnapshotReads(true);
  HeldVouchers held(manager);
  held.start();
  const std::string long_one(70000, 'x');  // longer than the file's buffer
  held.hold('3', "third-1");
  held.hold('2', "second-1");
  held.hold('3', long_one);
  held.hold('2', "");
  held.hold('3', "third-3");
  held.hold('1', "not a later account");
  EXPECT_FALSE(held.standForAPass());  // not before the pass ended
  held.passEnded();
  ASSERT_TRUE(held.standForAPass());
  EXPECT_EQ(replayed(held, '2'), (std::vector<std::string>{"second-1", ""}));
  EXPECT_EQ(replayed(held, '3'), (std::vector<std::string>{"third-1", long_one, "third-3"}));
  EXPECT_TRUE(replayed(held, '4').empty());
  // Read back again for a second register over the same pass, the same records.
  EXPECT_EQ(replayed(held, '2'), (std::vector<std::string>{"second-1", ""}));
}

TEST_F(HeldVouchersTest, TheyStandForAPassOnlyWithinTheSnapshotTheyWereReadIn) {
  HeldVouchers held(manager);
  // Outside snapshot reads each pass reads the latest state.
  held.start();
  held.hold('2', "r");
  held.passEnded();
  EXPECT_FALSE(held.standForAPass());

  manager.setSnapshotReads(true);
  held.start();
  held.hold('2', "r");
  held.passEnded();
  EXPECT_TRUE(held.standForAPass());
  manager.releaseSnapshots();  // a wait for the operator: others may have written
  EXPECT_FALSE(held.standForAPass());

  held.start();
  held.hold('2', "r");
  manager.releaseSnapshots();  // given up in the middle of the pass
  held.passEnded();
  EXPECT_FALSE(held.standForAPass());

  held.start();
  held.passEnded();
  manager.setSnapshotReads(false);
  EXPECT_FALSE(held.standForAPass());
}

}  // namespace
}  // namespace paylog
