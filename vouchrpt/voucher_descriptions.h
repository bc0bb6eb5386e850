#pragma once
// Each voucher's description (INVDESC), read ahead in one walk of the descriptions
// by voucher number over the report's range, where the report would otherwise look
// each printed voucher's description up on its own: a search of the file a voucher
// (on a server, a round trip, in vendor order).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/context.h"
#include "vouchrpt/read_ahead.h"

namespace vouchrpt {

class VoucherDescriptions {
 public:
  // The descriptions in file `file_number`; the vouchers asked for lie from
  // `range_start` to `range_end` (text order).
  VoucherDescriptions(frame::ProgramContext& ctx, int file_number, std::string range_start, std::string range_end);

  // The voucher's description, 25 blanks when it has none, as the file stands in
  // the state the report reads now; nothing when the report is to look it up
  // itself: the files were read afresh since the walk, the report does not read
  // from snapshots or goes to the screen, or the walk met a status other than
  // success and end of file (the report's own lookup then meets it).
  std::optional<std::string> of(const std::string& voucher_no);

 private:
  static constexpr size_t kWidth = 25;
  struct Description {
    uint64_t voucher;  // the six characters in key order
    std::array<char, kWidth> text;
  };

  void readAhead();

  frame::ProgramContext& ctx_;
  const int file_number_;
  const std::string range_start_, range_end_;
  ReadAheadState ahead_;
  std::vector<Description> descriptions_;  // in key order
};

}  // namespace vouchrpt
