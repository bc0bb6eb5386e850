/*
 * Counts each vendor's vouchers within a voucher number range, provided the range is small enough
 * to be worth reading. count() has to run before of() can answer: it first measures how many
 * vouchers lie outside the range, then walks the range and tallies by packed vendor key. of()
 * serves the tallies while the snapshot they came from is still the one being read.
 */
#include "vouchrpt/vendor_range_counts.h"

#include <utility>

#include "frame/call.h"
#include "frame/loaders.h"
#include "records/voucher_layouts.h"
#include "store/status.h"
#include "vouchrpt/read_ahead.h"

namespace vouchrpt {

namespace {

// Where both voucher layouts keep the vendor.
constexpr const records::Field& kStoredVendorKey = records::kInvoiceLayout.field("VendorKey");
// Both layouts must keep the field at the same place, since it is read through the invoice layout
// whichever file is open.
static_assert(records::kSingleFundVoucherLayout.field("VendorKey").pos == kStoredVendorKey.pos);
// PackedKey refuses a key wider than eight bytes, which would leave nothing to count.
static_assert(kStoredVendorKey.width <= 8);
constexpr size_t kVendorKeyWidth = static_cast<size_t>(kStoredVendorKey.width);
constexpr const records::Field& kStoredVoucherNo = records::kInvoiceLayout.field("VoucherNo");
static_assert(records::kSingleFundVoucherLayout.field("VoucherNo").pos == kStoredVoucherNo.pos);

}  // namespace

VendorRangeCounts::VendorRangeCounts(frame::ProgramContext& ctx, int file_number, std::string range_start,
                                     std::string range_end)
    : ctx_(ctx), file_number_(file_number), range_start_(std::move(range_start)), range_end_(std::move(range_end)), ahead_(ctx) {}

void VendorRangeCounts::count() {
  ahead_.walking();
  counts_ = {};
  if (!MayReadAhead(ctx_)) return;
  const std::optional<uint32_t> out = outside();
  if (!out || !walkRange(*out)) {
    counts_ = {};
    return;
  }
  ahead_.walkedWhole();
}

std::optional<uint32_t> VendorRangeCounts::outside() {
  uint32_t n = 0;
  std::string key = range_end_;
  int st = frame::TryRecordManager(ctx_, store::Op::GetGreater, file_number_, key, 0).code();
  for (; st == store::status::kOk && n < kOutsideCounted;
       st = frame::TryRecordManager(ctx_, store::Op::GetNext, file_number_, key, 0).code())
    ++n;
  if (st != store::status::kOk && !EndOfWalk(st)) return std::nullopt;
  // At the cap the vouchers before the range are left uncounted, so the result then means "at
  // least this many".
  if (n == kOutsideCounted) return n;
  key.assign(range_start_.size(), ' ');
  st = frame::TryRecordManager(ctx_, store::Op::GetFirst, file_number_, key, 0).code();
  for (; st == store::status::kOk && n < kOutsideCounted && frame::StoredVoucherNo(ctx_, file_number_) < range_start_;
       st = frame::TryRecordManager(ctx_, store::Op::GetNext, file_number_, key, 0).code())
    ++n;
  // The loop also ends with a success status, on reaching the range or the cap; only a real error
  // gives up the count.
  if (st != store::status::kOk && !EndOfWalk(st)) return std::nullopt;
  return n;
}

bool VendorRangeCounts::walkRange(uint32_t outside) {
  // Below the cap the vouchers outside were all counted: once more lie in the range,
  // the counts would cost more than they spare.
  const bool outside_exact = outside < kOutsideCounted;
  uint32_t inside = 0;
  return WalkKeyRange(ctx_, file_number_, kStoredVoucherNo, range_start_, range_end_, [&](const std::string& record) {
    // With 10 outside, the eleventh voucher inside stops the walk and count() drops the partial
    // tallies.
    if (++inside > outside && outside_exact) return false;
    const std::optional<uint64_t> vendor = PackedKey(records::getText(record, kStoredVendorKey), kVendorKeyWidth);
    if (!vendor) return false;
    ++counts_[*vendor];
    return true;
  });
}

bool VendorRangeCounts::current() const {
  return ahead_.current();
}

std::optional<uint32_t> VendorRangeCounts::of(std::string_view vendor_key) const {
  if (!current()) return std::nullopt;
  const std::optional<uint64_t> vendor = PackedKey(vendor_key, kVendorKeyWidth);
  if (!vendor) return std::nullopt;
  const auto it = counts_.find(*vendor);
  // Zero is a firm answer here: the whole range was walked and held no voucher of this vendor.
  return it == counts_.end() ? 0 : it->second;
}

}  // namespace vouchrpt
