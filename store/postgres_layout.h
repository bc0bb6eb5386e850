#pragma once
// How a directory's store is laid out on the server: a schema holding the catalogue
// `_files` (each record file's length and keys), the layout version `_layout`, and
// for each record file a table "f_NAME" of whole records with a column for each
// key's value and each duplicate key's sequence, a sequence "q_NAME" that numbers
// its rows and duplicates in insertion order, and an index a key ("i_NAME_k":
// unique on a unique key's value, on value and sequence for a duplicate key). Each
// row carries the checksum of its record, which every read checks.
//
// The layout version is kept apart from the embedded engine's: each engine brings
// its own stores to its own current layout.

#include <string>

#include "store/key_spec.h"

namespace store {

class PostgresDatabase;

namespace pg {

// 1: the layout above, each row with the checksum of its record (store/record_checksum.h);
// the server's indexes hold no copy of the record, so the row's is the only one.
inline constexpr int kLayoutVersion = 1;

// The names of a record file's table and sequence in `schema` (quoted).
std::string tableName(const std::string& schema, const std::string& file);
std::string sequenceName(const std::string& schema, const std::string& file);

// The catalogue of a new store, in the current layout.
std::string createStoreSql(const std::string& schema);
// The sequence, table and indexes of a new record file.
std::string createFileSql(const std::string& schema, const FileSpec& spec);
// Brings a record file made with the keys of `had` to the keys of `wanted`, whose
// first keys are those of `had`: the new keys' columns filled from every record,
// duplicates numbered in the order the records were added, and their indexes.
std::string addKeysSql(const std::string& schema, const FileSpec& had, const FileSpec& wanted);

// 0 when the store's layout is one this engine reads, else 2.
int checkLayout(PostgresDatabase& db);

}  // namespace pg
}  // namespace store
