#pragma once
// Whether each Get checks what it read for damage: the index's key against the
// record's, and a Get Next or Get Previous against the position it moves on from.
// Always on in the store. The store benchmark alone builds a second copy without
// them (AP_STORE_WITHOUT_DAMAGE_CHECKS) to show what they cost a healthy scan.

namespace store {

#ifdef AP_STORE_WITHOUT_DAMAGE_CHECKS
inline constexpr bool kDamageChecks = false;
#else
inline constexpr bool kDamageChecks = true;
#endif

}  // namespace store
