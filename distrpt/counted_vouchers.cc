/*
 * Remembers voucher numbers: six-digit ones as bits indexed by their value, the rest as strings in
 * a set.
 */
#include "distrpt/counted_vouchers.h"

#include <algorithm>

namespace distrpt {

// "012345" gives 12345, and "999999" reaches the last of the million bits; "12345" is too short
// and goes to the set.
long CountedVouchers::index(const std::string& voucher_no) {
  if (voucher_no.size() != 6) return -1;
  long n = 0;
  for (char c : voucher_no) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool CountedVouchers::contains(const std::string& voucher_no) const {
  const long i = index(voucher_no);
  return i >= 0 ? digits_[static_cast<size_t>(i)] : others_.contains(voucher_no);
}

void CountedVouchers::insert(const std::string& voucher_no) {
  const long i = index(voucher_no);
  if (i >= 0) digits_[static_cast<size_t>(i)] = true;
  else others_.insert(voucher_no);
}

void CountedVouchers::clear() {
  std::fill(digits_.begin(), digits_.end(), false);
  others_.clear();
}

}  // namespace distrpt
