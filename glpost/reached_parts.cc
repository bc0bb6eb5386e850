/*
 * Remembers voucher numbers already seen: a six-digit number indexes its own bit, any other
 * spelling goes into a string set.
 */
#include "glpost/reached_parts.h"

namespace glpost {

long ReachedParts::digitsValue(const std::string& voucher_no) {
  if (voucher_no.size() != 6) return -1;
  long value = 0;
  for (char c : voucher_no) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool ReachedParts::reached(const std::string& voucher_no) const {
  const long n = digitsValue(voucher_no);
  return n >= 0 ? numbered_[static_cast<size_t>(n)] : others_.count(voucher_no) > 0;
}

bool ReachedParts::reach(const std::string& voucher_no) {
  const long n = digitsValue(voucher_no);
  // insert yields true for a new string, so its negation is the earlier state, like `before`
  // below.
  if (n < 0) return !others_.insert(voucher_no).second;
  const bool before = numbered_[static_cast<size_t>(n)];
  numbered_[static_cast<size_t>(n)] = true;
  return before;
}

}  // namespace glpost
