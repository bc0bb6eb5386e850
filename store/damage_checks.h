#pragma once
// Whether each Get checks what it read for damage: the index's key against the
// record's, a Get Next or Get Previous against the position it moves on from, and
// the checksums of the copy it read. Always on in the store. The store benchmark
// alone builds copies without them, to show what they cost a healthy scan: one
// without any (AP_STORE_WITHOUT_DAMAGE_CHECKS), one that checks everything but the
// embedded engine's checksums (AP_STORE_WITHOUT_CHECKSUMS).

namespace store {

#ifdef AP_STORE_WITHOUT_DAMAGE_CHECKS
inline constexpr bool kDamageChecks = false;
#else
inline constexpr bool kDamageChecks = true;
#endif

#ifdef AP_STORE_WITHOUT_CHECKSUMS
inline constexpr bool kVerifyChecksums = false;
#else
inline constexpr bool kVerifyChecksums = kDamageChecks;
#endif

}  // namespace store
