#pragma once
// The checksum every stored copy of a record carries: the table's row and each
// duplicate key's index entry, which holds a copy of its own. A bit the disk
// flips in any copy then shows at the read that meets it, as damage (status 2),
// instead of as another vendor name or amount. It is computed here, by the store,
// over the bytes the store keeps, never by the database engine, so every engine
// carries the same values in a column of the row and of each index entry.
//
// XXH3 (64 bits) of the record bytes; an index copy's seeded with the duplicate
// sequence it is filed under, so a copy filed under another sequence fails too.
// The key value it is filed under is covered by the read itself, which compares it
// with the key cut from the copy's bytes.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace store {

// The table's own copy. Its row is filed under a row id that no read returns, and
// every key value is cut from the record bytes, so those bytes are all it covers.
int64_t tableCopyChecksum(std::string_view record);

// The copy in the index of a duplicate key, filed under its duplicate sequence there.
int64_t indexCopyChecksum(std::string_view record, int64_t sequence);

// The same as the store's layout 2 computed it, seeded with the key value as well,
// for a store still in that layout (store/layout.h).
int64_t layout2IndexCopyChecksum(std::string_view record, std::string_view key, int64_t sequence);

// From layout 4 every copy is stored as one value that carries its own checksum:
// the record bytes, then the record's sequence on each duplicate key in key order
// (8 bytes each, least significant first), then the checksum. The table's row and
// each duplicate key's index entry hold the same value, so a read checks the copy
// it meets with the one value it reads anyway, and the sequences it is filed under
// are covered with the record.
//
// Layout 4 keeps one checksum: XXH3 of the record seeded with XXH3 of the
// sequences. Layout 5 keeps two, each over its own bytes: XXH3 of the record, then
// XXH3 of the sequences. A step of a walk returns the record and moves on by its
// own key's sequence, which it reads from the index and compares with the copy's;
// it has no use for the other sequences, so it checks the record's checksum alone
// and hashes a voucher's 120 bytes once instead of twice. Every other read, and
// every write that takes a copy's sequences, checks both.
inline constexpr size_t storedCopyLength(int layout, size_t record_length, size_t sequences) {
  return record_length + 8 * sequences + (layout >= 5 ? 16 : 8);
}
// Makes `to` the copy of `record` filed under `sequences` (one a duplicate key) that
// a store of `layout` keeps. Not `whole`: a copy whose record checksum fails, for a
// record found damaged, so that every read refuses it as before.
void makeStoredCopy(int layout, std::string& to, std::string_view record, const int64_t* sequences, size_t count,
                    bool whole = true);
// Whether `stored` is a whole copy of a record of `record_length` bytes filed under
// `sequences` sequences, as a store of `layout` keeps it: its length and every
// checksum.
bool storedCopyHolds(int layout, std::string_view stored, size_t record_length, size_t sequences);
// Its length and the checksum that covers the record bytes: all a walk's step needs
// (above). One call, the hash inlined in it: every step makes it.
bool storedRecordHolds(int layout, std::string_view stored, size_t record_length, size_t sequences);
// The sequence of the `slot`th duplicate key that a stored copy is filed under.
inline int64_t storedSequence(std::string_view stored, size_t record_length, size_t slot) {
  uint64_t v;
  std::memcpy(&v, stored.data() + record_length + 8 * slot, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return std::bit_cast<int64_t>(v);
}

}  // namespace store
