/*
 * Answers what a voucher's distributions add up to from a sorted table built in one pass over the
 * file. The first request triggers readAhead, which sums the amounts by voucher number; later ones
 * search the table for as long as ahead_ finds the snapshot unchanged. Without a usable table the
 * answer is nothing.
 */
#include "vouchrpt/distribution_totals.h"

#include <algorithm>
#include <utility>

#include "records/mbf.h"
#include "vouchrpt/read_ahead.h"

namespace vouchrpt {

// Both field descriptions are held by reference, so they must outlive this object.
DistributionTotals::DistributionTotals(frame::ProgramContext& ctx, int file_number, const records::Field& voucher_no,
                                       const records::Field& amount, std::string range_start, std::string range_end)
    : ctx_(ctx),
      file_number_(file_number),
      voucher_no_(voucher_no),
      amount_(amount),
      range_start_(std::move(range_start)),
      range_end_(std::move(range_end)),
      ahead_(ctx) {}

std::optional<records::Cents> DistributionTotals::of(const std::string& voucher_no) {
  if (ahead_.untried()) readAhead();
  if (!ahead_.current()) {
    if (!totals_.empty()) totals_ = {};
    return std::nullopt;
  }
  const std::optional<uint64_t> key = PackedVoucherNo(voucher_no);
  // A number outside the walked range gets nothing, not zero, because its records were not read.
  if (!key || voucher_no < range_start_ || voucher_no > range_end_) return std::nullopt;
  const auto it = std::lower_bound(totals_.begin(), totals_.end(), *key,
                                   [](const Total& t, uint64_t k) { return (t.voucher & ~kDamaged) < k; });
  if (it == totals_.end() || (it->voucher & ~kDamaged) != *key) return records::Cents(0);  // it has none
  if (it->voucher & kDamaged) return std::nullopt;
  return it->sum;
}

void DistributionTotals::readAhead() {
  // Marked as tried before any exit, so a refused or failed walk is not repeated at the next
  // request.
  ahead_.walking();
  if (!MayReadAhead(ctx_)) return;
  const bool walked = WalkKeyRange(ctx_, file_number_, voucher_no_, range_start_, range_end_, [&](const std::string& record) {
    const std::optional<uint64_t> voucher = PackedVoucherNo(records::getText(record, voucher_no_));
    // Not the key order of six characters this reading relies on.
    if (!voucher || (!totals_.empty() && (totals_.back().voucher & ~kDamaged) > *voucher)) return false;
    if (totals_.empty() || (totals_.back().voucher & ~kDamaged) != *voucher) totals_.push_back({*voucher, {}});
    try {
      totals_.back().sum += records::getAmount(record, amount_);
    } catch (const records::MbfRangeError&) {
      // The mark sits in bit 63, clear of the 48 bits that six characters fill, so masking it off
      // restores the key for comparison.
      totals_.back().voucher |= kDamaged;
    }
    return true;
  });
  if (!walked) {
    totals_ = {};
    return;
  }
  totals_.shrink_to_fit();
  ahead_.walkedWhole();
}

}  // namespace vouchrpt
