#include "store/layout.h"

#include <string_view>
#include <vector>

#include "store/sqlite_database.h"
#include "store/fault_injection.h"
#include "store/record_checksum.h"

namespace store {

namespace {

// What the index of key k holds, in its order: a unique key its value alone; a
// duplicate key its value and sequence, then everything a read returns besides.
std::string indexColumns(const FileSpec& spec, size_t k) {
  if (!spec.keys[k].duplicates) return keyColumn(k);
  std::string cols = keyColumn(k) + ", " + seqColumn(k) + ", rec";
  for (size_t j = 0; j < spec.keys.size(); ++j)
    if (j != k && spec.keys[j].duplicates) cols += ", " + seqColumn(j);
  return cols + ", " + indexChecksumColumn(k);
}

// The checksum columns, after every other column: in a new table's definition, and
// added to a table of an earlier layout.
std::vector<std::string> checksumColumns(const FileSpec& spec) {
  std::vector<std::string> cols{tableChecksumColumn()};
  for (size_t k = 0; k < spec.keys.size(); ++k)
    if (spec.keys[k].duplicates) cols.push_back(indexChecksumColumn(k));
  return cols;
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

void indexCopyChecksumSql(sqlite3_context* c, int, sqlite3_value** v) {
  const auto* rec = static_cast<const char*>(sqlite3_value_blob(v[0]));
  const std::string_view record(rec ? rec : "", sqlite3_value_bytes(v[0]));
  const auto* key = static_cast<const char*>(sqlite3_value_blob(v[1]));
  const std::string_view key_value(key ? key : "", sqlite3_value_bytes(v[1]));
  sqlite3_result_int64(c, indexCopyChecksum(record, key_value, sqlite3_value_int64(v[2])));
}

}  // namespace

bool defineChecksumFunctions(sqlite3* db, bool defined) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
  return sqlite3_create_function(db, "table_copy_checksum", 1, flags, nullptr,
                                 defined ? tableCopyChecksumSql : nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_create_function(db, "index_copy_checksum", 3, flags, nullptr,
                                 defined ? indexCopyChecksumSql : nullptr, nullptr, nullptr) == SQLITE_OK;
}

namespace {

// One record file in this layout: its checksum columns added and filled, and
// each duplicate key's index rebuilt (a version-0 index lacks the record, a
// version-1 one the checksum). The indexes go first, so the filling rewrites the
// table alone.
bool upgradeFile(sqlite3* db, const FileSpec& spec) {
  const std::string table = tableName(spec.name);
  for (size_t k = 0; k < spec.keys.size(); ++k)
    if (spec.keys[k].duplicates && !exec(db, "DROP INDEX IF EXISTS " + indexName(spec.name, k)))
      return false;
  std::string fill = "UPDATE " + table + " SET " + tableChecksumColumn() + " = table_copy_checksum(rec)";
  for (size_t k = 0; k < spec.keys.size(); ++k)
    if (spec.keys[k].duplicates)
      fill += ", " + indexChecksumColumn(k) + " = index_copy_checksum(rec, " + keyColumn(k) + ", " + seqColumn(k) + ")";
  for (const std::string& column : checksumColumns(spec))
    if (!exec(db, "ALTER TABLE " + table + " ADD COLUMN " + column + " INTEGER NOT NULL DEFAULT 0"))
      return false;
  if (!exec(db, fill)) return false;
  for (size_t k = 0; k < spec.keys.size(); ++k)
    if (spec.keys[k].duplicates && !exec(db, createIndexSql(spec, k))) return false;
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
    if (!upgradeFile(db, spec)) return false;
  return exec(db, setLayoutVersionSql()) && fault::beforeWrite() == 0;
}

}  // namespace

std::string keyColumn(size_t k) { return "k" + std::to_string(k); }
std::string seqColumn(size_t k) { return "s" + std::to_string(k); }
std::string tableChecksumColumn() { return "sum"; }
std::string indexChecksumColumn(size_t k) { return "sum" + std::to_string(k); }

std::string createFileSql(const FileSpec& spec) {
  std::string sql = "CREATE TABLE " + tableName(spec.name) + " (id INTEGER PRIMARY KEY, rec BLOB NOT NULL";
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    sql += ", " + keyColumn(k) + " BLOB NOT NULL";
    if (spec.keys[k].duplicates) sql += ", " + seqColumn(k) + " INTEGER NOT NULL";
  }
  for (const std::string& column : checksumColumns(spec)) sql += ", " + column + " INTEGER NOT NULL";
  sql += ");";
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
