#pragma once
// A check number read back from a work file, where the check run keeps it as a
// 4-byte real (the batch's BatchCheckNo, OVERFLOW.TMP's check number).

#include <optional>
#include <string_view>

#include "records/fields.h"

namespace payrun {

// Check numbers run from 1 to 999999; 0 is an entry no check was printed for yet.
inline constexpr long kLastCheckNumber = 999999;

// The stored number rounded to a whole one; nothing when it lies outside
// 0..999999 (or no integer holds it), so a damaged record never prints or records
// a wrong check number.
std::optional<long> storedCheckNumber(std::string_view record, const records::Field& field);

}  // namespace payrun
