#include "store/sqlite_cursor.h"

#include <algorithm>
#include <stdexcept>

#include "store/damage_checks.h"
#include "store/layout.h"
#include "store/record_checksum.h"

namespace store {

namespace {
// Makes `to` a copy of `bytes`: a plain copy when it has the size already, as the
// position and the data buffer have for every record of a file after the first.
void copyInto(std::string& to, std::string_view bytes) {
  if (to.size() == bytes.size())
    std::copy(bytes.begin(), bytes.end(), to.begin());
  else
    to.assign(bytes);
}
}  // namespace

SqliteCursor::SqliteCursor(SqliteDatabase& db, Table& table)
    : db_(&db), table_(&table), scans_layout_changes_(db.layoutChanges()) {
  sequences_.assign(table.spec.keys.size(), 0);
  found_sequences_.assign(table.spec.keys.size(), 0);
}

SqliteCursor::~SqliteCursor() {
  stopWaitingForSnapshotEnd();
  dropScan();
}

std::unique_ptr<SqliteCursor> SqliteCursor::open(SqliteDatabase& db, const std::string& name, int& result) {
  result = status::kOk;
  Table* t = db.table(name, result);
  if (!t) return nullptr;
  return std::unique_ptr<SqliteCursor>(new SqliteCursor(db, *t));
}

int SqliteCursor::call(Op op, std::string& data, std::string& key, int key_number) {
  if (op == Op::Insert || op == Op::Update || op == Op::Delete) {
    db_->releaseSnapshot();
    ++table_->writes;  // every walk of the file goes on from its position afresh
  }
  try {
    switch (op) {
      case Op::Insert: return insert(data, key, key_number);
      case Op::Update: return update(data, key, key_number);
      case Op::Delete: return remove();
      default: return get(op, data, key, key_number);
    }
  } catch (const std::exception&) {
    db_->rollbackWrite();
    return status::kIoError;
  }
}

int SqliteCursor::takeRow(Op op, Statement& s, std::string& data, std::string& key, int key_number, bool walking) {
  const FileSpec& spec = table_->spec;
  const size_t kn = static_cast<size_t>(key_number);
  const KeySpec& ks = spec.keys[kn];
  const size_t record_length = static_cast<size_t>(spec.record_length);
  // A walk's row starts at the record (Table::scan); every other read's at the row id.
  const int record_column = walking ? 0 : 1;
  const std::string_view stored = s.columnBlob(record_column);
  // A copy whose length is another layout's: another process has changed the
  // layout since these statements were prepared, and SQLite prepared them again by
  // themselves, so the row is as the store now lays it out.
  int copy_layout = table_->layout;
  if (stored.size() != copyLength(copy_layout)) {
    copy_layout = db_->storedLayout();
    if (copy_layout <= table_->layout || stored.size() != copyLength(copy_layout)) return status::kIoError;
  }
  const bool stored_copy = hasStoredCopies(copy_layout);
  const std::string_view record = stored.substr(0, record_length);
  // This runs for every record of a scan: each column is read once, and the found
  // key is compared where it lies instead of being cut out first.
  int col = record_column + 1;
  if (walking) {
    found_sequences_[kn] = ks.duplicates ? s.columnInt(col++) : 0;
  } else if (table_->stored_copies) {
    // The other keys' sequences are the copy's, checked with it below.
    for (size_t k = 0; k < spec.keys.size(); ++k)
      found_sequences_[k] = !spec.keys[k].duplicates ? 0
                            : k == kn                ? s.columnInt(col++)
                                                     : storedSequence(stored, record_length, table_->slots[k]);
  } else {
    for (size_t k = 0; k < spec.keys.size(); ++k) found_sequences_[k] = spec.keys[k].duplicates ? s.columnInt(col++) : 0;
  }
  std::string_view found;  // the key as the index holds it
  if constexpr (kDamageChecks) {
    // A damaged store shows here: a copy of the record that fails its checksum, an
    // index entry that disagrees with its record, or a Get Next (Previous) that
    // does not move on in the key's order. The first would be an altered answer;
    // taken as a position, the others could send a scan round the same records for
    // ever.
    found = s.columnBlob(col);
    if (stored_copy) {
      // The copy's checksums cover the record and the sequences it is filed
      // under; the index's own sequence must be the copy's. A walk's step uses no
      // other sequence of the copy, so it checks the record's checksum alone.
      const size_t n = table_->sequence_count;
      if (walking) {
        if (kVerifyChecksums && !storedRecordHolds(copy_layout, stored, record_length, n)) return status::kIoError;
        if (ks.duplicates && found_sequences_[kn] != storedSequence(stored, record_length, table_->slots[kn]))
          return status::kIoError;
      } else {
        if (kVerifyChecksums && !storedCopyHolds(copy_layout, stored, record_length, n)) return status::kIoError;
        for (size_t k = 0; k < spec.keys.size(); ++k)
          if (spec.keys[k].duplicates && found_sequences_[k] != storedSequence(stored, record_length, table_->slots[k]))
            return status::kIoError;
      }
    } else if (kVerifyChecksums && table_->checksums) {
      const int64_t sum = s.columnInt(col + 1);
      if (sum != (ks.duplicates ? indexCopyChecksumIn(table_->layout, record, found, found_sequences_[kn])
                                : tableCopyChecksum(record)))
        return status::kIoError;
    }
    if (!ks.matches(found, record)) return status::kIoError;
    if (op == Op::GetNext || op == Op::GetPrevious) {
      const int order = ks.compare(found, record_);
      const int64_t found_seq = found_sequences_[kn], seq = sequences_[kn];
      const bool moved_on = op == Op::GetNext ? order > 0 || (order == 0 && found_seq > seq)
                                              : order < 0 || (order == 0 && found_seq < seq);
      if (!moved_on) return status::kIoError;
    }
  }
  if (!walking) {
    row_ = s.columnInt(0);
    sequences_.swap(found_sequences_);
    position_row_ = RowRead::Known;
  } else {
    sequences_[kn] = found_sequences_[kn];
    position_row_ = RowRead::Unread;
    walked_key_ = kn;
    if (!waiting_for_snapshot_end_) db_->readBeforeSnapshotEnds(*this);
    waiting_for_snapshot_end_ = true;
  }
  copyInto(record_, record);  // the keys of the position are cut from it only when needed
  positioned_ = current_exists_ = true;
  if constexpr (kDamageChecks)
    copyInto(key, found);  // equal to the record's key, as checked above
  else
    ks.extractInto(record, key);
  if (data.size() < record.size()) {
    data.assign(record.substr(0, data.size()));
    return status::kDataBufferTooShort;
  }
  copyInto(data, record);
  return status::kOk;
}

size_t SqliteCursor::copyLength(int layout) const {
  const auto record_length = static_cast<size_t>(table_->spec.record_length);
  return hasStoredCopies(layout) ? storedCopyLength(layout, record_length, table_->sequence_count) : record_length;
}

int SqliteCursor::get(Op op, std::string& data, std::string& key, int key_number) {
  if (int st = db_->enterRead(); st != status::kOk) return st;
  if ((op == Op::GetNext || op == Op::GetPrevious) && (db_->holdsSnapshot() || db_->inTransaction()))
    return stepOn(op, data, key, key_number);
  dropScan();
  const size_t k = static_cast<size_t>(key_number);
  auto& ks = table_->keys[k];
  const KeySpec& spec = table_->spec.keys[k];
  Statement* s = nullptr;
  switch (op) {
    case Op::GetFirst: s = &ks.first; break;
    case Op::GetLast: s = &ks.last; break;
    case Op::GetEqual: s = &ks.equal; break;
    case Op::GetGreaterOrEqual: s = &ks.greater_or_equal; break;
    case Op::GetGreater: s = &ks.greater; break;
    case Op::GetNext: s = &ks.next; break;
    case Op::GetPrevious: s = &ks.previous; break;
    default: return status::kInvalidOperation;
  }
  if (op == Op::GetNext || op == Op::GetPrevious) {
    if (!positioned_) return status::kInvalidPositioning;
    if (int st = needSequence(k); st != status::kOk) return st;
  }
  StatementUse use(*s);
  if (op == Op::GetNext || op == Op::GetPrevious) {
    use->bindBlob(1, positionKey(k));
    if (spec.duplicates) use->bindInt(2, sequences_[k]);
  } else if (op == Op::GetEqual || op == Op::GetGreater || op == Op::GetGreaterOrEqual) {
    use->bindBlob(1, spec.normalise(key));
  }
  int rc = use->step();
  if (rc == SQLITE_ROW) return takeRow(op, *s, data, key, key_number, false);
  if (rc != SQLITE_DONE) return statusFromSqlite(rc);
  return op == Op::GetEqual ? status::kKeyNotFound : status::kEndOfFile;
}

// Inside one snapshot nothing moves under an open statement, so Get Next and Get
// Previous step the statement the last of them left on the current record; the
// first one, or one after any other call, starts it from the current position.
// Inside a transaction only this connection writes, so the same holds between its
// writes to the file; such a walk returns whole rows, so that its position stays
// known whatever is written after.
int SqliteCursor::stepOn(Op op, std::string& data, std::string& key, int key_number) {
  if (!positioned_) return status::kInvalidPositioning;
  const size_t k = static_cast<size_t>(key_number);
  const bool forward = op == Op::GetNext;
  const bool whole_rows = !db_->holdsSnapshot();
  if (!scan_ || scan_key_ != k || scan_forward_ != forward || scan_snapshot_ != db_->snapshotNumber() ||
      scan_rows_ != whole_rows || scan_writes_ != table_->writes) {
    dropScan();
    if (int st = needSequence(k); st != status::kOk) return st;
    startScan(k, forward, table_->spec.keys[k].duplicates, whole_rows);
  }
  int rc = scan_->step();
  if (rc == SQLITE_DONE && scan_in_duplicates_) {
    // Past the last duplicate of the position's key value: on to the values after it.
    dropScan();
    startScan(k, forward, false, whole_rows);
    rc = scan_->step();
  }
  if (rc == SQLITE_ROW) {
    const int st = takeRow(op, *scan_, data, key, key_number, !whole_rows);
    if (st == status::kIoError) dropScan();  // the position stayed where it was
    return st;
  }
  dropScan();  // a finished statement would start over if stepped again
  return rc == SQLITE_DONE ? status::kEndOfFile : statusFromSqlite(rc);
}

void SqliteCursor::startScan(size_t k, bool forward, bool in_duplicates, bool whole_rows) {
  if (scans_layout_changes_ != db_->layoutChanges()) {
    scans_.clear();  // prepared for the layout the store had before
    scans_layout_changes_ = db_->layoutChanges();
  }
  if (scans_.size() < table_->spec.keys.size()) scans_.resize(table_->spec.keys.size());
  Scans& ks = scans_[k];
  Statement& s = whole_rows ? (in_duplicates ? (forward ? ks.next_duplicate_rows : ks.previous_duplicate_rows)
                                             : (forward ? ks.next_rows : ks.previous_rows))
                            : (in_duplicates ? (forward ? ks.next_duplicates : ks.previous_duplicates)
                                             : (forward ? ks.next : ks.previous));
  if (!s.prepared())
    s = in_duplicates ? table_->scanDuplicates(db_->handle(), k, forward, whole_rows)
                      : table_->scan(db_->handle(), k, forward, whole_rows);
  s.bindBlob(1, positionKey(k));
  if (in_duplicates) s.bindInt(2, sequences_[k]);
  scan_ = &s;
  scan_key_ = k;
  scan_forward_ = forward;
  scan_in_duplicates_ = in_duplicates;
  scan_snapshot_ = db_->snapshotNumber();
  scan_rows_ = whole_rows;
  scan_writes_ = table_->writes;
}

int SqliteCursor::needSequence(size_t k) {
  if (k == walked_key_ || !table_->spec.keys[k].duplicates) return status::kOk;
  return needRow();
}

int SqliteCursor::needRow() {
  if (position_row_ == RowRead::Unread) readPositionRow();
  return position_row_ == RowRead::Known ? status::kOk : status::kIoError;
}

// Inside the walk's snapshot the walked key's value and sequence still name the
// row the walk read, as they do in any healthy store.
void SqliteCursor::readPositionRow() {
  const size_t k = walked_key_;
  StatementUse use(table_->keys[k].position);
  use->bindBlob(1, positionKey(k));
  if (table_->spec.keys[k].duplicates) use->bindInt(2, sequences_[k]);
  if (use->step() != SQLITE_ROW) {
    position_row_ = RowRead::Lost;
    return;
  }
  row_ = use->columnInt(0);
  int col = 2;
  for (size_t j = 0; j < table_->spec.keys.size(); ++j) {
    if (!table_->spec.keys[j].duplicates) continue;
    const int64_t seq = use->columnInt(col++);
    if (j != k) sequences_[j] = seq;
  }
  position_row_ = RowRead::Known;
}

void SqliteCursor::beforeSnapshotEnds() {
  waiting_for_snapshot_end_ = false;  // the database forgets it now
  if (position_row_ == RowRead::Unread) readPositionRow();
}

void SqliteCursor::stopWaitingForSnapshotEnd() {
  if (waiting_for_snapshot_end_) db_->forget(*this);
  waiting_for_snapshot_end_ = false;
}

void SqliteCursor::dropScan() {
  if (scan_) scan_->reset();
  scan_ = nullptr;
}

int SqliteCursor::countRecords(long& count) {
  try {
    Statement q(db_->handle(), "SELECT count(*) FROM " + tableName(table_->spec.name) + " NOT INDEXED");
    const int rc = q.step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? status::kIoError : statusFromSqlite(rc);
    count = static_cast<long>(q.columnInt(0));
    return status::kOk;
  } catch (const std::exception&) {
    return status::kIoError;
  }
}

int SqliteCursor::nextSequence(int64_t& value) { return db_->takeSequence(table_->spec.name, value); }

int SqliteCursor::insert(std::string& data, std::string& key, int key_number) {
  const FileSpec& spec = table_->spec;
  if (static_cast<int>(data.size()) < spec.record_length) return status::kDataBufferTooShort;
  const std::string_view record(data.data(), static_cast<size_t>(spec.record_length));
  // The sequence is counted in memory, so the row is the call's one statement.
  if (int st = db_->beginWrite(true); st != status::kOk) return st;
  int64_t seq = 0;
  if (int st = nextSequence(seq); st != status::kOk) {
    db_->rollbackWrite();
    return st;
  }
  key_values_.resize(spec.keys.size());
  {
    StatementUse use(table_->insert);
    use->bindInt(1, seq);
    if (table_->stored_copies) {
      found_sequences_.assign(spec.keys.size(), seq);  // scratch: the position stays until the commit
      table_->storedCopy(stored_, record, found_sequences_);
      use->bindBlob(2, stored_);
    } else {
      use->bindBlob(2, record);
    }
    int param = 3;
    for (size_t k = 0; k < spec.keys.size(); ++k) {
      spec.keys[k].extractInto(record, key_values_[k]);
      use->bindBlob(param++, key_values_[k]);
    }
    for (const auto& ks : spec.keys)
      if (ks.duplicates) use->bindInt(param++, seq);
    if (table_->checksums && !table_->stored_copies) {
      use->bindInt(param++, tableCopyChecksum(record));
      for (size_t k = 0; k < spec.keys.size(); ++k)
        if (spec.keys[k].duplicates) use->bindInt(param++, indexCopyChecksumIn(table_->layout, record, key_values_[k], seq));
    }
    int rc = use->step();
    if (rc != SQLITE_DONE) {
      db_->rollbackWrite();
      return statusFromSqlite(rc);
    }
  }
  if (int st = db_->commitWrite(); st != status::kOk) return st;
  row_ = seq;
  copyInto(record_, record);
  for (size_t k = 0; k < spec.keys.size(); ++k) sequences_[k] = spec.keys[k].duplicates ? seq : 0;
  position_row_ = RowRead::Known;
  positioned_ = current_exists_ = true;
  copyInto(key, key_values_[static_cast<size_t>(key_number)]);
  return status::kOk;
}

int SqliteCursor::update(std::string& data, std::string& key, int key_number) {
  const FileSpec& spec = table_->spec;
  if (!current_exists_) return status::kInvalidPositioning;
  if (int st = needRow(); st != status::kOk) return st;
  if (static_cast<int>(data.size()) < spec.record_length) return status::kDataBufferTooShort;
  const std::string record = data.substr(0, static_cast<size_t>(spec.record_length));
  // One statement changes the row: the rewrite below, or else the update after the
  // stored keys are read (the sequence is counted in memory). Inside a transaction
  // the call then needs no savepoint, which would copy every page the row's
  // indexes touch into its journal and free it again at the release.
  if (int st = db_->beginWrite(true); st != status::kOk) return st;
  auto fail = [&](int st) {
    db_->rollbackWrite();
    return st;
  };
  // Most updates change no key (a stamp, a payment): when the row is still the
  // position's record, whole and filed under the position's sequences, it is
  // rewritten at once, without reading it first.
  if (std::all_of(spec.keys.begin(), spec.keys.end(), [&](const KeySpec& ks) { return ks.sameKey(record, record_); })) {
    StatementUse use(table_->rewrite(db_->handle()));
    use->bindInt(1, row_);
    int param = 3;
    if (table_->stored_copies) {
      table_->storedCopy(stored_, record, sequences_);
      use->bindBlob(2, stored_);
      table_->storedCopy(stored_, record_, sequences_);
      use->bindBlob(param++, stored_);
    } else {
      use->bindBlob(2, record);
      if (table_->checksums) {
        use->bindInt(param++, tableCopyChecksum(record));
        for (size_t k = 0; k < spec.keys.size(); ++k)
          if (spec.keys[k].duplicates)
            use->bindInt(param++, indexCopyChecksumIn(table_->layout, record, positionKey(k), sequences_[k]));
      }
      use->bindBlob(param++, record_);
      if (table_->checksums) use->bindInt(param++, tableCopyChecksum(record_));
    }
    for (size_t k = 0; k < spec.keys.size(); ++k)
      if (spec.keys[k].duplicates) use->bindInt(param++, sequences_[k]);
    const int rc = use->step();
    if (rc != SQLITE_DONE) return fail(statusFromSqlite(rc));
    if (sqlite3_changes(db_->handle()) == 1) {
      if (int st = db_->commitWrite(); st != status::kOk) return st;
      record_ = record;
      position_row_ = RowRead::Known;
      key = positionKey(static_cast<size_t>(key_number));
      return status::kOk;
    }
  }
  // The stored keys, not our copy, decide which duplicate keys changed: a record
  // whose duplicate key changes goes to the end of its new duplicate chain.
  std::vector<std::string> old_keys;
  std::vector<int64_t> old_seqs;
  {
    StatementUse use(table_->row_by_id);
    use->bindInt(1, row_);
    int rc = use->step();
    if (rc == SQLITE_DONE) return fail(status::kInvalidPositioning);
    if (rc != SQLITE_ROW) return fail(statusFromSqlite(rc));
    // The stored keys come from the stored record: a damaged one is never written over.
    const std::string_view copy = use->columnBlob(1);
    const size_t record_length = static_cast<size_t>(spec.record_length);
    if (table_->stored_copies && !storedCopyHolds(table_->layout, copy, record_length, table_->sequence_count))
      return fail(status::kIoError);
    const std::string_view stored = copy.substr(0, record_length);
    int col = 2;
    for (size_t k = 0; k < spec.keys.size(); ++k) {
      old_keys.push_back(spec.keys[k].extract(stored));
      old_seqs.push_back(spec.keys[k].duplicates ? use->columnInt(col++) : 0);
      if (table_->stored_copies && spec.keys[k].duplicates &&
          old_seqs[k] != storedSequence(copy, record_length, table_->slots[k]))
        return fail(status::kIoError);
    }
    if (table_->checksums && !table_->stored_copies && use->columnInt(col) != tableCopyChecksum(stored))
      return fail(status::kIoError);
  }
  std::vector<std::string> keys;
  std::vector<int64_t> seqs = old_seqs;
  unsigned changed = 0;
  int64_t fresh = 0;
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    keys.push_back(spec.keys[k].extract(record));
    if (keys[k] == old_keys[k]) continue;
    changed |= 1u << k;
    if (spec.keys[k].duplicates) {
      if (fresh == 0)
        if (int st = nextSequence(fresh); st != status::kOk) return fail(st);
      seqs[k] = fresh;
    }
  }
  {
    StatementUse use(table_->update(db_->handle(), changed));
    use->bindInt(1, row_);
    if (table_->stored_copies) {
      table_->storedCopy(stored_, record, seqs);
      use->bindBlob(2, stored_);
    } else {
      use->bindBlob(2, record);
    }
    int param = 3;
    if (table_->checksums && !table_->stored_copies) {
      use->bindInt(param++, tableCopyChecksum(record));
      for (size_t k = 0; k < spec.keys.size(); ++k)
        if (spec.keys[k].duplicates) use->bindInt(param++, indexCopyChecksumIn(table_->layout, record, keys[k], seqs[k]));
    }
    for (size_t k = 0; k < spec.keys.size(); ++k) {
      if (!(changed & (1u << k))) continue;
      use->bindBlob(param++, keys[k]);
      if (spec.keys[k].duplicates) use->bindInt(param++, seqs[k]);
    }
    int rc = use->step();
    if (rc != SQLITE_DONE) return fail(statusFromSqlite(rc));
  }
  if (int st = db_->commitWrite(); st != status::kOk) return st;
  record_ = record;
  sequences_ = std::move(seqs);
  position_row_ = RowRead::Known;
  key = positionKey(static_cast<size_t>(key_number));
  return status::kOk;
}

int SqliteCursor::remove() {
  if (!current_exists_) return status::kInvalidPositioning;
  if (int st = needRow(); st != status::kOk) return st;
  StatementUse use(table_->remove);
  use->bindInt(1, row_);
  int rc = use->step();
  if (rc != SQLITE_DONE) return statusFromSqlite(rc);
  if (sqlite3_changes(db_->handle()) == 0) return status::kInvalidPositioning;
  current_exists_ = false;
  return status::kOk;
}

}  // namespace store
