/*
 * Walks both lists in step like a merge, settling the smaller remainder each time until the wanted
 * pair comes up.
 */
#include "records/payment_allocation.h"

namespace records {


Cents allocate(std::span<const Cents> distributions, std::span<const Cents> parts, size_t current_dist,
               size_t current_part) {
  if (distributions.empty() || parts.empty()) return Cents(0);
  size_t d = 0, p = 0;
  Cents part_left = parts[0], dist_left = distributions[0];
  for (;;) {
    Cents allocation;
    if (part_left > dist_left) {
      allocation = dist_left;
      part_left -= dist_left;
    } else {
      allocation = part_left;
      dist_left -= part_left;
      part_left = Cents(0);
    }
    if (d == current_dist && p == current_part) return allocation;
    // On a tie the part moves on first: with 50, 50 against 50, 50 the pair (0,1) gets 0 and (1,1)
    // gets 50.
    if (part_left > Cents(0)) {
      if (++d == distributions.size()) return Cents(0);
      dist_left = distributions[d];
    } else {
      if (++p == parts.size()) return Cents(0);
      part_left = parts[p];
    }
  }
}

}  // namespace records
