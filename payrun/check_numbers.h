#pragma once
// A check number is used once per bank account. Before anything prints, the run's
// numbers (one a planned check, void checks included: they consume theirs) are
// looked up by key: in CHKTRAN on the cash account's check-book account (key 1,
// check-book id and check number) when the check book is linked, else among the
// cash account's voided checks (VOIDCHK), and among this company's vouchers of the
// cash account (key 3, the check number). A number found in either is in use.

#include <functional>
#include <optional>

#include "payrun/check_run.h"

namespace payrun {

using NumberInUse = std::function<bool(long)>;

// The lookup of the run's bank account.
NumberInUse checkNumberInUse(CheckRun& run);

// The first number in use among the `count` numbers from `first` on (after 999999
// comes 1); nothing when all are free.
std::optional<long> firstInUse(const NumberInUse& in_use, long first, int count);

// The first starting number after `refused` from which all `count` numbers are
// free; nothing when no such run of numbers is left.
std::optional<long> nextFreeStart(const NumberInUse& in_use, long refused, int count);

}  // namespace payrun
