/*
 * Ties a database transaction to an object's lifetime through one pointer, db_, which is set by a
 * successful begin and cleared by a successful commit, a rollback or a move.
 */
#include "store/transaction.h"

#include <utility>

#include "store/status.h"

namespace store {

Transaction::Transaction(Database& db) : status_(db.beginTransaction()) {
  // After a refused begin the pointer stays null, so the destructor leaves an outer transaction
  // alone.
  if (status_ == status::kOk) db_ = &db;
}

Transaction Transaction::notBegun(int status) {
  Transaction t;
  t.status_ = status;
  return t;
}

Transaction::~Transaction() { rollback(); }

Transaction::Transaction(Transaction&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), status_(other.status_) {}

int Transaction::commit() {
  if (!db_) return status_;
  const int st = db_->endTransaction();
  if (st == status::kOk) db_ = nullptr;
  return st;
}

void Transaction::rollback() {
  // A caller who aborted through operation 21 already has what this would do.
  if (db_ && db_->inTransaction()) db_->abortTransaction();
  db_ = nullptr;
}

}  // namespace store
