#pragma once
// The server engine: the store of one DOS directory is one schema of a PostgreSQL
// database, named from the directory's DOS path, so every workstation that names
// the same directory shares the same record files. Each record file is a table of
// whole records with a column for each key's value (bytea: compared byte by byte)
// and each duplicate key's sequence, from the file's own sequence, so duplicates
// stay in insertion order without a counter row every writer would lock.
//
// One writer at a time per directory's store, as on the embedded engine: Begin
// Transaction and every single-call write take the store's advisory transaction
// lock, waiting up to kBusyTimeoutMs (then status 85). So inside a program's own
// transaction only its own writes change the files, and a walk there may fetch
// ahead. A call inside a transaction runs in a savepoint, since one failed
// statement (a repeated unique key) would otherwise abort the whole transaction;
// an Update there that cannot fail with a status the program acts on is deferred
// instead (deferWrite), so its round trip is shared with the next call that waits.
//
// Snapshot reads are one REPEATABLE READ READ ONLY transaction, taken at the first
// Get and given up at the same points as on the embedded engine.
//
// A connection lost mid-call gives status 20 and the server rolls back what was
// open; nothing reconnects: every later call of this store gives 20 as well.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/database.h"
#include "store/postgres_connection.h"

namespace store {

// The server's shape of one record file, shared by every handle that has it open:
// its names and the columns every read returns.
struct PgTable {
  FileSpec spec;
  std::string table, sequence;  // quoted, schema-qualified
  std::string read_columns;     // id, rec, the duplicate keys' sequences
  std::string sequence_columns;  // the duplicate keys' sequences ("" when none)
  std::string sequences_sql;     // reads the sequence columns of row id $1
  // For each key, whether another key of the file has duplicates: a position read
  // on that key alone does not hold every sequence then.
  std::vector<bool> other_duplicate_keys;
  uint64_t writes = 0;          // changes at every write of the file through this store
  // The records that deferred Updates of the open transaction gave rows of the file
  // (by row id), as of epoch `patched_epoch`. Such an Update leaves every fetched
  // batch as good as it was but for the row's record, which is taken from here: a
  // batch fetched before the Update reached the server shows the row as it was.
  std::unordered_map<int64_t, std::string> patched;
  uint64_t patched_epoch = 0;
};

class PostgresCursor;

class PostgresDatabase final : public Database {
 public:
  static std::unique_ptr<PostgresDatabase> open(const Location& where, bool create, int& result);
  ~PostgresDatabase() override;

  int createFile(const FileSpec& spec) override;
  int addKeys(const FileSpec& wanted) override;
  std::optional<FileSpec> describe(const std::string& name) override;
  std::vector<std::string> fileNames() override;
  std::unique_ptr<Cursor> openCursor(const std::string& name, int& result) override;

  int beginTransaction() override;
  int abortTransaction() override;
  bool inTransaction() const override { return in_transaction_; }

  void setSnapshotReads(bool on) override;
  bool snapshotReads() const override { return snapshot_reads_; }
  void releaseSnapshot() override;

  // Called by every Get before it reads: takes the snapshot when one is wanted.
  int enterRead();
  // Whether nothing but this store's own writes can change the files under a
  // fetched batch: inside a snapshot, or inside its own transaction (which holds
  // the write lock).
  bool rowsHeldStill() const { return snapshot_held_ || in_transaction_; }
  bool snapshotHeld() const { return snapshot_held_; }
  // A cursor whose position holds only its walked key's sequence has the others
  // read in the snapshot the position came from, in the round trip that ends it.
  void readBeforeSnapshotEnds(PostgresCursor* cursor) { snapshot_readers_.push_back(cursor); }
  void forget(PostgresCursor* cursor);
  // Changes whenever what a fetched batch of any file showed may have changed:
  // every begin and end of a snapshot or transaction, and the writes other than
  // writeCall's (whose file's PgTable::writes changes instead).
  uint64_t epoch() const { return epoch_; }

  // A write of one call: its own transaction under the write lock outside a user
  // transaction, a savepoint inside one, so a failed call changes nothing.
  int beginWrite();
  int commitWrite();
  void rollbackWrite();
  // One write statement as a whole call, sent with its begin and end in one round
  // trip: outside a transaction its own transaction under the write lock (BEGIN,
  // the lock, the statement, COMMIT), inside one a savepoint. A failed call changes
  // nothing. 0 and the statement's result, or the status of the failure.
  int writeCall(const std::string& sql, const pg::Params& params, pg::Result& result);
  // An Update inside the store's own transaction that cannot fail with a status a
  // program acts on (it changes no key, and the row it writes is the one the
  // position read in this transaction): sent with the next statement that waits,
  // or at the commit, instead of a round trip of its own. A deferred write that
  // fails, or changes no row, fails the transaction: every later call of it gives
  // that status and its commit is refused, so nothing of it is ever committed.
  int deferWrite(const std::string& sql, const pg::Params& params);
  bool canDefer() const { return in_transaction_ && failed_status_ == status::kOk && !lost_; }
  // Runs a statement of a read or write; on failure gives the status, else 0.
  int run(const std::string& sql, const pg::Params& params, pg::Result& result);
  bool lost() { return lost_ || (lost_ = connection_->lost()); }
  // The store's own session, for a lock that must end with its transactions
  // (ServerLockService): used only between them.
  pg::Connection& session() { return *connection_; }
  // A read sent now for `owner` to take later (pg::Connection::sendAhead); a
  // result taken that is not ok is as if none had been sent.
  bool sendAhead(const std::string& sql, const pg::Params& params, const void* owner) {
    return !lost() && connection_->sendAhead(sql, params, owner);
  }
  pg::Result takeAhead(const void* owner) { return connection_->takeAhead(owner); }
  void forgetAhead(const void* owner) { connection_->forgetAhead(owner); }
  void takeInArriving() { connection_->takeInArriving(); }
  // Whether the last failed statement was given up over a conflict with another
  // workstation (a deadlock, a serialization failure) and may simply be tried again.
  bool lastFailureWorthRetrying() const { return retryable_; }

  PgTable* table(const std::string& name, int& result);
  const std::string& schema() const { return schema_; }

 private:
  PostgresDatabase(std::unique_ptr<pg::Connection> connection, std::string schema);
  int commitTransaction() override;
  int execStatus(const std::string& sql);
  int failureStatus(const pg::Result& r);  // notes a failed result's status and whether to retry
  // The status of the transaction a deferred write failed (0 while none has): once
  // a round trip showed the failure, every later call gives it.
  int deferredStatus();
  int beginLocked();  // begins a transaction holding the store's write lock
  // Ends the snapshot. A key wait (releaseSnapshot) waits for its end, so another
  // workstation finds it given up; elsewhere the ROLLBACK goes out with the
  // statement that follows it.
  void endSnapshot(bool wait);
  int setUp(bool create);

  std::unique_ptr<pg::Connection> connection_;
  std::string schema_;       // quoted
  std::string schema_name_;  // as the server names it
  int64_t lock_key_;
  std::string lock_sql_;  // takes the store's write lock until the transaction ends
  bool lost_ = false, retryable_ = false;
  bool in_transaction_ = false, in_write_ = false, commit_failed_ = false;
  int failed_status_ = status::kOk;  // why a deferred write failed the open transaction
  bool snapshot_reads_ = false, snapshot_held_ = false;
  uint64_t epoch_ = 0;
  std::map<std::string, std::unique_ptr<PgTable>> tables_;
  std::vector<PostgresCursor*> snapshot_readers_;
};

// The schema that keeps the record files of DOS directory `dos_directory`: its
// path as written, or, when longer than the server's names allow, its start and a
// hash of the whole, so two directories never share one.
std::string schemaName(const std::string& dos_directory);

}  // namespace store
