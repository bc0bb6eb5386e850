#include "store/layout.h"

#include <string_view>
#include <vector>

#include "store/sqlite_database.h"
#include "store/fault_injection.h"
#include "store/record_checksum.h"

namespace store {

namespace {

// What the index of key k holds, in its order: a unique key its value alone; a
// duplicate key its value and sequence, then the record's stored copy, which holds
// everything else a read returns (its other sequences) and the checksum.
std::string indexColumns(const FileSpec& spec, size_t k) {
  if (!spec.keys[k].duplicates) return keyColumn(k);
  return keyColumn(k) + ", " + seqColumn(k) + ", rec";
}

// The columns of a record file's table in this layout, in their order: the row id,
// the record, layout 3's checksum of the row, each key's value (and a duplicate
// key's sequence), then layout 3's checksums of the index copies: those checksums
// are always 0 now (they cost a byte of the row each), their values being inside
// the record's column.
std::vector<std::string> tableColumns(const FileSpec& spec) {
  std::vector<std::string> cols{"id", "rec", tableChecksumColumn()};
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    cols.push_back(keyColumn(k));
    if (spec.keys[k].duplicates) cols.push_back(seqColumn(k));
  }
  for (size_t k = 0; k < spec.keys.size(); ++k)
    if (spec.keys[k].duplicates) cols.push_back(indexChecksumColumn(k));
  return cols;
}

std::string columnType(const std::string& column) {
  if (column == "id") return "INTEGER PRIMARY KEY";
  if (column == "rec" || column[0] == 'k') return "BLOB NOT NULL";
  return column.starts_with(tableChecksumColumn()) ? "INTEGER NOT NULL DEFAULT 0" : "INTEGER NOT NULL";
}

std::string createTableSql(const std::string& table, const FileSpec& spec) {
  std::string sql;
  for (const std::string& column : tableColumns(spec)) sql += (sql.empty() ? "" : ", ") + column + " " + columnType(column);
  return "CREATE TABLE " + table + " (" + sql + ");";
}

std::string createIndexSql(const FileSpec& spec, size_t k) {
  return std::string(spec.keys[k].duplicates ? "CREATE INDEX " : "CREATE UNIQUE INDEX ") + indexName(spec.name, k) +
         " ON " + tableName(spec.name) + " (" + indexColumns(spec, k) + ");";
}

bool exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool readVersion(sqlite3* db, int& version) {
  sqlite3_stmt* q = nullptr;
  bool ok = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW;
  if (ok) version = sqlite3_column_int(q, 0);
  sqlite3_finalize(q);
  return ok;
}

// The record files named in the catalogue, with their keys.
bool readFiles(sqlite3* db, std::vector<FileSpec>& files) {
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, record_length, keys FROM _files", -1, &q, nullptr) != SQLITE_OK) return false;
  int rc;
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    FileSpec spec;
    spec.name = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    spec.record_length = sqlite3_column_int(q, 1);
    spec.keys = decodeKeys(reinterpret_cast<const char*>(sqlite3_column_text(q, 2)));
    files.push_back(std::move(spec));
  }
  sqlite3_finalize(q);
  return rc == SQLITE_DONE;
}

void tableCopyChecksumSql(sqlite3_context* c, int, sqlite3_value** v) {
  const auto* bytes = static_cast<const char*>(sqlite3_value_blob(v[0]));
  sqlite3_result_int64(c, tableCopyChecksum(std::string_view(bytes ? bytes : "", sqlite3_value_bytes(v[0]))));
}

void layout2IndexCopyChecksumSql(sqlite3_context* c, int, sqlite3_value** v) {
  const auto* rec = static_cast<const char*>(sqlite3_value_blob(v[0]));
  const std::string_view record(rec ? rec : "", sqlite3_value_bytes(v[0]));
  const auto* key = static_cast<const char*>(sqlite3_value_blob(v[1]));
  const std::string_view key_value(key ? key : "", sqlite3_value_bytes(v[1]));
  sqlite3_result_int64(c, layout2IndexCopyChecksum(record, key_value, sqlite3_value_int64(v[2])));
}

// stored_copy(record, whole, sequence...) in `layout`'s format.
template <int layout>
void storedCopySql(sqlite3_context* c, int n, sqlite3_value** v) {
  const auto* rec = static_cast<const char*>(sqlite3_value_blob(v[0]));
  std::vector<int64_t> sequences;
  for (int i = 2; i < n; ++i) sequences.push_back(sqlite3_value_int64(v[i]));
  std::string stored;
  makeStoredCopy(layout, stored, std::string_view(rec ? rec : "", sqlite3_value_bytes(v[0])), sequences.data(),
                 sequences.size(), sqlite3_value_int(v[1]) != 0);
  sqlite3_result_blob(c, stored.data(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
}

// layout4_copy_whole(copy, record_length, sequence...)
void layout4CopyWholeSql(sqlite3_context* c, int n, sqlite3_value** v) {
  const auto* bytes = static_cast<const char*>(sqlite3_value_blob(v[0]));
  const std::string_view copy(bytes ? bytes : "", sqlite3_value_bytes(v[0]));
  const auto record_length = static_cast<size_t>(sqlite3_value_int64(v[1]));
  const auto sequences = static_cast<size_t>(n - 2);
  bool whole = storedCopyHolds(4, copy, record_length, sequences);
  for (size_t i = 0; whole && i < sequences; ++i)
    whole = storedSequence(copy, record_length, i) == sqlite3_value_int64(v[2 + i]);
  sqlite3_result_int(c, whole);
}

void indexCopyChecksumSql(sqlite3_context* c, int, sqlite3_value** v) {
  const auto* rec = static_cast<const char*>(sqlite3_value_blob(v[0]));
  sqlite3_result_int64(c, indexCopyChecksum(std::string_view(rec ? rec : "", sqlite3_value_bytes(v[0])),
                                            sqlite3_value_int64(v[1])));
}

}  // namespace

bool defineChecksumFunctions(sqlite3* db, bool defined) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
  return sqlite3_create_function(db, "table_copy_checksum", 1, flags, nullptr,
                                 defined ? tableCopyChecksumSql : nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_create_function(db, "index_copy_checksum", 2, flags, nullptr,
                                 defined ? indexCopyChecksumSql : nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_create_function(db, "layout2_index_copy_checksum", 3, flags, nullptr,
                                 defined ? layout2IndexCopyChecksumSql : nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_create_function(db, "stored_copy", -1, flags, nullptr,
                                 defined ? storedCopySql<kLayoutVersion> : nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_create_function(db, "layout4_stored_copy", -1, flags, nullptr, defined ? storedCopySql<4> : nullptr,
                                 nullptr, nullptr) == SQLITE_OK &&
         sqlite3_create_function(db, "layout4_copy_whole", -1, flags, nullptr, defined ? layout4CopyWholeSql : nullptr,
                                 nullptr, nullptr) == SQLITE_OK;
}

namespace {

// One record file in this layout: its table made anew beside the old one, filled
// from it, put in its place, and every index built again from it. A row of a
// layout with checksums that fails its own stays damaged: its copy gets a
// checksum that fails too, instead of one computed over the damage. A layout-4
// row's copy is whole only when its sequences are still the row's own.
bool upgradeFile(sqlite3* db, const FileSpec& spec, int version) {
  const std::string table = tableName(spec.name), rebuilt = tableName(spec.name + " layout");
  std::string sequences;
  for (size_t k = 0; k < spec.keys.size(); ++k)
    if (spec.keys[k].duplicates) sequences += ", " + seqColumn(k);
  const std::string length = std::to_string(spec.record_length);
  const std::string record = hasStoredCopies(version) ? "substr(rec, 1, " + length + ")" : "rec";
  const std::string whole = hasStoredCopies(version) ? "layout4_copy_whole(rec, " + length + sequences + ")"
                            : hasChecksums(version)  ? tableChecksumColumn() + " = table_copy_checksum(rec)"
                                                     : "1";
  std::string names, values;
  for (const std::string& column : tableColumns(spec)) {
    names += (names.empty() ? "" : ", ") + column;
    std::string value = column;
    if (column == "rec")
      value = "stored_copy(" + record + ", " + whole + sequences + ")";
    else if (column.starts_with(tableChecksumColumn()))
      value = "0";
    values += (values.empty() ? "" : ", ") + value;
  }
  if (!exec(db, createTableSql(rebuilt, spec)) ||
      !exec(db, "INSERT INTO " + rebuilt + " (" + names + ") SELECT " + values + " FROM " + table + " ORDER BY id") ||
      !exec(db, "DROP TABLE " + table) || !exec(db, "ALTER TABLE " + rebuilt + " RENAME TO " + table))
    return false;
  for (size_t k = 0; k < spec.keys.size(); ++k)
    if (!exec(db, createIndexSql(spec, k))) return false;
  return true;
}

// Inside the write lock: brings every record file to this layout.
bool upgradeFiles(sqlite3* db) {
  int version = 0;
  if (!readVersion(db, version)) return false;
  if (version >= kLayoutVersion) return true;  // another process was quicker
  std::vector<FileSpec> files;
  if (!readFiles(db, files)) return false;
  for (const FileSpec& spec : files)
    if (!upgradeFile(db, spec, version)) return false;
  return exec(db, setLayoutVersionSql()) && fault::beforeWrite() == 0;
}

}  // namespace

std::string keyColumn(size_t k) { return "k" + std::to_string(k); }
std::string seqColumn(size_t k) { return "s" + std::to_string(k); }
std::string tableChecksumColumn() { return "sum"; }
std::string indexChecksumColumn(size_t k) { return "sum" + std::to_string(k); }

std::string createFileSql(const FileSpec& spec) {
  std::string sql = createTableSql(tableName(spec.name), spec);
  for (size_t k = 0; k < spec.keys.size(); ++k) sql += createIndexSql(spec, k);
  return sql;
}

std::string addKeyColumnsSql(const FileSpec& had, const FileSpec& wanted) {
  std::string sql;
  for (size_t k = had.keys.size(); k < wanted.keys.size(); ++k) {
    sql += "ALTER TABLE " + tableName(wanted.name) + " ADD COLUMN " + keyColumn(k) + " BLOB NOT NULL DEFAULT x'';";
    if (wanted.keys[k].duplicates)
      sql += "ALTER TABLE " + tableName(wanted.name) + " ADD COLUMN " + seqColumn(k) + " INTEGER NOT NULL DEFAULT 0;"
             "ALTER TABLE " + tableName(wanted.name) + " ADD COLUMN " + indexChecksumColumn(k) +
             " INTEGER NOT NULL DEFAULT 0;";
  }
  return sql;
}

std::string indexKeysSql(const FileSpec& had, const FileSpec& wanted) {
  std::string sql;
  for (size_t k = 0; k < wanted.keys.size(); ++k) {
    if (k < had.keys.size() && !wanted.keys[k].duplicates) continue;
    sql += "DROP INDEX IF EXISTS " + indexName(wanted.name, k) + ";" + createIndexSql(wanted, k);
  }
  return sql;
}

std::string setLayoutVersionSql() { return "PRAGMA user_version = " + std::to_string(kLayoutVersion) + ";"; }

void upgradeLayout(sqlite3* db) {
  int version = 0;
  if (!readVersion(db, version) || version >= kLayoutVersion) return;
  sqlite3_busy_timeout(db, 0);
  if (defineChecksumFunctions(db, true) && exec(db, "BEGIN IMMEDIATE")) {
    if (!(upgradeFiles(db) && exec(db, "COMMIT")) && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    // The upgrade passed through the log; give its space back when no reader needs it.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  }
  defineChecksumFunctions(db, false);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
}

}  // namespace store
