#include "vouchrpt/distribution_totals.h"

#include <algorithm>

#include "frame/call.h"
#include "records/mbf.h"
#include "store/status.h"

namespace vouchrpt {

namespace {

constexpr int kScreen = 2;  // ReportChannel::OutputKind

// A voucher number's six characters as one number that sorts as they do.
std::optional<uint64_t> packed(std::string_view voucher_no) {
  if (voucher_no.size() != 6) return std::nullopt;
  uint64_t v = 0;
  for (const char c : voucher_no) v = v << 8 | static_cast<unsigned char>(c);
  return v;
}

}  // namespace

DistributionTotals::DistributionTotals(frame::ProgramContext& ctx, int file_number, const records::Field& voucher_no,
                                       const records::Field& amount, std::string range_start, std::string range_end)
    : ctx_(ctx),
      file_number_(file_number),
      voucher_no_(voucher_no),
      amount_(amount),
      range_start_(std::move(range_start)),
      range_end_(std::move(range_end)) {}

std::optional<records::Cents> DistributionTotals::of(const std::string& voucher_no) {
  if (state_ == State::Unread) readAhead();
  if (state_ == State::Ready && read_in_snapshot_ != ctx_.record_manager.snapshotsReleased()) {
    state_ = State::Off;
    totals_ = {};
  }
  const std::optional<uint64_t> key = packed(voucher_no);
  if (state_ != State::Ready || !key || voucher_no < range_start_ || voucher_no > range_end_) return std::nullopt;
  const auto it = std::lower_bound(totals_.begin(), totals_.end(), *key,
                                   [](const Total& t, uint64_t k) { return (t.voucher & ~kDamaged) < k; });
  if (it == totals_.end() || (it->voucher & ~kDamaged) != *key) return records::Cents(0);  // it has none
  if (it->voucher & kDamaged) return std::nullopt;
  return it->sum;
}

void DistributionTotals::readAhead() {
  state_ = State::Off;
  // Outside a snapshot each later read sees the latest state, which totals read
  // now would not follow. On the screen each page waits for the operator, which
  // ends the snapshot: the walk would serve the first page alone and hold it up.
  if (!ctx_.record_manager.snapshotReads() || ctx_.report.OutputKind == kScreen) return;
  const std::string& record = ctx_.file(file_number_).RecordBuffer;
  std::string key = range_start_;
  int st = frame::TryRecordManager(ctx_, store::Op::GetGreaterOrEqual, file_number_, key, 0).code();
  for (; st == store::status::kOk; st = frame::TryRecordManager(ctx_, store::Op::GetNext, file_number_, key, 0).code()) {
    const std::string_view voucher_no = records::getText(record, voucher_no_);
    if (voucher_no > range_end_) break;
    const std::optional<uint64_t> voucher = packed(voucher_no);
    if (!voucher || (!totals_.empty() && (totals_.back().voucher & ~kDamaged) > *voucher)) {
      totals_ = {};  // not the key order of six characters this reading relies on
      return;
    }
    if (totals_.empty() || (totals_.back().voucher & ~kDamaged) != *voucher) totals_.push_back({*voucher, {}});
    try {
      totals_.back().sum += records::getAmount(record, amount_);
    } catch (const records::MbfRangeError&) {
      totals_.back().voucher |= kDamaged;
    }
  }
  if (st != store::status::kOk && st != store::status::kEndOfFile && st != store::status::kKeyNotFound) {
    totals_ = {};
    return;
  }
  totals_.shrink_to_fit();
  state_ = State::Ready;
  read_in_snapshot_ = ctx_.record_manager.snapshotsReleased();
}

}  // namespace vouchrpt
