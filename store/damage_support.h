#pragma once
// Ways to damage a small store on purpose, as a bad disk or a flipped bit would,
// for the tests that show a damaged store gives status 2 and never an endless or
// silently short scan. Every connection to the store must be closed first.

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "store/sqlite_database.h"

namespace store::testing {

inline void runSql(const std::filesystem::path& directory, const std::string& sql) {
  sqlite3* db = nullptr;
  const auto file = directory / kDatabaseFileName;
  int rc = sqlite3_open(file.c_str(), &db);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  const std::string error = sqlite3_errmsg(db);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("damage: " + error + ": " + sql);
}

// Rewrites the record bytes of row `id` of record file `file` behind the store's
// back: its key columns and indexes keep the old key, as after a bit flipped in
// the record.
inline void rewriteRecordBehindItsKeys(const std::filesystem::path& directory, const std::string& file, int id,
                                       const std::string& record) {
  runSql(directory, "UPDATE " + tableName(file) + " SET rec = CAST(X'" + [&] {
    std::string hex;
    char byte[3];
    for (unsigned char c : record) {
      std::snprintf(byte, sizeof byte, "%02X", c);
      hex += byte;
    }
    return hex;
  }() + "' AS BLOB) WHERE id = " + std::to_string(id));
}

// Runs `change` (SQL) with index `index` unmaintained, so the index goes on holding
// entries for the rows as they were: rows missing from the index, entries its
// table lacks.
inline void changeBehindIndex(const std::filesystem::path& directory, const std::string& index,
                              const std::string& change) {
  const std::string q = "'" + index + "'";
  runSql(directory,
         "PRAGMA writable_schema = ON;"
         "CREATE TABLE saved_schema AS SELECT * FROM sqlite_schema WHERE name = " + q + ";"
         "DELETE FROM sqlite_schema WHERE name = " + q + ";");
  runSql(directory, change);
  runSql(directory,
         "PRAGMA writable_schema = ON;"
         "INSERT INTO sqlite_schema SELECT * FROM saved_schema;"
         "DROP TABLE saved_schema;");
}

// Overwrites the first bytes of the root page of index `index` (with few records,
// its only page) with bytes no b-tree page has.
inline void corruptIndexPage(const std::filesystem::path& directory, const std::string& index) {
  sqlite3* db = nullptr;
  const auto file = directory / kDatabaseFileName;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, ("SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema WHERE name = '" +
                          index + "'").c_str(), -1, &q, nullptr);
  if (sqlite3_step(q) != SQLITE_ROW) throw std::runtime_error("damage: no index " + index);
  const long page = sqlite3_column_int64(q, 0), page_size = sqlite3_column_int64(q, 1);
  sqlite3_finalize(q);
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  std::FILE* f = std::fopen(file.c_str(), "r+b");
  std::fseek(f, (page - 1) * page_size, SEEK_SET);
  const char garbage[16] = {'\x7f', '\x7f', '\x7f', '\x7f', '\x7f', '\x7f', '\x7f', '\x7f'};
  std::fwrite(garbage, 1, sizeof garbage, f);
  std::fclose(f);
}

}  // namespace store::testing
