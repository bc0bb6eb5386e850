#pragma once
// A prepared SQLite statement kept for the life of its connection: prepared once,
// at its first use, and reset after each use, so a record-manager call costs one
// step and no parsing, and a program pays nothing for the statements of the calls
// it never makes (a file has a dozen for each key; most programs read one key).

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace store {

class Statement {
 public:
  Statement() = default;
  // The statement `sql` on `db`, prepared at its first bind or step; a statement
  // that cannot be prepared throws std::runtime_error there.
  Statement(sqlite3* db, std::string sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bindBlob(int index, std::string_view bytes);
  Statement& bindInt(int index, int64_t value);
  Statement& bindText(int index, std::string_view text);
  // Runs one step: SQLITE_ROW, SQLITE_DONE or an error code.
  int step();
  std::string_view columnBlob(int index) const;
  int64_t columnInt(int index) const;
  void reset();
  // Prepares it now: for a caller that must know at once that it can be.
  void prepare();
  // Whether it holds a statement (prepared or to be prepared at its first use).
  bool prepared() const { return stmt_ != nullptr || db_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;  // with sql_, what to prepare at the first use; null once prepared
  std::string sql_;
};

// Resets its statement when the scope ends, whatever path leaves it.
class StatementUse {
 public:
  explicit StatementUse(Statement& s) : s_(s) {}
  ~StatementUse() { s_.reset(); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  Statement* operator->() { return &s_; }

 private:
  Statement& s_;
};

}  // namespace store
