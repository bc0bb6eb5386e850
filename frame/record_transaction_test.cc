#include "frame/record_transaction.h"

#include <gtest/gtest.h>

#include "frame/call.h"
#include "frame/data_files.h"
#include "frame/frame_fixture.h"
#include "store/fault_injection.h"

namespace frame {
namespace {

using testing::centred;
using testing::FrameFixture;

// A vendor and one of its vouchers, changed as one act.
void insertVendorAndVoucher(ProgramContext& ctx) {
  std::string key;
  ctx.file(1).RecordBuffer.replace(0, 5, "00001");
  ASSERT_TRUE(CallRecordManager(ctx, store::Op::Insert, 1, key, 0).ok());
  ctx.file(2).RecordBuffer.replace(0, 11, "00001000100");
  ASSERT_TRUE(CallRecordManager(ctx, store::Op::Insert, 2, key, 0).ok());
}

void openBoth(ProgramContext& ctx) {
  OpenRecordFile(ctx, 1, "VENDOR");
  OpenRecordFile(ctx, 2, "INVOICE");
}

// How many records VENDOR and INVOICE hold, as another program finds them.
std::string counts(FrameFixture& f) {
  auto db = f.openStore(f.install().companyDir());
  std::string seen;
  for (const char* name : {"VENDOR", "INVOICE"}) {
    store::Handle h;
    EXPECT_EQ(h.open(*db, name), 0);
    std::string data(300, ' '), key;
    int n = 0;
    for (int st = h.call(store::Op::GetFirst, data, key, 0); st == 0; st = h.call(store::Op::GetNext, data, key, 0)) ++n;
    seen += std::string(name) + " " + std::to_string(n) + " ";
  }
  return seen;
}

TEST(RecordTransaction, TheChangesOfAnActLastTogetherOrNotAtAll) {
  FrameFixture f;
  f.createFiles();
  EXPECT_EQ(f.run("", [](ProgramContext& ctx) {
    openBoth(ctx);
    RecordTransaction act(ctx, 1);
    insertVendorAndVoucher(ctx);
    EndProgram();  // the operator leaves before the act is complete
  }), kExitNormal);
  EXPECT_EQ(counts(f), "VENDOR 0 INVOICE 0 ");
  EXPECT_EQ(f.run("", [](ProgramContext& ctx) {
    openBoth(ctx);
    RecordTransaction act(ctx, 2);
    insertVendorAndVoucher(ctx);
    act.commit();
  }), kExitNormal);
  EXPECT_EQ(counts(f), "VENDOR 1 INVOICE 1 ");
}

TEST(RecordTransaction, ABeginOrCommitThatFailsEndsOnTheRecordManagerScreen) {
  FrameFixture f;
  f.createFiles();
  EXPECT_EQ(f.run("<Enter>", [](ProgramContext& ctx) {
    openBoth(ctx);
    CloseDataFile(ctx, 1);
    RecordTransaction act(ctx, 1);
    ADD_FAILURE() << "a transaction began on a closed file";
  }), kExitFatal);
  EXPECT_EQ(f.row(13), centred("Btrieve Error -  3 on VENDOR"));

  store::fault::setPlan({.at = 3, .status = store::status::kFileLocked});  // the commit
  EXPECT_EQ(f.run("<Enter>", [](ProgramContext& ctx) {
    openBoth(ctx);
    RecordTransaction act(ctx, 2);
    insertVendorAndVoucher(ctx);
    act.commit();
  }), kExitFatal);
  store::fault::setPlan({});
  EXPECT_EQ(f.row(13), centred("Btrieve Error -  85 on INVOICE"));
  EXPECT_EQ(counts(f), "VENDOR 0 INVOICE 0 ");
}

// Another workstation's write to the directory's store, made while this program
// waits for a key: its status.
int writeFromAnotherWorkstation(FrameFixture& f) {
  auto db = f.openStore(f.install().companyDir());
  store::Handle h;
  EXPECT_EQ(h.open(*db, "VENDOR"), 0);
  std::string data(300, ' '), key;
  data.replace(0, 5, "00009");
  return h.call(store::Op::Insert, data, key, 0);
}

TEST(RecordTransaction, AFatalScreenInsideAnActLetsOtherWorkstationsWriteWhileItWaits) {
  FrameFixture f;
  f.createFiles();
  std::vector<int> other_writes;
  EXPECT_EQ(f.run("<Enter>", [&](ProgramContext& ctx) {
    openBoth(ctx);
    RecordTransaction act(ctx, 1);
    insertVendorAndVoucher(ctx);
    ctx.console.setWaitHook([&] { other_writes.push_back(writeFromAnotherWorkstation(f)); });
    std::string key = "00001";
    WriteRecord(ctx, store::Op::Insert, 1, key, 0);  // a duplicate key: the record-manager screen
    ADD_FAILURE() << "the failed write did not end the program";
  }), kExitFatal);
  EXPECT_EQ(f.row(13), centred("Btrieve Error -  5 on VENDOR"));
  ASSERT_FALSE(other_writes.empty()) << "the screen did not wait for a key";
  EXPECT_EQ(other_writes.front(), store::status::kOk);
  // The act's own changes are undone; the other workstation's vendor stays.
  EXPECT_EQ(counts(f), "VENDOR 1 INVOICE 0 ");
}

// No screen waits with a transaction open: the other workstations would wait for
// the store as long as the operator looks at it. A wait inside one ends on the
// program-error screen with the act undone; a wait after the commit is a wait.
TEST(RecordTransaction, AScreenThatWouldWaitInsideOneEndsTheProgramWithTheActUndone) {
  FrameFixture f;
  f.createFiles();
  EXPECT_EQ(f.run("<Enter><Enter><Enter>", [](ProgramContext& ctx) {
    openBoth(ctx);
    RecordTransaction act(ctx, 1);
    insertVendorAndVoucher(ctx);
    ctx.console.waitKey();
    act.commit();
  }), kExitFatal);
  EXPECT_EQ(counts(f), "VENDOR 0 INVOICE 0 ");
  EXPECT_EQ(f.run("<Enter>", [](ProgramContext& ctx) {
    openBoth(ctx);
    {
      RecordTransaction act(ctx, 1);
      insertVendorAndVoucher(ctx);
      act.commit();
    }
    ctx.console.waitKey();
  }), kExitNormal);
  EXPECT_EQ(counts(f), "VENDOR 1 INVOICE 1 ");
}

}  // namespace
}  // namespace frame
