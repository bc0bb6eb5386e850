#pragma once
// A set of voucher numbers kept for one posting run: the parts the distribution
// pass has reached, so that the marking pass writes a part's run stamp together
// with its marks, one Update a part; and the parts that another part of the same
// voucher follows in key order, so that the pass looks for a voucher's next part
// only where there is one. An open-addressing table of packed numbers sized once
// for the voucher records on file; a run keeps its sets only for a file of at most
// kMaxNumbers records, so memory stays bounded (16 MiB a set at most).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace glpost {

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

}  // namespace glpost
