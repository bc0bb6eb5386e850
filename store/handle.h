#pragma once
// One open record file with its own position: what the record manager calls the
// file control block and position block. Several handles may have the same file
// open; each keeps its own current record.
//
// The position is the current record and, for every key, its key value and
// duplicate sequence. It survives a Delete of the current record, so Get Next and
// Get Previous go on from where that record stood, and it lets Get Next on another
// key than the last call continue from the current record in that key's order. A
// Get that fails (4 or 9) leaves the position as it was.

#include <memory>
#include <string>

#include "store/database.h"
#include "store/status.h"

namespace store {

class Handle {
 public:
  Handle() = default;
  ~Handle();
  Handle(const Handle&) = delete;  // the store may hold its position until its snapshot ends
  Handle& operator=(const Handle&) = delete;

  // Opens record file `name` of `db`; 12 when the store lacks it. A handle that
  // fails to open keeps what it had open.
  int open(Database& db, const std::string& name);
  int close();
  bool isOpen() const { return cursor_ != nullptr; }
  const FileSpec* spec() const { return cursor_ ? &cursor_->spec() : nullptr; }
  Database* database() const { return db_; }

  // The record-manager call: `data` is the data buffer (its size is the data
  // length), `key` the key buffer. Reads fill `data` whole and put the found
  // record's value of key `key_number` into `key`; a read that finds nothing or
  // fails leaves `data` as it was, and writes only read it.
  int call(Op op, std::string& data, std::string& key, int key_number);

  // The number of records in the file, counted in the file itself and not through
  // any key, so that a whole scan on a key can be checked against it: 0, or 2 when
  // the store cannot be read. Costs a pass over the file.
  int countRecords(long& count);

 private:
  Database* db_ = nullptr;
  std::unique_ptr<Cursor> cursor_;
};

}  // namespace store
