#pragma once
// Each voucher's distribution total, read ahead in one walk of the distributions by
// voucher number over the report's range. A report in vendor order meets the
// vouchers out of voucher-number order, so looking up each one's distributions is a
// search of the file a voucher (on a server, a round trip); the walk reads the same
// records in key order, in the store's batches.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/context.h"
#include "records/fields.h"
#include "records/money.h"
#include "vouchrpt/read_ahead.h"

namespace vouchrpt {

class DistributionTotals {
 public:
  // The distributions in file `file_number`, key 0 their `voucher_no` field; the
  // vouchers asked for lie from `range_start` to `range_end` (text order).
  DistributionTotals(frame::ProgramContext& ctx, int file_number, const records::Field& voucher_no,
                     const records::Field& amount, std::string range_start, std::string range_end);

  // The sum of the voucher's distribution amounts as the records stand in the state
  // of the files the report reads now; nothing when the report is to read them
  // itself: the files were read afresh since the walk (a wait for the operator ended
  // the snapshot), the report does not read from snapshots or goes to the screen
  // (whose pages wait), the walk met a status
  // other than success and end of file, or an amount of the voucher cannot be read
  // (the report's own reading names it).
  std::optional<records::Cents> of(const std::string& voucher_no);

 private:
  struct Total {
    uint64_t voucher;  // the six characters in key order; kDamaged set when an amount is not readable
    records::Cents sum;
  };
  static constexpr uint64_t kDamaged = uint64_t{1} << 63;

  void readAhead();

  frame::ProgramContext& ctx_;
  const int file_number_;
  const records::Field &voucher_no_, &amount_;
  const std::string range_start_, range_end_;
  ReadAheadState ahead_;
  std::vector<Total> totals_;  // in key order, one a voucher number
};

}  // namespace vouchrpt
