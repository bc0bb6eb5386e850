// How many vouchers of each vendor lie in the report's range, as the walk by vendor
// relies on them to pass vendors over and stop early: counted only where counting
// pays, and unknown wherever the report could read another state than the one
// counted.

#include "vouchrpt/vendor_range_counts.h"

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

constexpr int kFile = 2;

std::string voucher(const std::string& vendor_key, const std::string& voucher_no) {
  std::string r(static_cast<size_t>(records::kInvoiceLayout.length), ' ');
  records::setText(r, records::kInvoiceLayout.field("VendorKey"), vendor_key);
  records::setText(r, records::kInvoiceLayout.field("VoucherNo"), voucher_no);
  return r;
}

// Another workstation's insert into INVOICE.
void insert(FrameFixture& f, const std::string& vendor_key, const std::string& voucher_no) {
  auto db = f.openStore(f.install().companyDir());
  store::Handle h;
  ASSERT_EQ(h.open(*db, "INVOICE"), 0);
  std::string record = voucher(vendor_key, voucher_no), key;
  ASSERT_EQ(h.call(store::Op::Insert, record, key, 0), 0);
}

// Three vouchers in the range, four outside it (below and above).
void addVouchers(FrameFixture& f) {
  f.createFiles();
  insert(f, "00100", "000200");
  insert(f, "00100", "A00001");
  insert(f, "00100", "000100");
  insert(f, "00200", "B00001");
  insert(f, "00300", "000301");
  insert(f, "00300", "  0001");
  insert(f, "00300", "HEADR ");
}

std::optional<uint32_t> counted(VendorRangeCounts& c, const char* vendor_key) { return c.of(vendor_key); }

TEST(VendorRangeCounts, CountsEachVendorsVouchersInTheRangeWhenMostLieOutside) {
  FrameFixture f;
  addVouchers(f);
  ASSERT_EQ(f.run("", [&](frame::ProgramContext& ctx) {
    frame::OpenRecordFile(ctx, kFile, "INVOICE");
    ctx.record_manager.setSnapshotReads(true);
    VendorRangeCounts counts(ctx, kFile, "000000", "999999");
    counts.count();
    const struct {
      const char* vendor;
      std::optional<uint32_t> in_range;
    } cases[] = {
        {"00100", 2},             // a letter-numbered one between them does not count
        {"00200", 0},             // only outside the range
        {"00300", 1},             // a part voucher counts, one numbered below "000000" does not
        {"00400", 0},             // no voucher at all
        {"0010", std::nullopt},   // not a key of five characters
    };
    for (const auto& c : cases) EXPECT_EQ(counted(counts, c.vendor), c.in_range) << c.vendor;
    EXPECT_TRUE(counts.current());
  }), frame::kExitNormal);
}

TEST(VendorRangeCounts, NothingIsCountedWhereTheRangeHoldsMoreThanLieOutsideIt) {
  FrameFixture f;
  addVouchers(f);
  insert(f, "00200", "000400");
  insert(f, "00200", "000500");
  ASSERT_EQ(f.run("", [&](frame::ProgramContext& ctx) {
    frame::OpenRecordFile(ctx, kFile, "INVOICE");
    ctx.record_manager.setSnapshotReads(true);
    VendorRangeCounts counts(ctx, kFile, "000000", "999999");
    counts.count();
    EXPECT_EQ(counted(counts, "00100"), std::nullopt);
    EXPECT_EQ(counted(counts, "00400"), std::nullopt);
    EXPECT_FALSE(counts.current());
  }), frame::kExitNormal);
}

TEST(VendorRangeCounts, CountsAreUnknownAfterAWaitOnTheScreenOrOutsideASnapshot) {
  FrameFixture f;
  addVouchers(f);
  ASSERT_EQ(f.run("x", [&](frame::ProgramContext& ctx) {
    frame::OpenRecordFile(ctx, kFile, "INVOICE");
    VendorRangeCounts latest(ctx, kFile, "000000", "999999");
    latest.count();
    EXPECT_EQ(counted(latest, "00100"), std::nullopt);

    ctx.record_manager.setSnapshotReads(true);
    VendorRangeCounts counts(ctx, kFile, "000000", "999999");
    counts.count();
    EXPECT_EQ(counted(counts, "00200"), 0u);
    insert(f, "00200", "000900");
    EXPECT_EQ(counted(counts, "00200"), 0u);  // still the snapshot the report reads
    std::ignore = frame::ReadKey(ctx);        // a wait for the operator: the snapshot ends
    EXPECT_EQ(counted(counts, "00200"), std::nullopt);
    EXPECT_FALSE(counts.current());

    ctx.report.OutputKind = 2;  // the screen
    VendorRangeCounts on_screen(ctx, kFile, "000000", "999999");
    on_screen.count();
    EXPECT_EQ(counted(on_screen, "00100"), std::nullopt);
  }), frame::kExitNormal);
}

}  // namespace
}  // namespace vouchrpt
