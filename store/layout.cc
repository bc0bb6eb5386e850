#include "store/layout.h"

#include <string_view>
#include <vector>

#include "store/sqlite_database.h"
#include "store/fault_injection.h"

namespace store {

namespace {

// What the index of key k holds, in its order: a unique key its value alone; a
// duplicate key its value and sequence, then everything a read returns besides.
std::string indexColumns(const FileSpec& spec, size_t k) {
  if (!spec.keys[k].duplicates) return keyColumn(k);
  std::string cols = keyColumn(k) + ", " + seqColumn(k) + ", rec";
  for (size_t j = 0; j < spec.keys.size(); ++j)
    if (j != k && spec.keys[j].duplicates) cols += ", " + seqColumn(j);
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

// Inside the write lock: rebuilds each duplicate key's index in this layout.
bool rebuildIndexes(sqlite3* db) {
  int version = 0;
  if (!readVersion(db, version)) return false;
  if (version >= kLayoutVersion) return true;  // another process was quicker
  std::vector<FileSpec> files;
  if (!readFiles(db, files)) return false;
  for (const FileSpec& spec : files)
    for (size_t k = 0; k < spec.keys.size(); ++k)
      if (spec.keys[k].duplicates &&
          !exec(db, "DROP INDEX IF EXISTS " + indexName(spec.name, k) + ";" + createIndexSql(spec, k)))
        return false;
  return exec(db, setLayoutVersionSql()) && fault::beforeWrite() == 0;
}

}  // namespace

std::string keyColumn(size_t k) { return "k" + std::to_string(k); }
std::string seqColumn(size_t k) { return "s" + std::to_string(k); }

std::string createFileSql(const FileSpec& spec) {
  std::string sql = "CREATE TABLE " + tableName(spec.name) + " (id INTEGER PRIMARY KEY, rec BLOB NOT NULL";
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    sql += ", " + keyColumn(k) + " BLOB NOT NULL";
    if (spec.keys[k].duplicates) sql += ", " + seqColumn(k) + " INTEGER NOT NULL";
  }
  sql += ");";
  for (size_t k = 0; k < spec.keys.size(); ++k) sql += createIndexSql(spec, k);
  return sql;
}

std::string addKeyColumnsSql(const FileSpec& had, const FileSpec& wanted) {
  std::string sql;
  for (size_t k = had.keys.size(); k < wanted.keys.size(); ++k) {
    sql += "ALTER TABLE " + tableName(wanted.name) + " ADD COLUMN " + keyColumn(k) + " BLOB NOT NULL DEFAULT x'';";
    if (wanted.keys[k].duplicates)
      sql += "ALTER TABLE " + tableName(wanted.name) + " ADD COLUMN " + seqColumn(k) + " INTEGER NOT NULL DEFAULT 0;";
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
  if (exec(db, "BEGIN IMMEDIATE")) {
    if (!(rebuildIndexes(db) && exec(db, "COMMIT")) && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    // The rebuild passed through the log; give its space back when no reader needs it.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
}

}  // namespace store
