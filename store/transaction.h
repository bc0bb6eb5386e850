#pragma once
// Several changes to the record files of one directory as one act: the transaction
// begins when the object is made, and unless commit() made it durable it is undone
// when the object goes, whatever way the scope is left (an early return, a fatal
// screen unwinding to main, an exception). A crash before the commit leaves every
// record as it was before the begin.
//
// It is the same transaction as the record manager's Begin/End/Abort Transaction
// (operations 19-21) on that database, so only one is open at a time; a second
// begin gives status 37. While one is open the directory's store is held for
// writing: other processes wait for it, so no operator dialogue belongs inside.

#include "store/database.h"

namespace store {

class Transaction {
 public:
  // Begins a transaction on `db`; status() says whether it did.
  explicit Transaction(Database& db);
  // A transaction that could not begin, with the status why (3: no open file).
  static Transaction notBegun(int status);
  ~Transaction();
  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // 0 while the transaction is open or after its commit; else the failed begin's status.
  int status() const { return status_; }
  bool active() const { return db_ != nullptr; }

  // Makes every change since the begin durable together: 0, or the status of a
  // begin or commit that failed. After a failed commit the transaction is still
  // open: commit may be tried again, and the destructor undoes it.
  [[nodiscard]] int commit();
  // Undoes every change since the begin now; nothing when it is not open.
  void rollback();

 private:
  Transaction() = default;
  Database* db_ = nullptr;
  int status_ = 0;
};

}  // namespace store
