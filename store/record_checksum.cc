#include "store/record_checksum.h"

// Inlined: every step of a walk hashes the record it steps onto, and the shared
// library's copy costs a call that cannot be fitted to a record's length.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <bit>
#include <cstring>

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

namespace {
// The sequences are kept least significant byte first on every machine.
void put64(char* at, uint64_t v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  std::memcpy(at, &v, 8);
}
uint64_t get64(const char* at) {
  uint64_t v;
  std::memcpy(&v, at, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}
// Layout 4: XXH3 of the record seeded with XXH3 of the sequences after it: both
// are covered, and the record is hashed at its own length, which for most records
// (a voucher's 120 bytes) is within XXH3's cheaper lengths; record and sequences
// hashed as one would pass 128 bytes, and cost nearly twice as much.
uint64_t layout4ChecksumOf(const char* bytes, size_t record_length, size_t sequences) {
  const XXH64_hash_t filed_under = sequences ? XXH3_64bits(bytes + record_length, 8 * sequences) : 0;
  return XXH3_64bits_withSeed(bytes, record_length, filed_under);
}
}  // namespace

void makeStoredCopy(int layout, std::string& to, std::string_view record, const int64_t* sequences, size_t count,
                    bool whole) {
  to.resize(storedCopyLength(layout, record.size(), count));
  char* at = to.data();
  std::memcpy(at, record.data(), record.size());
  at += record.size();
  for (size_t i = 0; i < count; ++i, at += 8) put64(at, std::bit_cast<uint64_t>(sequences[i]));
  const uint64_t spoiled = whole ? 0 : ~uint64_t{0};
  if (layout >= 5) {
    put64(at, XXH3_64bits(record.data(), record.size()) ^ spoiled);
    put64(at + 8, XXH3_64bits(to.data() + record.size(), 8 * count));
  } else {
    put64(at, layout4ChecksumOf(to.data(), record.size(), count) ^ spoiled);
  }
}

bool storedCopyHolds(int layout, std::string_view stored, size_t record_length, size_t sequences) {
  if (stored.size() != storedCopyLength(layout, record_length, sequences)) return false;
  const char* sums = stored.data() + record_length + 8 * sequences;
  if (layout < 5) return get64(sums) == layout4ChecksumOf(stored.data(), record_length, sequences);
  return get64(sums) == XXH3_64bits(stored.data(), record_length) &&
         get64(sums + 8) == XXH3_64bits(stored.data() + record_length, 8 * sequences);
}

bool storedRecordHolds(int layout, std::string_view stored, size_t record_length, size_t sequences) {
  if (layout < 5) return storedCopyHolds(layout, stored, record_length, sequences);
  return stored.size() == storedCopyLength(layout, record_length, sequences) &&
         get64(stored.data() + record_length + 8 * sequences) == XXH3_64bits(stored.data(), record_length);
}

}  // namespace store
