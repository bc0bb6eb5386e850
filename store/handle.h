#pragma once
// One open record file with its own position: what the record manager calls the
// file control block and position block. Several handles may have the same file
// open; each keeps its own current record.
//
// The position is the current record's row and, for every key, its key value and
// duplicate sequence. It survives a Delete of the current record, so Get Next and
// Get Previous go on from where that record stood, and it lets Get Next on another
// key than the last call continue from the current record in that key's order. A
// Get that fails (4 or 9) leaves the position as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "store/database.h"
#include "store/status.h"

namespace store {

class Handle : private SnapshotReader {
 public:
  Handle() = default;
  ~Handle();
  Handle(const Handle&) = delete;  // the database may hold it until its snapshot ends
  Handle& operator=(const Handle&) = delete;

  // Opens record file `name` of `db`; 12 when the database lacks it.
  int open(Database& db, const std::string& name);
  int close();
  bool isOpen() const { return table_ != nullptr; }
  const FileSpec* spec() const { return table_ ? &table_->spec : nullptr; }
  Database* database() const { return db_; }

  // The record-manager call: `data` is the data buffer (its size is the data
  // length), `key` the key buffer. Reads fill `data` whole and put the found
  // record's value of key `key_number` into `key`; a read that finds nothing or
  // fails leaves `data` as it was, and writes only read it.
  int call(Op op, std::string& data, std::string& key, int key_number);

  // The number of records in the file, counted in the table itself and not through
  // any key, so that a whole scan on a key can be checked against it: 0, or 2 when
  // the store cannot be read. Costs a pass over the file.
  int countRecords(long& count);

 private:
  int get(Op op, std::string& data, std::string& key, int key_number);
  int insert(std::string& data, std::string& key, int key_number);
  int update(std::string& data, std::string& key, int key_number);
  int remove();
  // Takes the row that the statement of `op` on key `key_number` stepped onto as
  // the new position, or gives status 2 for a row a whole store cannot give.
  // A row of a snapshot walk (`walking`) carries only its own key's sequence.
  int takeRow(Op op, Statement& s, std::string& data, std::string& key, int key_number, bool walking);
  int nextSequence(int64_t& value);
  int stepOn(Op op, std::string& data, std::string& key, int key_number);
  // Starts the walk of key k from the position: among its duplicates, or past its key value.
  void startScan(size_t k, bool forward, bool in_duplicates);
  void dropScan();
  // The position's sequence of key k for a Get Next or Get Previous on it: 0, or 2
  // when the walk's snapshot could not give it.
  int needSequence(size_t k);
  // The position's row id for an Update or Delete: 0, or 2 as above.
  int needRow();
  void readPositionRow();
  void beforeSnapshotEnds() override;
  void stopWaitingForSnapshotEnd();

  Database* db_ = nullptr;
  Table* table_ = nullptr;
  bool positioned_ = false;       // a position exists (possibly of a deleted record)
  bool current_exists_ = false;   // the positioned record has not been deleted
  int64_t row_ = 0;
  std::string record_;  // the positioned record's bytes: its key values are cut from it
  std::string positionKey(size_t k) const { return table_->spec.keys[k].extract(record_); }
  std::vector<int64_t> sequences_;
  std::vector<int64_t> found_sequences_;  // a read's sequences, kept to spare an allocation a call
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
  };
  std::vector<Scans> scans_;  // per key, prepared when first used
  uint64_t scans_layout_changes_ = 0;  // the database's layoutChanges() they were prepared at
  Statement* scan_ = nullptr;
  size_t scan_key_ = 0;
  bool scan_forward_ = true;
  bool scan_in_duplicates_ = false;
  uint64_t scan_snapshot_ = 0;
};

}  // namespace store
