#pragma once
// How many vouchers of each vendor lie in the report's voucher range, counted in one
// walk of the vouchers by number. The walk by vendor reads a vendor's vouchers in
// the order they were added (key 1), an order no walk by number gives back; with
// these counts it passes over a vendor with none in the range and stops after a
// vendor's last one, where it would otherwise read every voucher outside the range
// one by one to reach the next vendor.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "frame/context.h"
#include "vouchrpt/read_ahead.h"

namespace vouchrpt {

class VendorRangeCounts {
 public:
  // The vouchers in file `file_number` (key 0 the voucher number, key 1 the vendor);
  // the range from `range_start` to `range_end` (text order).
  VendorRangeCounts(frame::ProgramContext& ctx, int file_number, std::string range_start, std::string range_end);

  // Counts the range when that pays and the counts can be trusted: the report reads
  // one snapshot and not to the screen (whose pages wait and so end the snapshot),
  // and at least as many vouchers lie outside the range as in it (a walk of the
  // range costs about what passing over the vouchers outside it does).
  void count();

  // The number of the vendor's vouchers in the range as the report reads the file
  // now; nothing when that is not known: not counted, the walk met a status other
  // than success and end of file, or the files were read afresh since (a wait for
  // the operator ended the snapshot).
  std::optional<uint32_t> of(std::string_view vendor_key) const;

  // The counts still describe the state the report reads.
  bool current() const;

  // The most vouchers outside the range counted before the range is walked anyway.
  static constexpr uint32_t kOutsideCounted = 4096;

 private:
  // Vouchers outside the range, up to kOutsideCounted; nothing on a status other
  // than success and end of file.
  std::optional<uint32_t> outside();
  // Counts the range's vouchers by vendor; false when it does not pay or cannot be
  // trusted.
  bool walkRange(uint32_t outside);

  frame::ProgramContext& ctx_;
  const int file_number_;
  const std::string range_start_, range_end_;
  ReadAheadState ahead_;
  std::unordered_map<uint64_t, uint32_t> counts_;  // by the vendor key's five bytes
};

}  // namespace vouchrpt
