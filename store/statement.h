#pragma once
// A prepared SQLite statement kept for the life of its connection: prepared once,
// reset after each use, so a record-manager call costs one step and no parsing.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace store {

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, const std::string& sql);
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
  bool prepared() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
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
