#pragma once
// The voucher parts a run has already reached. A part's payment and its A/P amount
// count once per run however many distributions lead to it. The stored posting
// stamp cannot tell this: it is only a time of day, which an earlier run (another
// day, or a fixed clock) may have left in the very same form. Voucher numbers of
// six digits take one bit each, so the set stays small however many vouchers a
// run reaches.

#include <string>
#include <unordered_set>
#include <vector>

namespace glpost {

class ReachedParts {
 public:
  // True when the part was reached before; marks it reached.
  bool reach(const std::string& voucher_no);
  bool reached(const std::string& voucher_no) const;

 private:
  static long digitsValue(const std::string& voucher_no);  // -1 unless six digits
  std::vector<bool> numbered_ = std::vector<bool>(1000000, false);
  std::unordered_set<std::string> others_;
};

}  // namespace glpost
