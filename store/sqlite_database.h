#pragma once
// The embedded engine: the store of one directory is one SQLite database file in
// it, holding every record file of that directory as a table of whole records with
// its keys indexed. Each record file also has a row in the catalogue table `_files`
// with its record length, its keys and the sequence counter that keeps duplicates
// in insertion order.
//
// A call made outside a transaction is durable when it returns (WAL, synchronous
// FULL); other processes may use the same database at the same time and wait for
// each other instead of failing at once.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"
#include "store/key_spec.h"
#include "store/statement.h"

namespace store {

// The prepared statements of one record file on one connection, shared by every
// handle that has the file open.
struct Table {
  FileSpec spec;
  // The store's layout the statements are prepared for, and whether it gives every
  // copy of a record its checksum, which the reads then verify and the writes set
  // (store/layout.h).
  int layout = 0;
  bool checksums = false;
  // Whether every copy is stored whole with its sequences and checksum in `rec`
  // (store/record_checksum.h), and each duplicate key's place among those sequences.
  bool stored_copies = false;
  std::vector<size_t> slots;
  size_t sequence_count = 0;
  // Makes `to` the copy of `record` stored under `sequences` (one a key, 0 for a
  // unique key), as this file's layout stores it.
  void storedCopy(std::string& to, std::string_view record, const std::vector<int64_t>& sequences) const;
  // (Re)prepares every statement for the store's layout version.
  void prepare(sqlite3* db, int layout_version);
  struct KeyStatements {
    Statement first, last, equal, greater_or_equal, greater, next, previous;
    // The row of a position on the key, as every read returns it: ?1 the key value
    // and, on a duplicate key, ?2 its sequence.
    Statement position;
  };
  std::vector<KeyStatements> keys;
  Statement insert, remove, row_by_id;
  // Statements that walk key `k` on from a position forward or backward: a handle
  // steps them for Get Next or Get Previous while a read snapshot is held, instead
  // of seeking again. They return the record, the key's own duplicate sequence and
  // the key value: no row id and no other key's sequence (see `position`). `scan`
  // walks the records whose key lies past ?1, to the end; on a duplicate key
  // `scanDuplicates` first walks the rest of key value ?1 past sequence ?2. Each
  // bounds its walk in the index's own order, so no step tests a record against
  // the position as one condition over both would.
  // With `whole_rows` they return every column a read returns instead (see
  // `position`), for a walk inside a transaction, whose position must stay known
  // past its own writes.
  Statement scan(sqlite3* db, size_t k, bool forward, bool whole_rows = false) const;
  Statement scanDuplicates(sqlite3* db, size_t k, bool forward, bool whole_rows = false) const;
  // Counts this connection's writes to the file: a walk stepped before the last
  // one is stale.
  uint64_t writes = 0;
  // Rewrites of the record that also set the keys in `changed_keys` (bit k for key
  // k): an update whose keys stay as they were touches no index.
  Statement& update(sqlite3* db, unsigned changed_keys);
  // The rewrite of a record whose keys stay as they were, made only when the row
  // is still the one expected: ?1 id, ?2 the record and its checksums as in
  // `update`, then the expected record (before layout 4 with its checksum) and
  // each duplicate key's sequence. It changes no row when the row is another.
  Statement& rewrite(sqlite3* db);

 private:
  // "rec = ?2" and, in a layout whose checksums are columns of their own, the
  // row's and each duplicate key's index entry's from ?3 on; `param` the next one.
  std::string recordSets(int& param) const;
  std::map<unsigned, Statement> updates_;
  Statement rewrite_;
};

// Something that reads what it left unread from a snapshot before the snapshot
// ends: a handle's position after a walk (see Handle).
class SnapshotReader {
 public:
  virtual void beforeSnapshotEnds() = 0;

 protected:
  ~SnapshotReader() = default;
};

// The name of the database file inside a directory.
inline constexpr const char* kDatabaseFileName = "RECORDS.DB";

class SqliteDatabase final : public Database {
 public:
  // Opens the store of `directory`. With `create` the database file is made when
  // missing; without it a directory without a store gives status 12.
  static std::unique_ptr<SqliteDatabase> open(const std::filesystem::path& directory, bool create, int& result);
  ~SqliteDatabase() override;

  const std::filesystem::path& directory() const { return directory_; }

  int createFile(const FileSpec& spec) override;
  int addKeys(const FileSpec& wanted) override;
  std::optional<FileSpec> describe(const std::string& name) override;
  std::vector<std::string> fileNames() override;
  std::unique_ptr<Cursor> openCursor(const std::string& name, int& result) override;

  // The statements of an existing record file (nullptr when the file is missing).
  Table* table(const std::string& name, int& result);

  int beginTransaction() override;
  int abortTransaction() override;
  bool inTransaction() const override { return in_transaction_; }

  // A write of one call: its own transaction outside a user transaction, a
  // savepoint inside one, so a failed call changes nothing either way. A call that
  // writes with one statement (`one_statement`) needs no savepoint inside a
  // transaction: SQLite undoes a failed statement by itself.
  int beginWrite(bool one_statement = false);
  int commitWrite();
  void rollbackWrite();
  // The next duplicate sequence of record file `name`, inside a write (the write
  // lock held). The catalogue's counter is read once a transaction and counted on
  // here; it is written back once, just before the commit, in the same
  // transaction: a load of many records does not rewrite the catalogue row a
  // record, and a crash loses the counter with the records it numbered.
  int takeSequence(const std::string& name, int64_t& value);

  void setSnapshotReads(bool on) override;
  bool snapshotReads() const override { return snapshot_reads_; }
  void setPageCacheSize(int mib) override;
  void releaseSnapshot() override;
  // `reader` reads from the held snapshot once more when it is about to end,
  // whoever ends it; forget() takes that back (a handle closed meanwhile).
  void readBeforeSnapshotEnds(SnapshotReader& reader);
  void forget(SnapshotReader& reader);
  // Called by every Get before it reads: takes the snapshot when one is wanted.
  int enterRead();
  bool holdsSnapshot() const { return snapshot_held_; }
  // Counts the snapshots taken, and the transactions begun and ended and the
  // writes undone: a statement stepped before is stale.
  uint64_t snapshotNumber() const { return snapshot_number_; }

  sqlite3* handle() { return db_; }
  // Counts the times another process's change of the store's layout made this
  // connection prepare its statements afresh: a cursor's own are stale then.
  uint64_t layoutChanges() const { return layout_changes_; }
  // The layout version the store has now, as this connection's transaction sees
  // it (0 when it cannot be read): a read that finds a copy failing its checksum
  // asks it, since another process may have changed the layout under its
  // statements, which SQLite prepares again by themselves.
  int storedLayout();

 private:
  SqliteDatabase(sqlite3* db, std::filesystem::path directory);
  int commitTransaction() override;
  void endWalks();
  int exec(const char* sql);
  // Writes the counters taken since they were read into the catalogue.
  int writeSequences();
  bool readLayout();
  int followLayout();

  sqlite3* db_;
  std::filesystem::path directory_;
  bool in_transaction_ = false;
  bool snapshot_reads_ = false, snapshot_held_ = false;
  uint64_t snapshot_number_ = 0;
  int layout_ = 0;  // the layout version the statements were prepared for
  uint64_t layout_changes_ = 0;
  std::vector<SnapshotReader*> snapshot_readers_;
  std::map<std::string, std::unique_ptr<Table>> tables_;
  // The catalogue's sequence counters as the current write transaction has them:
  // the next value of each record file, and whether it is ahead of the catalogue.
  // Forgotten when the transaction ends, since other processes write after it.
  struct Sequence {
    int64_t next = 0;
    bool taken = false;
  };
  std::map<std::string, Sequence, std::less<>> sequences_;
  // The counters the current call counted on, so a call that fails inside a
  // transaction gives its values back and the next record gets them, as it would
  // had the call not been made.
  std::vector<Sequence*> call_sequences_;
  bool call_savepoint_ = false;  // the current call inside a transaction opened its savepoint
  Statement read_sequence_, write_sequence_;
  Statement begin_, commit_, rollback_, savepoint_, release_, rollback_to_, begin_read_, layout_version_;
};

// Maps an SQLite result code to the record manager's status.
int statusFromSqlite(int code);

// The SQL name of a record file's table; record file names are upper-case DOS
// names, so quoting them keeps any character from reaching the SQL text.
std::string tableName(const std::string& file_name);
// The SQL name of the index of key `k` of a record file.
std::string indexName(const std::string& file_name, size_t k);

}  // namespace store
