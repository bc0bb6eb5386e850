/*
 * Reads a stored check number, turning values out of range into nothing.
 */
#include "payrun/stored_check_number.h"

#include "records/mbf.h"

namespace payrun {

std::optional<long> storedCheckNumber(std::string_view record, const records::Field& field) {
  try {
    const int64_t n = records::getWholeNumber(record, field);
    // Tested in 64 bits, before the narrowing to long.
    if (n < 0 || n > kLastCheckNumber) return std::nullopt;
    return static_cast<long>(n);
  } catch (const records::MbfRangeError&) {
    return std::nullopt;
  }
}

}  // namespace payrun
