#pragma once
// The vouchers this run has reached already. The stored run stamp (the seconds of
// the time of day) cannot tell: a run started at the same second of another
// minute left the same stamp. So the run keeps its own mark: one bit for each
// six-digit voucher number, whatever the file holds, and a set for the rare
// number that is not six digits.

#include <string>
#include <unordered_set>
#include <vector>

namespace distrpt {

class CountedVouchers {
 public:
  CountedVouchers() : digits_(1000000, false) {}
  bool contains(const std::string& voucher_no) const;
  void insert(const std::string& voucher_no);
  void clear();

 private:
  static long index(const std::string& voucher_no);  // -1 when not six digits
  std::vector<bool> digits_;
  std::unordered_set<std::string> others_;
};

}  // namespace distrpt
