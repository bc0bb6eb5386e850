#pragma once
// The embedded engine's part of a handle: one open record file of an SQLite store
// with its own position.
//
// The position is the current record's row and, for every key, its key value and
// duplicate sequence. It survives a Delete of the current record, so Get Next and
// Get Previous go on from where that record stood, and it lets Get Next on another
// key than the last call continue from the current record in that key's order. A
// Get that fails (4 or 9) leaves the position as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "store/sqlite_database.h"
#include "store/status.h"

namespace store {

class SqliteCursor final : public Cursor, private SnapshotReader {
 public:
  // Opens record file `name` of `db`: nullptr and the status (12 when the
  // database lacks it) when it cannot.
  static std::unique_ptr<SqliteCursor> open(SqliteDatabase& db, const std::string& name, int& result);
  ~SqliteCursor() override;
  SqliteCursor(const SqliteCursor&) = delete;  // the database may hold it until its snapshot ends
  SqliteCursor& operator=(const SqliteCursor&) = delete;

  const FileSpec& spec() const override { return table_->spec; }
  int call(Op op, std::string& data, std::string& key, int key_number) override;
  int countRecords(long& count) override;

 private:
  int get(Op op, std::string& data, std::string& key, int key_number);
  int insert(std::string& data, std::string& key, int key_number);
  int update(std::string& data, std::string& key, int key_number);
  int remove();
  // Takes the row that the statement of `op` on key `key_number` stepped onto as
  // the new position, or gives status 2 for a row a whole store cannot give.
  // A row of a snapshot walk (`walking`) carries only its own key's sequence.
  int takeRow(Op op, Statement& s, std::string& data, std::string& key, int key_number, bool walking);
  // The length of a copy as a store of `layout` keeps it.
  size_t copyLength(int layout) const;
  int nextSequence(int64_t& value);
  int stepOn(Op op, std::string& data, std::string& key, int key_number);
  // Starts the walk of key k from the position: among its duplicates, or past its key value.
  void startScan(size_t k, bool forward, bool in_duplicates, bool whole_rows);
  void dropScan();
  // The position's sequence of key k for a Get Next or Get Previous on it: 0, or 2
  // when the walk's snapshot could not give it.
  int needSequence(size_t k);
  // The position's row id for an Update or Delete: 0, or 2 as above.
  int needRow();
  void readPositionRow();
  void beforeSnapshotEnds() override;
  void stopWaitingForSnapshotEnd();

  SqliteCursor(SqliteDatabase& db, Table& table);

  SqliteDatabase* db_;
  Table* table_;
  bool positioned_ = false;       // a position exists (possibly of a deleted record)
  bool current_exists_ = false;   // the positioned record has not been deleted
  int64_t row_ = 0;
  std::string record_;  // the positioned record's bytes: its key values are cut from it
  std::string positionKey(size_t k) const { return table_->spec.keys[k].extract(record_); }
  std::vector<int64_t> sequences_;
  std::vector<int64_t> found_sequences_;  // a read's sequences, kept to spare an allocation a call
  std::vector<std::string> key_values_;   // an insert's key values, kept for the same reason
  std::string stored_;                    // a write's stored copy, kept for the same reason
  // After a step of a snapshot walk on key walked_key_ the position's row id and
  // its sequences on the other duplicate keys are unread: they are read by the
  // walked key from that snapshot when a call needs them, and at the latest just
  // before it ends. Lost when that read failed.
  enum class RowRead { Known, Unread, Lost };
  RowRead position_row_ = RowRead::Known;
  size_t walked_key_ = 0;
  bool waiting_for_snapshot_end_ = false;
  // The walk Get Next / Get Previous are stepping inside a snapshot: its statement,
  // key, direction, whether it is still among the position's duplicates, and the
  // snapshot it was started in.
  struct Scans {
    Statement next, previous, next_duplicates, previous_duplicates;
    // The same returning whole rows, for a walk inside a transaction.
    Statement next_rows, previous_rows, next_duplicate_rows, previous_duplicate_rows;
  };
  std::vector<Scans> scans_;  // per key, prepared when first used
  uint64_t scans_layout_changes_ = 0;  // the database's layoutChanges() they were prepared at
  Statement* scan_ = nullptr;
  size_t scan_key_ = 0;
  bool scan_forward_ = true;
  bool scan_in_duplicates_ = false;
  uint64_t scan_snapshot_ = 0;
  bool scan_rows_ = false;      // it returns whole rows (a walk inside a transaction)
  uint64_t scan_writes_ = 0;    // the file's writes() when it started
};

}  // namespace store
