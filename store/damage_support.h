#pragma once
// Ways to damage a small store on purpose, as a bad disk or a flipped bit would,
// for the tests that show a damaged store gives status 2 and never an endless or
// silently short scan. Every connection to the store must be closed first.

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/layout.h"
#include "store/sqlite_database.h"

namespace store::testing {

// Runs `sql` on the store, which may call the checksum functions (store/layout.h).
inline void runSql(const std::filesystem::path& directory, const std::string& sql) {
  sqlite3* db = nullptr;
  const auto file = directory / kDatabaseFileName;
  int rc = sqlite3_open(file.c_str(), &db);
  if (rc == SQLITE_OK) defineChecksumFunctions(db, true);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  const std::string error = sqlite3_errmsg(db);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("damage: " + error + ": " + sql);
}

// Rewrites the record bytes of row `id` of record file `file` behind the store's
// back, checksum and all, as a faulty writer would: its key columns and indexes
// keep the old key.
inline void rewriteRecordBehindItsKeys(const std::filesystem::path& directory, const std::string& file, int id,
                                       const std::string& record) {
  sqlite3* db = nullptr;
  sqlite3_open((directory / kDatabaseFileName).c_str(), &db);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT keys FROM _files WHERE name = ?1", -1, &q, nullptr);
  sqlite3_bind_text(q, 1, file.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(q) != SQLITE_ROW) throw std::runtime_error("damage: no record file " + file);
  const auto keys = decodeKeys(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
  sqlite3_finalize(q);
  sqlite3_close(db);
  std::string hex;
  char byte[3];
  for (unsigned char c : record) {
    std::snprintf(byte, sizeof byte, "%02X", c);
    hex += byte;
  }
  std::string copy = "stored_copy(X'" + hex + "', 1";
  for (size_t k = 0; k < keys.size(); ++k)
    if (keys[k].duplicates) copy += ", " + seqColumn(k);
  runSql(directory, "UPDATE " + tableName(file) + " SET rec = " + copy + ") WHERE id = " + std::to_string(id));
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

// The byte offsets in the database file of every stored copy of `record` (the
// table's row and each duplicate key's index entry), after a checkpoint has
// brought every page home from the log.
inline std::vector<long> copiesInFile(const std::filesystem::path& directory, const std::string& record) {
  runSql(directory, "PRAGMA wal_checkpoint(TRUNCATE)");
  std::ifstream in(directory / kDatabaseFileName, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<long> offsets;
  for (size_t at = bytes.find(record); at != std::string::npos; at = bytes.find(record, at + 1))
    offsets.push_back(static_cast<long>(at));
  return offsets;
}

// Flips bit `bit` of the byte at `offset` of the database file, as a failing disk would.
inline void flipBit(const std::filesystem::path& directory, long offset, int bit) {
  std::fstream f(directory / kDatabaseFileName, std::ios::in | std::ios::out | std::ios::binary);
  char byte = 0;
  f.seekg(offset);
  f.get(byte);
  f.seekp(offset);
  f.put(static_cast<char>(byte ^ (1 << bit)));
  if (!f.flush()) throw std::runtime_error("damage: cannot flip a bit");
}

}  // namespace store::testing
