#include "store/statement.h"

#include <stdexcept>
#include <utility>

namespace store {

Statement::Statement(sqlite3* db, std::string sql) : db_(db), sql_(std::move(sql)) {}

void Statement::prepare() {
  if (!db_) return;
  if (sqlite3_prepare_v3(db_, sql_.c_str(), static_cast<int>(sql_.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                         nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("cannot prepare statement: ") + sqlite3_errmsg(db_) + ": " + sql_);
  db_ = nullptr;
  sql_ = std::string();
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), db_(std::exchange(other.db_, nullptr)), sql_(std::move(other.sql_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
    db_ = std::exchange(other.db_, nullptr);
    sql_ = std::move(other.sql_);
  }
  return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
  if (db_) prepare();
  // A zero-length blob must still be a blob, not NULL, so that it compares as a key.
  sqlite3_bind_blob(stmt_, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bindInt(int index, int64_t value) {
  if (db_) prepare();
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::bindText(int index, std::string_view text) {
  if (db_) prepare();
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

int Statement::step() {
  if (db_) prepare();
  return sqlite3_step(stmt_);
}

std::string_view Statement::columnBlob(int index) const {
  // The column is looked up once for its bytes and its size: a scan reads two blobs
  // a record, and each column call of SQLite's checks the statement anew.
  sqlite3_value* value = sqlite3_column_value(stmt_, index);
  const void* data = sqlite3_value_blob(value);
  int size = sqlite3_value_bytes(value);
  return data ? std::string_view(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string_view();
}

int64_t Statement::columnInt(int index) const { return sqlite3_column_int64(stmt_, index); }

// The bound values stay until the next use binds each of its parameters again:
// clearing them as well cost every call a second pass over them (a Get Equal
// about 1% more).
void Statement::reset() { sqlite3_reset(stmt_); }

}  // namespace store
