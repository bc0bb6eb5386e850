/*
 * Checks each record call, then sends transaction calls to the Database and record work to the
 * Cursor that open() got from it. Both pointers are set and cleared together, so testing the
 * cursor covers the database too. Changes pass the fault seam first; reads do not.
 */
#include "store/handle.h"

#include <utility>

#include "store/fault_injection.h"

namespace store {

Handle::~Handle() = default;

int Handle::open(Database& db, const std::string& name) {
  int st = status::kOk;
  auto cursor = db.openCursor(name, st);
  if (!cursor) return st;
  cursor_.reset();  // the old position lets go of its store before the new one is taken
  cursor_ = std::move(cursor);
  db_ = &db;
  return status::kOk;
}

int Handle::close() {
  if (!cursor_) return status::kFileNotOpen;
  cursor_.reset();
  db_ = nullptr;
  return status::kOk;
}

int Handle::call(Op op, std::string& data, std::string& key, int key_number) {
  if (op == Op::Open) return status::kInvalidOperation;  // opened through open()
  if (op == Op::Close) return close();
  if (!cursor_) return status::kFileNotOpen;
  const bool keyed = op != Op::Delete && op != Op::BeginTransaction && op != Op::EndTransaction &&
                     op != Op::AbortTransaction;
  // With two keys, 0 and 1 pass while -1 and 2 are refused, even when the operation itself is
  // unknown.
  if (keyed && (key_number < 0 || key_number >= static_cast<int>(cursor_->spec().keys.size())))
    return status::kInvalidKeyNumber;
  switch (op) {
    case Op::BeginTransaction: return db_->beginTransaction();
    case Op::EndTransaction: return db_->endTransaction();
    case Op::AbortTransaction: return db_->abortTransaction();
    case Op::Insert:
    case Op::Update:
    case Op::Delete:
    case Op::GetEqual:
    case Op::GetNext:
    case Op::GetPrevious:
    case Op::GetGreater:
    case Op::GetGreaterOrEqual:
    case Op::GetFirst:
    case Op::GetLast: break;
    default: return status::kInvalidOperation;
  }
  // Comes after the checks, so a refused call uses up no write number. The commit is counted in
  // Database::endTransaction(), and counting it here would number it twice.
  if (op == Op::Insert || op == Op::Update || op == Op::Delete)
    if (int st = fault::beforeWrite(); st != status::kOk) return st;
  return cursor_->call(op, data, key, key_number);
}

int Handle::countRecords(long& count) {
  // `count` stays untouched here.
  if (!cursor_) return status::kFileNotOpen;
  return cursor_->countRecords(count);
}

}  // namespace store
