#pragma once
// How a record file is laid out in its directory's database: one table of whole
// records with a column for each key's value (and each duplicate key's sequence),
// and one index a key. A duplicate key's index carries the record too, so a walk
// on it reads the index alone; a unique key's index holds only its value, which the
// index keeps unique, and its walk reads the table, whose rows lie in the order
// they were added, mostly the key's own. Each copy of a record, the row's and each
// duplicate key's index entry's, carries its checksum (store/record_checksum.h),
// which every read that returns the copy verifies.
//
// The layout has a version, kept in the database header. A store of an earlier
// version is brought to this one the first time it is opened for work, in one
// transaction, so a crash leaves it whole in one layout or the other; the record
// manager reads both alike, only slower on the earlier one.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/key_spec.h"
#include "store/record_checksum.h"

namespace store {

// 0: the duplicate keys' indexes hold only the key, its sequence and the row.
// 1: they carry the record and the other duplicate keys' sequences as well.
// 2: the row and each of those index entries carry their copy's checksum.
// 3: the checksums lie next to the record, the row's right after it in the table
//    and each index entry's right after its copy, so that a read reaches them
//    without decoding the columns between; an index copy's checksum is seeded
//    with its duplicate sequence alone (store/record_checksum.h).
// 4: every copy, the row's and each index entry's, is one value that holds the
//    record, its duplicate sequences and their checksum (store/record_checksum.h),
//    so a read checks what it read in the one column it reads anyway; a duplicate
//    key's index is its key, its sequence and that value. The checksum columns of
//    layouts 2 and 3 stay in the table, always 0, so that statements prepared for
//    those layouts by a connection still open at the change read on.
// 5: the same tables and indexes; a copy keeps two checksums, one over the
//    record and one over its sequences, so that a walk's step hashes the record
//    alone (store/record_checksum.h). A connection still open in layout 4 tells
//    the copies apart by their length.
inline constexpr int kLayoutVersion = 5;
inline constexpr bool hasChecksums(int layout_version) { return layout_version >= 2; }
inline constexpr bool hasStoredCopies(int layout_version) { return layout_version >= 4; }

// The checksum of a copy in the index of a duplicate key, as a store of layout
// `layout_version` (one that has checksums) keeps it.
inline int64_t indexCopyChecksumIn(int layout_version, std::string_view record, std::string_view key, int64_t sequence) {
  return layout_version >= 3 ? indexCopyChecksum(record, sequence) : layout2IndexCopyChecksum(record, key, sequence);
}

std::string keyColumn(size_t k);
std::string seqColumn(size_t k);
// The checksum of the row's own copy of the record, and of the copy in the index
// of duplicate key k.
std::string tableChecksumColumn();
std::string indexChecksumColumn(size_t k);

// The table and indexes of a new record file, as SQL.
std::string createFileSql(const FileSpec& spec);

// The columns and indexes that bring a record file made with the keys of `had` to
// the keys of `wanted`, whose first keys are those of `had`, as SQL: the new keys'
// columns (blank until filled), their indexes, and every duplicate key's index
// again, since each carries the record's copy, which gains the new keys' sequences.
std::string addKeyColumnsSql(const FileSpec& had, const FileSpec& wanted);
std::string indexKeysSql(const FileSpec& had, const FileSpec& wanted);

// The layout version a new store starts with, as SQL.
std::string setLayoutVersionSql();

// Defines (or with `defined` false, drops) the checksums as SQL functions of one
// connection, table_copy_checksum(rec), index_copy_checksum(rec, sequence),
// layout 2's layout2_index_copy_checksum(rec, key, sequence), this layout's
// stored_copy(record, whole, sequence...), whose checksum fails unless `whole` is
// true, layout 4's layout4_stored_copy(record, whole, sequence...) and
// layout4_copy_whole(copy, record_length, sequence...), true when a layout-4 copy's
// checksum holds and its sequences are those given, for the upgrade below and for
// tests that write rows behind the store's back.
bool defineChecksumFunctions(sqlite3* db, bool defined);

// Brings a store laid out by an earlier version to this one: each table made
// anew in this layout and its indexes built again from it, the copies' checksums
// computed over the rows as they are stored; a row of layout 2 to 4 that failed
// its own checksum (or whose layout-4 copy is filed under other sequences than the
// row) gets a copy whose checksum fails as well, so it stays damaged. Never waits: when
// another process is writing, the store is left as it is for a later open, since
// it reads the same either way. Any failure leaves it as it was. A write point of
// the fault seam, before its commit.
void upgradeLayout(sqlite3* db);

}  // namespace store
