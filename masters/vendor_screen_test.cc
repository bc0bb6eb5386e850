#include "masters/vendor_screen.h"

#include <gtest/gtest.h>

#include "frame/call.h"
#include "frame/frame_fixture.h"
#include "records/catalogue.h"
#include "settings/installation.h"
#include "store/handle.h"

namespace masters {
namespace {

using frame::testing::centred;
using frame::testing::FrameFixture;

// The company's files as a company without single-fund vouchers may have them: every
// record file but SFINV, with two vendors and one voucher of the first.
void createFilesWithoutSfinv(FrameFixture& fx) {
  const settings::Settings s = settings::readSettings(fx.install().settingsFile());
  settings::Installation inst(s);
  for (const auto& f : records::recordFiles()) {
    if (f.name == "SFINV") continue;
    const auto dir = inst.directoryOfRecordFile(f.name);
    std::filesystem::create_directories(dir);
    auto db = fx.openStore(dir, true);
    db->createFile(f.fileSpec());
    auto insert = [&](const records::Layout& layout, std::vector<std::pair<const char*, const char*>> fields) {
      std::string record = layout.blankRecord(), key;
      for (const auto& [name, text] : fields) records::setText(record, *layout.find(name), text);
      store::Handle h;
      ASSERT_EQ(h.open(*db, std::string(f.name)), 0);
      ASSERT_EQ(h.call(store::Op::Insert, record, key, 0), 0);
    };
    if (f.name == "VENDOR") {
      insert(*f.layout, {{"VendorKey", "00100"}, {"VendorName", "ACME SUPPLY CO"}});
      insert(*f.layout, {{"VendorKey", "00200"}, {"VendorName", "BAKER PAPER"}});
    }
    if (f.name == "INVOICE") insert(*f.layout, {{"VendorKey", "00100"}, {"VoucherNo", "000010"}});
  }
}

TEST(VendorScreen, AMissingSingleFundVoucherFileStillGuardsTheVouchersOfInvoice) {
  FrameFixture fx;
  createFilesWithoutSfinv(fx);
  // The script ends on the wait after the delete, so the screen is as the operator sees it.
  EXPECT_EQ(fx.run("R100<F10><Shift-F2>", runVendorScreen), frame::kExitScriptExhausted);
  EXPECT_EQ(fx.row(6), std::string(14, ' ') + " Name:               ACME SUPPLY CO...........");
  EXPECT_EQ(fx.row(25), centred("This vendor still has vouchers on file: it cannot be deleted."));

  FrameFixture other;
  createFilesWithoutSfinv(other);
  EXPECT_EQ(other.run("R200<F10><Shift-F2>y", runVendorScreen), frame::kExitScriptExhausted);
  EXPECT_EQ(other.row(6), std::string(14, ' ') + " Name:               .........................");
  EXPECT_EQ(other.row(25), "");
}

}  // namespace
}  // namespace masters
