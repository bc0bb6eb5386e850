/*
 * Answers lookups of a voucher's text from a sorted list in memory, filled by one walk over the
 * key range. The first lookup starts that walk; later ones search the list while the read-ahead
 * state is current, and otherwise give nothing so that the caller reads the file. A walk that
 * breaks off leaves no entries behind.
 */
#include "vouchrpt/voucher_descriptions.h"

#include <algorithm>
#include <utility>

#include "records/voucher_layouts.h"
#include "vouchrpt/read_ahead.h"

namespace vouchrpt {

namespace {
constexpr const records::Field& kVoucherNo = records::kVoucherDescriptionLayout.field("VoucherNo");
constexpr const records::Field& kText = records::kVoucherDescriptionLayout.field("VoucherDescription");
}  // namespace

VoucherDescriptions::VoucherDescriptions(frame::ProgramContext& ctx, int file_number, std::string range_start,
                                         std::string range_end)
    : ctx_(ctx), file_number_(file_number), range_start_(std::move(range_start)), range_end_(std::move(range_end)), ahead_(ctx) {
  static_assert(kText.width == kWidth);
}

std::optional<std::string> VoucherDescriptions::of(const std::string& voucher_no) {
  if (ahead_.untried()) readAhead();
  if (!ahead_.current()) {
    if (!descriptions_.empty()) descriptions_ = {};
    return std::nullopt;
  }
  const std::optional<uint64_t> key = PackedVoucherNo(voucher_no);
  if (!key || voucher_no < range_start_ || voucher_no > range_end_) return std::nullopt;
  const auto it = std::lower_bound(descriptions_.begin(), descriptions_.end(), *key,
                                   [](const Description& d, uint64_t k) { return d.voucher < k; });
  // The whole range was walked, so a number in it that is not in the list has no description:
  // blanks, not "unknown".
  if (it == descriptions_.end() || it->voucher != *key) return std::string(kWidth, ' ');
  return std::string(it->text.data(), kWidth);
}

void VoucherDescriptions::readAhead() {
  ahead_.walking();
  if (!MayReadAhead(ctx_)) return;
  const bool walked = WalkKeyRange(ctx_, file_number_, kVoucherNo, range_start_, range_end_, [&](const std::string& record) {
    // The binary search needs strictly rising keys. A second 000300 after the first ends the walk
    // with false, and the entries gathered so far are dropped.
    const std::optional<uint64_t> voucher = PackedVoucherNo(records::getText(record, kVoucherNo));
    // Not the key order of six characters, one record a number, this reading relies on.
    if (!voucher || (!descriptions_.empty() && descriptions_.back().voucher >= *voucher)) return false;
    Description& d = descriptions_.emplace_back(Description{*voucher, {}});
    const std::string_view text = records::getText(record, kText);
    std::copy(text.begin(), text.end(), d.text.begin());
    return true;
  });
  if (!walked) {
    descriptions_ = {};
    return;
  }
  descriptions_.shrink_to_fit();
  ahead_.walkedWhole();
}

}  // namespace vouchrpt
