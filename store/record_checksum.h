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

#include <cstdint>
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

}  // namespace store
