// Each voucher's description as the report reads it ahead: the one on file within
// the range, blanks where there is none, and nothing (the report then looks it up
// itself) wherever a description kept from the walk could differ from what the
// report's own lookup would read now.

#include "vouchrpt/voucher_descriptions.h"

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

constexpr int kFile = 4;

// Another workstation's insert or update of the description in INVDESC.
void put(FrameFixture& f, const std::string& voucher_no, const std::string& text, store::Op op = store::Op::Insert) {
  auto db = f.openStore(f.install().companyDir());
  store::Handle h;
  ASSERT_EQ(h.open(*db, "INVDESC"), 0);
  std::string record(31, ' '), key = voucher_no;
  records::setText(record, records::kVoucherDescriptionLayout.field("VoucherNo"), voucher_no);
  records::setText(record, records::kVoucherDescriptionLayout.field("VoucherDescription"), text);
  if (op == store::Op::Update) {
    std::string found(31, ' ');
    ASSERT_EQ(h.call(store::Op::GetEqual, found, key, 0), 0);
  }
  ASSERT_EQ(h.call(op, record, key, 0), 0);
}

std::string padded(const std::string& text) { return text + std::string(25 - text.size(), ' '); }

void addDescriptions(FrameFixture& f) {
  f.createFiles();
  put(f, "000100", "OFFICE SUPPLIES");
  put(f, "000101", "PARTIAL PAYMENT");
  put(f, "000300", "FREIGHT");
  put(f, "000700", "RENT");
  put(f, "A00010", "LETTER NUMBERED");
}

TEST(VoucherDescriptions, GivesEachVouchersDescriptionInTheRange) {
  FrameFixture f;
  addDescriptions(f);
  ASSERT_EQ(f.run("", [&](frame::ProgramContext& ctx) {
    frame::OpenRecordFile(ctx, kFile, "INVDESC");
    ctx.record_manager.setSnapshotReads(true);
    VoucherDescriptions descriptions(ctx, kFile, "000100", "000500");
    const struct {
      const char* voucher;
      std::optional<std::string> text;
    } cases[] = {
        {"000100", padded("OFFICE SUPPLIES")},
        {"000101", padded("PARTIAL PAYMENT")},  // a part voucher's own
        {"000200", padded("")},                 // none on file: blanks
        {"000300", padded("FREIGHT")},
        {"000700", std::nullopt},               // beyond the range the walk read
        {"A00010", std::nullopt},
        {"00010", std::nullopt},                // not a voucher number of six characters
    };
    for (const auto& c : cases) EXPECT_EQ(descriptions.of(c.voucher), c.text) << c.voucher;
  }), frame::kExitNormal);
}

TEST(VoucherDescriptions, AfterAWaitOnTheScreenOrOutsideASnapshotTheReportLooksThemUpItself) {
  FrameFixture f;
  addDescriptions(f);
  ASSERT_EQ(f.run("x", [&](frame::ProgramContext& ctx) {
    frame::OpenRecordFile(ctx, kFile, "INVDESC");
    VoucherDescriptions latest(ctx, kFile, "000000", "999999");
    EXPECT_EQ(latest.of("000100"), std::nullopt);

    ctx.record_manager.setSnapshotReads(true);
    VoucherDescriptions descriptions(ctx, kFile, "000000", "999999");
    EXPECT_EQ(descriptions.of("000300"), padded("FREIGHT"));
    put(f, "000300", "FREIGHT AND CARTAGE", store::Op::Update);
    EXPECT_EQ(descriptions.of("000300"), padded("FREIGHT"));  // still the snapshot the report reads
    std::ignore = frame::ReadKey(ctx);                         // a wait for the operator: the snapshot ends
    EXPECT_EQ(descriptions.of("000300"), std::nullopt);
    EXPECT_EQ(descriptions.of("000200"), std::nullopt);

    ctx.report.OutputKind = 2;  // the screen
    VoucherDescriptions on_screen(ctx, kFile, "000000", "999999");
    EXPECT_EQ(on_screen.of("000100"), std::nullopt);
  }), frame::kExitNormal);
}

}  // namespace
}  // namespace vouchrpt
