#pragma once
// A check number is used once per bank account. Before anything prints, the run's
// numbers (one a planned check, void checks included: they consume theirs) are
// looked up by key: in CHKTRAN on the cash account's check-book account (key 1,
// check-book id and check number) when the check book is linked, among this
// company's vouchers of the cash account (key 3, the check number), and among its
// voided checks of the cash account (VOIDCHK, whose vouchers carry the number no
// more). A number found in any is in use.

#include <functional>
#include <optional>

#include "payrun/check_run.h"

namespace payrun {

using NumberInUse = std::function<bool(long)>;

// The lookup of the run's bank account, while it lives; it opens VOIDCHK.
class CheckNumbersInUse {
 public:
  explicit CheckNumbersInUse(CheckRun& run);
  ~CheckNumbersInUse();
  CheckNumbersInUse(const CheckNumbersInUse&) = delete;
  CheckNumbersInUse& operator=(const CheckNumbersInUse&) = delete;
  bool operator()(long number) const;

 private:
  CheckRun& run_;
};

// The first number in use among the `count` numbers from `first` on (after 999999
// comes 1); nothing when all are free.
std::optional<long> firstInUse(const NumberInUse& in_use, long first, int count);

// The first starting number after `refused` from which all `count` numbers are
// free; nothing when no such run of numbers is left.
std::optional<long> nextFreeStart(const NumberInUse& in_use, long refused, int count);

}  // namespace payrun
