#pragma once
// A set of voucher numbers a program keeps for one run over the voucher file: the
// parts the ledger posting has reached, so that it writes a part's run stamp with
// its marks in one Update; the parts that another part of the same voucher follows
// in key order, so that a pass over the distributions reads a voucher's next part
// only where there is one. An open-addressing table of packed numbers, sized once
// for the numbers expected; a program keeps such sets only for a file of at most
// kMaxNumbers records (16 MiB a set), so its memory stays bounded.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace frame {

class VoucherNumberSet {
 public:
  static constexpr size_t kMaxNumbers = size_t{1} << 20;

  // A table for `expected` numbers; more still fit, the table doubling.
  explicit VoucherNumberSet(size_t expected);

  void insert(std::string_view voucher_no);
  bool contains(std::string_view voucher_no) const;

 private:
  size_t slotOf(uint64_t packed) const;
  void grow();

  std::vector<uint64_t> slots_;  // 0: empty; else the packed number with its top bit set
  size_t count_ = 0;
};

}  // namespace frame
