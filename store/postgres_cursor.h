#pragma once
// The server engine's part of a handle: one open record file of a server store with
// its own position, the same position as on the embedded engine (the row, and for
// every key its value and duplicate sequence).
//
// A Get Next or Get Previous where the rows cannot change under it (inside a
// snapshot, or inside the program's own transaction, which holds the write lock)
// fetches the records ahead in one batch on the key's order from the position, and
// the following steps take them from the batch: a walk costs a round trip a batch,
// not a record. The batch is dropped at any write of the store and whenever the
// snapshot or transaction ends. Elsewhere each step reads the latest state.

#include <cstdint>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "store/database.h"
#include "store/postgres_database.h"

namespace store {

class PostgresCursor final : public Cursor {
 public:
  PostgresCursor(PostgresDatabase& db, PgTable& table);
  ~PostgresCursor() override;

  const FileSpec& spec() const override { return table_->spec; }
  int call(Op op, std::string& data, std::string& key, int key_number) override;
  int countRecords(long& count) override;

  // Before the snapshot ends: whether the position's other sequences are still to
  // be read, the row and statement that read them, and the read's result.
  void snapshotEnding() { reads_before_snapshot_end_ = false; }
  bool positionSequencesUnread() const { return sequences_unread_; }
  int64_t positionRow() const { return row_; }
  const std::string& sequencesSql() const { return table_->sequences_sql; }
  void takePositionSequences(const pg::Result& r);

 private:
  // The position's sequence of key k for a Get Next or Get Previous on it: 0, or
  // the status of the read that could not give it.
  int needSequence(size_t k);
  int get(Op op, std::string& data, std::string& key, int key_number);
  int step(Op op, std::string& data, std::string& key, int key_number);
  // A Get Equal, Get Greater or Get Greater or Equal of key value `want` where the
  // rows cannot change: answered from the batch when the batch covers `want`, else
  // from a batch fetched from `want` on, which later Gets and Get Nexts read on.
  int seek(Op op, const std::string& want, std::string& data, std::string& key, int key_number);
  // The first row of the batch at or past `want` (past it, `strictly`), the batch's
  // row count when none is but the batch ended the file, or -1 when the batch
  // cannot tell.
  int batchRowFor(size_t k, const std::string& want, bool strictly) const;
  // The columns of key k's value and sequence in a read on key k, `slim` when it
  // holds only that key's sequence.
  int keyColumnOf(size_t k, bool slim) const;
  int sequenceColumnOf(size_t k, bool slim) const;
  // Inside a snapshot the rows fetched for earlier lookups still hold: the batch a
  // lookup replaces is kept (up to a bound), and a later lookup it covers takes it
  // back as the batch instead of asking the server.
  void keepBatch();
  int keptRowFor(size_t k, const std::string& want, bool strictly);
  // Makes `rows` the batch: read on key k in one direction from key value `from`
  // (past it unless `from_inclusive`), of up to `asked` rows, `held` while they
  // cannot change under it, as the store's epoch and the file's writes stand now.
  void adoptBatch(pg::Result rows, size_t k, bool forward, int asked, std::string from, bool from_inclusive,
                  bool held, bool slim);
  // Counts a lookup on key k that went to the server out of order, and past a few
  // reads the key's next rows in order into the kept rows; true when it read any.
  bool readKeyAhead(size_t k);
  void forgetStaleKept();  // drops what a write or the snapshot's end made old
  // Whether the batch still shows the rows as they are.
  bool batchCurrent() const;  // the column of the walked key's value in a batch
  int insert(std::string& data, std::string& key, int key_number);
  int update(std::string& data, std::string& key, int key_number);
  // Whether an Update of the position to `record` may be deferred: inside the
  // store's own transaction, no key changes, and the stored row is the position's
  // record, since the position was read in this transaction and no other write of
  // the file came since (but deferred Updates, whose records it shows).
  bool deferrable(const std::string& record) const;
  int updateDeferred(const std::string& record, std::string& key, int key_number);
  // The record a deferred Update gave row `row` in this transaction; nullptr when none.
  const std::string* patchedRecord(int64_t row) const;
  void patch(int64_t row, const std::string& record);
  void positionIsStored();  // the position's record is the stored row, as of now
  int remove();
  // The UPDATE of the position's row to `record`, its keys compared with those of
  // `old_record`, and with `only_if_unchanged` only while the stored row is
  // `old_record` under its checksum; its parameters go into `p`.
  std::string updateSql(std::string_view old_record, const std::string& record, bool only_if_unchanged,
                        pg::Params& p) const;
  // The duplicate keys' sequences an UPDATE returned.
  void takeSequences(const pg::Result& r, std::vector<int64_t>& seqs) const;
  // An Update that reads the stored row first, checks it and writes over it.
  int updateStored(const std::string& record, std::vector<int64_t>& seqs);
  // A single-call write, tried again when the server gave it up over a conflict
  // before it changed anything.
  template <typename Write>
  int write(Write attempt);
  // Takes row `row` of `r`, read on key `key_number`, as the new position; 2 for
  // a row a whole store cannot give.
  int takeRow(Op op, const pg::Result& r, int row, bool slim, std::string& data, std::string& key, int key_number);
  std::string selectSql(size_t k, const std::string& where, bool forward, bool slim) const;
  std::string positionKey(size_t k) const { return table_->spec.keys[k].extract(record_); }
  // The Get Next or Get Previous of up to `asked` rows past key value `from` (and
  // sequence `seq` on a duplicate key), with its parameters.
  std::string stepSql(size_t k, bool forward, const std::string& from, int64_t seq, int asked, bool slim,
                      pg::Params& p) const;
  // Sends the batch that follows the batch just fetched, so the server computes it
  // while the walk reads this one.
  void sendNextBatch();

  PostgresDatabase* db_;
  PgTable* table_;
  bool positioned_ = false;      // a position exists (possibly of a deleted record)
  bool current_exists_ = false;  // the positioned record has not been deleted
  int64_t row_ = 0;
  std::string record_;
  std::vector<int64_t> sequences_;
  // The store's epoch and the file's writes when the position's record was last
  // known to be the stored row.
  uint64_t position_epoch_ = 0, position_writes_ = 0;
  std::vector<int64_t> found_sequences_;
  // A snapshot's batch carries only the walked key's sequence, since a walk mostly
  // reads on and stops: the position's other sequences are then read by its row
  // from that snapshot when a call needs them, and at the latest as it ends.
  // Lost when that read failed.
  size_t walked_key_ = 0;
  bool sequences_unread_ = false, sequences_lost_ = false, reads_before_snapshot_end_ = false;
  // The records fetched ahead of the position: the rest of `batch_` from
  // `batch_next_`, on key `batch_key_` in one direction, valid while the store's
  // epoch is `batch_epoch_`. A batch shorter than asked ends the file. A forward
  // batch holds every row of its key from `batch_from_` on (past it, unless
  // `batch_from_inclusive_`); `batch_next_` follows the position while
  // `batch_at_position_`.
  pg::Result batch_;
  bool batch_slim_ = false;  // holds only the walked key's sequence
  std::string batch_from_;
  bool batch_from_inclusive_ = false, batch_at_position_ = false;
  int seek_batch_size_ = 1;
  // The batch sent ahead: it follows the batch fetched when it was sent, holds up
  // to `ahead_asked_` rows, and holds good while the epoch and the file's writes
  // are as they were then.
  bool ahead_sent_ = false, ahead_slim_ = false;
  uint64_t batch_serial_ = 0, ahead_serial_ = 0;  // which batch the one sent ahead follows
  int ahead_asked_ = 0;
  uint64_t ahead_epoch_ = 0, ahead_writes_ = 0;
  struct Kept {
    pg::Result rows;
    int asked = 0;
    bool from_inclusive = false;
    bool slim = false;
  };
  std::map<std::pair<size_t, std::string>, Kept> kept_;  // by key number and first key value
  size_t kept_rows_ = 0;
  // The reading of each key's rows in order for scattered lookups: how many went
  // to the server, the rows read, and where the next chunk starts.
  struct KeyReading {
    int scattered = 0;
    size_t rows = 0;
    bool started = false, done = false;
    std::string from;
    int64_t sequence = 0;
  };
  std::vector<KeyReading> readings_;
  uint64_t kept_epoch_ = 0, kept_writes_ = 0;
  int batch_next_ = 0, batch_asked_ = 0;
  size_t batch_key_ = 0;
  bool batch_forward_ = true, batch_held_ = false;
  uint64_t batch_epoch_ = 0, batch_writes_ = 0;  // the store's epoch and the file's writes at the fetch
  int next_batch_size_ = 0;
};

}  // namespace store
