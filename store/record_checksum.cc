#include "store/record_checksum.h"

// Inlined: every step of a walk hashes the record it steps onto, and the shared
// library's copy costs a call that cannot be fitted to a record's length.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <bit>

namespace store {

int64_t tableCopyChecksum(std::string_view record) {
  return std::bit_cast<int64_t>(XXH3_64bits(record.data(), record.size()));
}

int64_t indexCopyChecksum(std::string_view record, int64_t sequence) {
  return std::bit_cast<int64_t>(XXH3_64bits_withSeed(record.data(), record.size(), std::bit_cast<uint64_t>(sequence)));
}

int64_t layout2IndexCopyChecksum(std::string_view record, std::string_view key, int64_t sequence) {
  const XXH64_hash_t filed_under = XXH3_64bits_withSeed(key.data(), key.size(), std::bit_cast<uint64_t>(sequence));
  return std::bit_cast<int64_t>(XXH3_64bits_withSeed(record.data(), record.size(), filed_under));
}

}  // namespace store
