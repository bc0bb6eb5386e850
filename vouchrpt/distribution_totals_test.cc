// Each voucher's distribution total as the report reads it ahead: the sum of its
// distributions within the range, and nothing (the report then reads them itself)
// wherever a total kept from the walk could differ from what the report's own
// lookup would read now.

#include "vouchrpt/distribution_totals.h"

#include <gtest/gtest.h>

#include <optional>

#include "frame/data_files.h"
#include "frame/exit_status.h"
#include "frame/frame_fixture.h"
#include "frame/keyboard.h"
#include "records/voucher_layouts.h"

namespace vouchrpt {
namespace {

using frame::testing::FrameFixture;

constexpr int kFile = 3;
const records::Field& kVoucherNo = records::kDistributionLayout.field("VoucherNo");
const records::Field& kAmount = records::kDistributionLayout.field("DistAmount");

std::string distribution(const std::string& voucher_no, int64_t cents) {
  std::string r(25, ' ');
  records::setText(r, kVoucherNo, voucher_no);
  records::setAmount(r, kAmount, records::Cents(cents));
  return r;
}

// Another workstation's insert into APDISTR.
void insert(FrameFixture& f, std::string record) {
  auto db = f.openStore(f.install().companyDir());
  store::Handle h;
  ASSERT_EQ(h.open(*db, "APDISTR"), 0);
  std::string key;
  ASSERT_EQ(h.call(store::Op::Insert, record, key, 0), 0);
}

std::optional<int64_t> cents(DistributionTotals& t, const std::string& voucher_no) {
  const std::optional<records::Cents> c = t.of(voucher_no);
  return c ? std::optional(c->value) : std::nullopt;
}

void addDistributions(FrameFixture& f) {
  f.createFiles();
  insert(f, distribution("000100", 10000));
  insert(f, distribution("000100", 20000));
  insert(f, distribution("000300", 5000));
  std::string damaged = distribution("000300", 0);
  records::setReal(damaged, kAmount, 1e30);  // beyond any amount in cents
  insert(f, damaged);
  insert(f, distribution("000400", -1250));
  insert(f, distribution("000600", 700));
  insert(f, distribution("A00010", 900));
}

TEST(DistributionTotals, SumsEachVouchersDistributionsInTheRange) {
  FrameFixture f;
  addDistributions(f);
  ASSERT_EQ(f.run("", [&](frame::ProgramContext& ctx) {
    frame::OpenRecordFile(ctx, kFile, "APDISTR");
    ctx.record_manager.setSnapshotReads(true);
    DistributionTotals totals(ctx, kFile, kVoucherNo, kAmount, "000100", "000500");
    const struct {
      const char* voucher;
      std::optional<int64_t> cents;
    } cases[] = {
        {"000100", 30000},         // two distributions
        {"000200", 0},             // none on file
        {"000300", std::nullopt},  // one cannot be read: the report's own reading names it
        {"000400", -1250},         // a credit
        {"000600", std::nullopt},  // beyond the range the walk read
        {"A00010", std::nullopt},
        {"00010", std::nullopt},   // not a voucher number of six characters
    };
    for (const auto& c : cases) EXPECT_EQ(cents(totals, c.voucher), c.cents) << c.voucher;
  }), frame::kExitNormal);
}

TEST(DistributionTotals, AfterAWaitForTheOperatorTheReportReadsTheDistributionsItself) {
  FrameFixture f;
  addDistributions(f);
  ASSERT_EQ(f.run("x", [&](frame::ProgramContext& ctx) {
    frame::OpenRecordFile(ctx, kFile, "APDISTR");
    ctx.record_manager.setSnapshotReads(true);
    DistributionTotals totals(ctx, kFile, kVoucherNo, kAmount, "000000", "999999");
    EXPECT_EQ(cents(totals, "000100"), 30000);
    insert(f, distribution("000100", 1));
    EXPECT_EQ(cents(totals, "000100"), 30000);  // still the snapshot the report reads
    std::ignore = frame::ReadKey(ctx);          // a page on the screen, say: the snapshot ends
    EXPECT_EQ(cents(totals, "000100"), std::nullopt);
    EXPECT_EQ(cents(totals, "000400"), std::nullopt);
  }), frame::kExitNormal);
}

TEST(DistributionTotals, AReportReadingTheLatestStateOrPrintingToTheScreenReadsNothingAhead) {
  FrameFixture f;
  addDistributions(f);
  ASSERT_EQ(f.run("", [&](frame::ProgramContext& ctx) {
    frame::OpenRecordFile(ctx, kFile, "APDISTR");
    DistributionTotals latest(ctx, kFile, kVoucherNo, kAmount, "000000", "999999");
    EXPECT_EQ(cents(latest, "000100"), std::nullopt);
    EXPECT_EQ(cents(latest, "000200"), std::nullopt);
    ctx.record_manager.setSnapshotReads(true);
    ctx.report.OutputKind = 2;  // the screen
    DistributionTotals on_screen(ctx, kFile, kVoucherNo, kAmount, "000000", "999999");
    EXPECT_EQ(cents(on_screen, "000100"), std::nullopt);
  }), frame::kExitNormal);
}

}  // namespace
}  // namespace vouchrpt
