#pragma once
// Under the cash method a voucher paid in parts posts its expense part by part: its
// distributions, in their order, are filled from its partial parts, in theirs, and
// each distribution posts from a part what that part paid of it.

#include <span>

#include "records/money.h"

namespace records {

// What distribution `current_dist` receives from partial part `current_part`, given
// the amounts of all the voucher's distributions and partial parts in order.
// Zero when either list is empty or the walk ends before it reaches the pair.
Cents allocate(std::span<const Cents> distributions, std::span<const Cents> parts,
                        size_t current_dist, size_t current_part);

}  // namespace records
