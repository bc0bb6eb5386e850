#include "store/postgres_cursor.h"

#include <algorithm>

#include "store/damage_checks.h"
#include "store/layout.h"
#include "store/record_checksum.h"

namespace store {

namespace {

// A walk's first batch is small, since a program often reads a few records of a
// key and stops; each later one doubles, up to a size whose rows cost far more
// than the round trip.
constexpr int kFirstBatch = 16, kLargestBatch = 1024, kFirstDuplicatesBatch = 8;
// How many records of a batch a walk reads between takings-in of the next one.
constexpr int kTakeInEvery = 64;

// Makes `to` a copy of `bytes`, reusing its storage when it has the size already.
void copyInto(std::string& to, std::string_view bytes) {
  if (to.size() == bytes.size())
    std::copy(bytes.begin(), bytes.end(), to.begin());
  else
    to.assign(bytes);
}

// How often a single-call write is tried when the server gives it up over a conflict.
constexpr int kWriteAttempts = 3;

// How many rows' records a transaction's deferred Updates keep for the fetched
// batches of a file (some 25 MB of vouchers) before the batches are given up.
constexpr size_t kPatchedRows = 131072;

}  // namespace

PostgresCursor::PostgresCursor(PostgresDatabase& db, PgTable& table) : db_(&db), table_(&table) {
  sequences_.assign(table.spec.keys.size(), 0);
  found_sequences_.assign(table.spec.keys.size(), 0);
}

PostgresCursor::~PostgresCursor() {
  db_->forgetAhead(this);
  if (reads_before_snapshot_end_) db_->forget(this);
}

int PostgresCursor::needSequence(size_t k) {
  if (sequences_lost_) return db_->lost() ? status::kManagerUnavailable : status::kIoError;
  if (!sequences_unread_ || k == walked_key_ || !table_->spec.keys[k].duplicates) return status::kOk;
  pg::Params p;
  p.integer(row_);
  pg::Result r;
  if (int st = db_->run(table_->sequences_sql, p, r); st != status::kOk) {
    sequences_unread_ = false;
    sequences_lost_ = true;
    return st;
  }
  takePositionSequences(r);
  return needSequence(k);
}

// Inside the position's snapshot its row holds the sequences it had when read, as
// any healthy store does.
void PostgresCursor::takePositionSequences(const pg::Result& r) {
  sequences_unread_ = false;
  if (!r.ok() || r.rows() != 1) {
    sequences_lost_ = true;
    return;
  }
  const FileSpec& spec = table_->spec;
  int col = 0;
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    if (!spec.keys[k].duplicates) continue;
    const int64_t seq = r.integer(0, col++);
    if (k != walked_key_) sequences_[k] = seq;
  }
}

int PostgresCursor::call(Op op, std::string& data, std::string& key, int key_number) {
  switch (op) {
    case Op::Insert: return insert(data, key, key_number);
    case Op::Update: return update(data, key, key_number);
    case Op::Delete: return remove();
    default: return get(op, data, key, key_number);
  }
}

// The columns of every read on key k: the row id, the record, every duplicate
// key's sequence (in a snapshot's batch only key k's), then the key value as the
// index holds it and the record's checksum, which takeRow checks against the record.
std::string PostgresCursor::selectSql(size_t k, const std::string& where, bool forward, bool slim) const {
  const std::string kc = keyColumn(k), sc = seqColumn(k);
  const bool dup = table_->spec.keys[k].duplicates;
  const std::string order = dup ? (forward ? kc + ", " + sc : kc + " DESC, " + sc + " DESC") : (forward ? kc : kc + " DESC");
  const std::string columns = slim ? (dup ? "id, rec, " + sc : "id, rec") : table_->read_columns;
  return "SELECT " + columns + ", " + kc + ", " + tableChecksumColumn() + " FROM " + table_->table +
         (where.empty() ? "" : " WHERE " + where) + " ORDER BY " + order;
}

int PostgresCursor::keyColumnOf(size_t k, bool slim) const {
  if (slim) return table_->spec.keys[k].duplicates ? 3 : 2;
  int col = 2;
  for (const KeySpec& ks : table_->spec.keys) col += ks.duplicates ? 1 : 0;
  return col;
}

int PostgresCursor::sequenceColumnOf(size_t k, bool slim) const {
  if (slim) return 2;
  int col = 2;
  for (size_t i = 0; i < k; ++i) col += table_->spec.keys[i].duplicates ? 1 : 0;
  return col;
}

int PostgresCursor::takeRow(Op op, const pg::Result& r, int row, bool slim, std::string& data, std::string& key,
                            int key_number) {
  const FileSpec& spec = table_->spec;
  const size_t kn = static_cast<size_t>(key_number);
  const KeySpec& ks = spec.keys[kn];
  // A row a deferred Update of this transaction wrote is shown with its new record.
  const std::string* patched = patchedRecord(r.integer(row, 0));
  const std::string_view record = patched ? std::string_view(*patched) : r.bytes(row, 1);
  if (static_cast<int>(record.size()) != spec.record_length) return status::kIoError;
  int col = 2;
  if (slim)
    found_sequences_[kn] = ks.duplicates ? r.integer(row, col++) : 0;
  else
    for (size_t k = 0; k < spec.keys.size(); ++k) found_sequences_[k] = spec.keys[k].duplicates ? r.integer(row, col++) : 0;
  const std::string_view found = r.bytes(row, col);
  if constexpr (kDamageChecks) {
    // A record that fails its checksum, an index entry that disagrees with its
    // record, or a step that does not move on in the key's order, is a damaged
    // store: taken as a position, the last two could send a walk round the same
    // records for ever.
    if (!patched && r.integer(row, col + 1) != tableCopyChecksum(record)) return status::kIoError;
    if (!ks.matches(found, record)) return status::kIoError;
    if (op == Op::GetNext || op == Op::GetPrevious) {
      const int order = ks.compare(found, record_);
      const int64_t found_seq = found_sequences_[kn], seq = sequences_[kn];
      const bool moved_on = op == Op::GetNext ? order > 0 || (order == 0 && found_seq > seq)
                                              : order < 0 || (order == 0 && found_seq < seq);
      if (!moved_on) return status::kIoError;
    }
  }
  row_ = r.integer(row, 0);
  sequences_.swap(found_sequences_);
  copyInto(record_, record);
  positionIsStored();
  positioned_ = current_exists_ = true;
  sequences_lost_ = false;
  walked_key_ = kn;
  sequences_unread_ = slim && table_->other_duplicate_keys[kn];
  if (sequences_unread_ && !reads_before_snapshot_end_) {
    db_->readBeforeSnapshotEnds(this);
    reads_before_snapshot_end_ = true;
  }
  copyInto(key, found);
  if (data.size() < record.size()) {
    data.assign(record.substr(0, data.size()));
    return status::kDataBufferTooShort;
  }
  copyInto(data, record);
  return status::kOk;
}

int PostgresCursor::get(Op op, std::string& data, std::string& key, int key_number) {
  if (int st = db_->enterRead(); st != status::kOk) return st;
  if (op == Op::GetNext || op == Op::GetPrevious) return step(op, data, key, key_number);
  const size_t k = static_cast<size_t>(key_number);
  const KeySpec& ks = table_->spec.keys[k];
  const bool seeks = op == Op::GetEqual || op == Op::GetGreater || op == Op::GetGreaterOrEqual;
  // Where the rows hold still, a Get First is a lookup from the key's start, the
  // first row of a batch that the Get Nexts of a walk go on along.
  if (db_->rowsHeldStill() && (seeks || op == Op::GetFirst))
    return seek(op, seeks ? ks.normalise(key) : std::string(), data, key, key_number);
  batch_held_ = false;
  const std::string kc = keyColumn(k);
  pg::Params p;
  std::string sql;
  switch (op) {
    case Op::GetFirst: sql = selectSql(k, "", true, false); break;
    case Op::GetLast: sql = selectSql(k, "", false, false); break;
    case Op::GetEqual: sql = selectSql(k, kc + " = $1", true, false); break;
    case Op::GetGreaterOrEqual: sql = selectSql(k, kc + " >= $1", true, false); break;
    case Op::GetGreater: sql = selectSql(k, kc + " > $1", true, false); break;
    default: return status::kInvalidOperation;
  }
  if (seeks) p.bytes(ks.normalise(key));
  pg::Result r;
  if (int st = db_->run(sql + " LIMIT 1", p, r); st != status::kOk) return st;
  if (r.rows() == 0) return op == Op::GetEqual ? status::kKeyNotFound : status::kEndOfFile;
  return takeRow(op, r, 0, false, data, key, key_number);
}

namespace {

// The first row of `rows` (read on key column `col`, fetched from `from` on: past
// it unless `inclusive`, `asked` of them) at or past `want` (past it, `strictly`);
// the row count when none is but the rows ended the file; -1 when they cannot tell.
int rowFor(const pg::Result& rows, int col, int asked, const std::string& from, bool inclusive,
           const std::string& want, bool strictly) {
  const bool from_start = strictly || inclusive ? want >= from : want > from;
  if (!from_start) return -1;
  const int n = rows.rows();
  int lo = 0, hi = n;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const std::string_view at = rows.bytes(mid, col);
    if (strictly ? at <= want : at < want)
      lo = mid + 1;
    else
      hi = mid;
  }
  // Past its last row a full batch says nothing; a short one ended the file.
  if (lo == n && n == asked) return -1;
  return lo;
}

// How many rows of earlier lookups a handle keeps for the lookups that follow.
constexpr size_t kKeptRows = 294912;

// Lookups all over a key (one for each record of another file's walk in another
// order) cost a round trip each, what reading some 60-140 rows in order costs.
// Past a few of them the handle reads the key's rows in order, in chunks, 16 rows
// for each lookup that went to the server: the reading adds 10-25% to the
// lookups' cost when none of its rows is asked for, and a long run of lookups
// over a file that fits the bound below ends up answered from memory almost
// whole (some 55 MB at the bound). The bound leaves room for the other kept rows.
constexpr int kScatteredBeforeReading = 64, kChunkRows = 4096;
constexpr size_t kRowsReadPerScattered = 16, kReadRows = 262144;

}  // namespace

int PostgresCursor::batchRowFor(size_t k, const std::string& want, bool strictly) const {
  if (!batchCurrent() || batch_key_ != k || !batch_forward_) return -1;
  // The batch holds every row of the key from its start: at or past batch_from_
  // when fetched by a Get, past the position (its sequence too) by a Get Next.
  return rowFor(batch_, keyColumnOf(k, batch_slim_), batch_asked_, batch_from_, batch_from_inclusive_, want, strictly);
}

void PostgresCursor::forgetStaleKept() {
  if (kept_epoch_ == db_->epoch() && kept_writes_ == table_->writes) return;
  kept_.clear();
  kept_rows_ = 0;
  readings_.assign(table_->spec.keys.size(), KeyReading{});
  kept_epoch_ = db_->epoch();
  kept_writes_ = table_->writes;
}

void PostgresCursor::keepBatch() {
  if (!batchCurrent() || !batch_forward_ || batch_.rows() == 0) return;
  forgetStaleKept();
  const size_t rows = static_cast<size_t>(batch_.rows());
  if (kept_rows_ + rows > kKeptRows) {
    kept_.clear();
    kept_rows_ = 0;
    readings_.assign(table_->spec.keys.size(), KeyReading{});
  }
  Kept& kept = kept_[{batch_key_, batch_from_}];
  kept_rows_ += rows - static_cast<size_t>(kept.rows.rows());
  kept = Kept{std::move(batch_), batch_asked_, batch_from_inclusive_, batch_slim_};
  batch_held_ = false;
}

int PostgresCursor::keptRowFor(size_t k, const std::string& want, bool strictly) {
  forgetStaleKept();
  auto it = kept_.upper_bound({k, want});
  if (it == kept_.begin()) return -1;
  --it;
  // Rows kept from just past `want` on (a chunk of a key read in order) do not
  // hold `want` itself: the rows before them may.
  if (!strictly && it->first.second == want && !it->second.from_inclusive && it != kept_.begin() &&
      std::prev(it)->first.first == k)
    --it;
  if (it->first.first != k) return -1;
  const int row = rowFor(it->second.rows, keyColumnOf(k, it->second.slim), it->second.asked, it->first.second,
                         it->second.from_inclusive, want, strictly);
  if (row < 0) return -1;
  // The kept rows become the batch, so Get Nexts go on along them.
  Kept taken = std::move(it->second);
  const std::string from = it->first.second;
  kept_rows_ -= static_cast<size_t>(taken.rows.rows());
  kept_.erase(it);
  keepBatch();
  adoptBatch(std::move(taken.rows), k, true, taken.asked, from, taken.from_inclusive, true, taken.slim);
  next_batch_size_ = kFirstBatch;
  return row;
}

void PostgresCursor::adoptBatch(pg::Result rows, size_t k, bool forward, int asked, std::string from,
                                bool from_inclusive, bool held, bool slim) {
  ++batch_serial_;
  batch_ = std::move(rows);
  batch_asked_ = asked;
  batch_key_ = k;
  batch_forward_ = forward;
  batch_epoch_ = db_->epoch();
  batch_writes_ = table_->writes;
  batch_held_ = held;
  batch_from_ = std::move(from);
  batch_from_inclusive_ = from_inclusive;
  batch_slim_ = slim;
}

bool PostgresCursor::readKeyAhead(size_t k) {
  forgetStaleKept();
  if (readings_.size() <= k) readings_.resize(table_->spec.keys.size());
  KeyReading& reading = readings_[k];
  if (++reading.scattered < kScatteredBeforeReading) return false;
  const KeySpec& ks = table_->spec.keys[k];
  const bool slim = db_->snapshotHeld();
  bool read = false;
  while (!reading.done && reading.rows < static_cast<size_t>(reading.scattered) * kRowsReadPerScattered &&
         kept_rows_ + kChunkRows <= kReadRows) {
    pg::Params p;
    std::string sql;
    if (!reading.started) {
      sql = selectSql(k, keyColumn(k) + " >= $1", true, slim) + " LIMIT $2";
      p.bytes("").integer(kChunkRows);
    } else {
      sql = stepSql(k, true, reading.from, reading.sequence, kChunkRows, slim, p);
    }
    pg::Result r;
    // A failed read leaves the lookup to ask on its own, and to report the failure.
    if (db_->run(sql, p, r) != status::kOk) {
      reading.done = true;
      return read;
    }
    const int n = r.rows();
    const std::string from = reading.from;
    const bool inclusive = !reading.started;
    if (n > 0) {
      reading.from.assign(r.bytes(n - 1, keyColumnOf(k, slim)));
      reading.sequence = ks.duplicates ? r.integer(n - 1, sequenceColumnOf(k, slim)) : 0;
    }
    reading.started = true;
    reading.done = n < kChunkRows;
    reading.rows += static_cast<size_t>(n);
    // What earlier lookups kept inside the chunk it holds as well.
    auto first = kept_.upper_bound({k, from});
    auto last = kept_.upper_bound({k, reading.from});
    for (auto it = first; it != last; ++it) kept_rows_ -= static_cast<size_t>(it->second.rows.rows());
    kept_.erase(first, last);
    Kept& kept = kept_[{k, from}];
    kept_rows_ += static_cast<size_t>(n) - static_cast<size_t>(kept.rows.rows());
    kept = Kept{std::move(r), kChunkRows, inclusive, slim};
    read = true;
  }
  return read;
}

int PostgresCursor::seek(Op op, const std::string& want, std::string& data, std::string& key, int key_number) {
  const size_t k = static_cast<size_t>(key_number);
  const bool strictly = op == Op::GetGreater;
  int row = batchRowFor(k, want, strictly);
  if (row < 0) row = keptRowFor(k, want, strictly);
  // Gets that go on up the key (a lookup for each record of another file's walk)
  // fetch ever more rows ahead, as long as the reads used the rows of the batch
  // into its second half; a Get back down, or past a batch whose later rows
  // nobody read, starts again from one row. A duplicate key's first fetch takes a
  // few rows, for the Get Nexts along its duplicates that mostly follow.
  const bool onward = row < 0 && batchCurrent() && batch_key_ == k && batch_forward_ && want >= batch_from_ &&
                      (batch_next_ - 1) * 2 >= batch_.rows() - 1;
  if (row < 0 && !onward && readKeyAhead(k)) row = keptRowFor(k, want, strictly);
  if (row < 0) {
    const int first = table_->spec.keys[k].duplicates ? kFirstDuplicatesBatch : 1;
    seek_batch_size_ = onward ? std::min(std::max(seek_batch_size_ * 2, first), kLargestBatch) : first;
    pg::Params p;
    p.bytes(want).integer(seek_batch_size_);
    pg::Result r;
    const std::string where = keyColumn(k) + (strictly ? " > $1" : " >= $1");
    const bool slim = db_->snapshotHeld();
    if (int st = db_->run(selectSql(k, where, true, slim) + " LIMIT $2", p, r); st != status::kOk) return st;
    keepBatch();
    adoptBatch(std::move(r), k, true, seek_batch_size_, want, !strictly, true, slim);
    next_batch_size_ = kFirstBatch;
    row = 0;
  }
  const bool none = row >= batch_.rows();
  if (none || (op == Op::GetEqual && batch_.bytes(row, keyColumnOf(k, batch_slim_)) != want)) {
    // The position stays where it was, so a Get Next goes on from there, not the batch.
    batch_at_position_ = false;
    return op == Op::GetEqual ? status::kKeyNotFound : status::kEndOfFile;
  }
  const int st = takeRow(op, batch_, row, batch_slim_, data, key, key_number);
  batch_next_ = row + 1;
  batch_at_position_ = st == status::kOk || st == status::kDataBufferTooShort;
  if (st == status::kIoError) batch_held_ = false;
  return st;
}

std::string PostgresCursor::stepSql(size_t k, bool forward, const std::string& from, int64_t seq, int asked, bool slim,
                                    pg::Params& p) const {
  const KeySpec& ks = table_->spec.keys[k];
  const std::string kc = keyColumn(k), sc = seqColumn(k);
  const char* past = forward ? " > " : " < ";
  p.bytes(from);
  std::string where;
  if (ks.duplicates) {
    where = "(" + kc + ", " + sc + ")" + past + "($1, $2)";
    p.integer(seq);
  } else {
    where = kc + past + "$1";
  }
  p.integer(asked);
  return selectSql(k, where, forward, slim) + (ks.duplicates ? " LIMIT $3" : " LIMIT $2");
}

void PostgresCursor::sendNextBatch() {
  const int last = batch_.rows() - 1;
  if (last < 0 || batch_.rows() < batch_asked_) return;  // this batch ended the file
  const size_t k = batch_key_;
  const int64_t seq = table_->spec.keys[k].duplicates ? batch_.integer(last, sequenceColumnOf(k, batch_slim_)) : 0;
  pg::Params p;
  const std::string from(batch_.bytes(last, keyColumnOf(k, batch_slim_)));
  const std::string sql = stepSql(k, batch_forward_, from, seq, next_batch_size_, batch_slim_, p);
  if (!db_->sendAhead(sql, p, this)) return;
  ahead_sent_ = true;
  ahead_slim_ = batch_slim_;
  ahead_serial_ = batch_serial_;
  ahead_asked_ = next_batch_size_;
  ahead_epoch_ = db_->epoch();
  ahead_writes_ = table_->writes;
}

int PostgresCursor::step(Op op, std::string& data, std::string& key, int key_number) {
  if (!positioned_) return status::kInvalidPositioning;
  const size_t k = static_cast<size_t>(key_number);
  const bool forward = op == Op::GetNext;
  const bool batch_valid = batchCurrent() && batch_at_position_ && batch_key_ == k && batch_forward_ == forward;
  if (batch_valid && batch_next_ >= batch_.rows() && batch_.rows() < batch_asked_) return status::kEndOfFile;
  if (!batch_valid || batch_next_ >= batch_.rows()) {
    batch_held_ = false;
    const bool still = db_->rowsHeldStill();
    if (!still || !batch_valid) next_batch_size_ = kFirstBatch;
    int asked = still ? next_batch_size_ : 1;
    // The batch sent ahead follows the position when the walk read this one to its end.
    pg::Result r;
    bool ahead = false;
    if (ahead_sent_) {
      ahead_sent_ = false;
      r = db_->takeAhead(this);
      ahead = batch_valid && still && r.ok() && ahead_serial_ == batch_serial_ && ahead_epoch_ == db_->epoch() &&
              ahead_writes_ == table_->writes;
      if (ahead) asked = ahead_asked_;
    }
    const std::string p_key = positionKey(k);
    // A lone row read where the rows may change carries every sequence, so its
    // position holds whatever follows; a snapshot's batch only the walked key's.
    const bool slim = ahead ? ahead_slim_ : still && db_->snapshotHeld();
    if (!ahead) {
      if (int st = needSequence(k); st != status::kOk) return st;
      pg::Params p;
      const std::string sql = stepSql(k, forward, p_key, sequences_[k], asked, slim, p);
      if (int st = db_->run(sql, p, r); st != status::kOk) return st;
    }
    if (r.rows() == 0) return status::kEndOfFile;
    adoptBatch(std::move(r), k, forward, asked, p_key, false, still, slim);
    batch_next_ = 0;
    if (still) {
      next_batch_size_ = std::min(next_batch_size_ * 2, kLargestBatch);
      // From the second batch on the walk is a long one: the next is sent now.
      if (batch_valid) sendNextBatch();
    }
  }
  // The server writes the batch sent ahead while the walk reads this one: taking
  // in what came, now and then, keeps it from stopping on a full socket.
  if (ahead_sent_ && batch_next_ % kTakeInEvery == kTakeInEvery - 1) db_->takeInArriving();
  const int st = takeRow(op, batch_, batch_next_++, batch_slim_, data, key, key_number);
  batch_at_position_ = true;
  if (st == status::kIoError) batch_held_ = false;  // the position stayed where it was
  return st;
}

bool PostgresCursor::batchCurrent() const {
  return batch_held_ && batch_epoch_ == db_->epoch() && batch_writes_ == table_->writes;
}

template <typename Write>
int PostgresCursor::write(Write attempt) {
  batch_held_ = false;
  int st = status::kOk;
  for (int tries = 0; tries < kWriteAttempts; ++tries) {
    ++table_->writes;
    st = attempt();
    const bool retry = st == status::kFileLocked && !db_->inTransaction() && db_->lastFailureWorthRetrying();
    if (!retry) break;
  }
  return st;
}

int PostgresCursor::insert(std::string& data, std::string& key, int key_number) {
  const FileSpec& spec = table_->spec;
  if (static_cast<int>(data.size()) < spec.record_length) return status::kDataBufferTooShort;
  const std::string record = data.substr(0, static_cast<size_t>(spec.record_length));
  // The row id and every duplicate key's sequence are the file's next number.
  std::string names = "id, rec, " + tableChecksumColumn(), values = "v, $1, $2";
  pg::Params p;
  p.bytes(record).integer(tableCopyChecksum(record));
  int param = 3;
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    names += ", " + keyColumn(k);
    values += ", $" + std::to_string(param++);
    p.bytes(spec.keys[k].extract(record));
  }
  for (size_t k = 0; k < spec.keys.size(); ++k)
    if (spec.keys[k].duplicates) {
      names += ", " + seqColumn(k);
      values += ", v";
    }
  const std::string sql = "INSERT INTO " + table_->table + " (" + names + ") SELECT " + values + " FROM nextval(" +
                          pg::literal(table_->sequence) + ") AS v RETURNING id";
  int64_t id = 0;
  const int st = write([&] {
    pg::Result r;
    if (int s = db_->writeCall(sql, p, r); s != status::kOk) return s;
    id = r.integer(0, 0);
    return status::kOk;
  });
  if (st != status::kOk) return st;
  row_ = id;
  record_ = record;
  positionIsStored();
  for (size_t k = 0; k < spec.keys.size(); ++k) sequences_[k] = spec.keys[k].duplicates ? id : 0;
  sequences_unread_ = sequences_lost_ = false;
  positioned_ = current_exists_ = true;
  key = positionKey(static_cast<size_t>(key_number));
  return status::kOk;
}

std::string PostgresCursor::updateSql(std::string_view old_record, const std::string& record, bool only_if_unchanged,
                                      pg::Params& p) const {
  const FileSpec& spec = table_->spec;
  std::string sets = "rec = $2, " + tableChecksumColumn() + " = $3";
  p.integer(row_).bytes(record).integer(tableCopyChecksum(record));
  int param = 4;
  bool fresh_needed = false;
  // The stored keys, not the new record's, decide which keys changed: a record
  // whose duplicate key changes goes to the end of its new duplicate chain.
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    std::string value = spec.keys[k].extract(record);
    if (value == spec.keys[k].extract(old_record)) continue;
    sets += ", " + keyColumn(k) + " = $" + std::to_string(param++);
    p.bytes(value);
    if (spec.keys[k].duplicates) {
      sets += ", " + seqColumn(k) + " = fresh.v";
      fresh_needed = true;
    }
  }
  std::string where = " WHERE id = $1";
  if (only_if_unchanged) {
    where += " AND rec = $" + std::to_string(param) + " AND " + tableChecksumColumn() + " = $" + std::to_string(param + 1);
    p.bytes(old_record).integer(tableCopyChecksum(old_record));
  }
  const std::string from = fresh_needed ? " FROM (SELECT nextval(" + pg::literal(table_->sequence) + ") AS v) fresh" : "";
  std::string returning;
  for (size_t k = 0; k < spec.keys.size(); ++k)
    if (spec.keys[k].duplicates) returning += std::string(returning.empty() ? "" : ", ") + seqColumn(k);
  return "UPDATE " + table_->table + " SET " + sets + from + where + (returning.empty() ? "" : " RETURNING " + returning);
}

void PostgresCursor::takeSequences(const pg::Result& r, std::vector<int64_t>& seqs) const {
  const FileSpec& spec = table_->spec;
  seqs.assign(spec.keys.size(), 0);
  int col = 0;
  for (size_t k = 0; k < spec.keys.size(); ++k)
    if (spec.keys[k].duplicates) seqs[k] = r.integer(0, col++);
}

int PostgresCursor::updateStored(const std::string& record, std::vector<int64_t>& seqs) {
  if (int st = db_->beginWrite(); st != status::kOk) return st;
  auto fail = [&](int st) {
    db_->rollbackWrite();
    return st;
  };
  pg::Params by_id;
  by_id.integer(row_);
  pg::Result stored;
  if (int st = db_->run("SELECT rec, " + tableChecksumColumn() + " FROM " + table_->table + " WHERE id = $1", by_id,
                        stored);
      st != status::kOk)
    return fail(st);
  if (stored.rows() == 0) return fail(status::kInvalidPositioning);
  const std::string_view old_record = stored.bytes(0, 0);
  // A stored row that fails its checksum is damaged: nothing is written over it.
  if (stored.integer(0, 1) != tableCopyChecksum(old_record)) return fail(status::kIoError);
  pg::Params p;
  pg::Result r;
  if (int st = db_->run(updateSql(old_record, record, false, p), p, r); st != status::kOk) return fail(st);
  if (r.affected() == 0) return fail(status::kInvalidPositioning);
  takeSequences(r, seqs);
  return db_->commitWrite();
}

int PostgresCursor::update(std::string& data, std::string& key, int key_number) {
  const FileSpec& spec = table_->spec;
  if (!current_exists_) return status::kInvalidPositioning;
  if (static_cast<int>(data.size()) < spec.record_length) return status::kDataBufferTooShort;
  const std::string record = data.substr(0, static_cast<size_t>(spec.record_length));
  if (deferrable(record)) return updateDeferred(record, key, key_number);
  std::vector<int64_t> seqs;
  bool updated = false;
  // The batch ahead of the position holds other rows than the one written: while
  // this Update leaves the batch's key as it is and nothing else writes meanwhile,
  // the batch stays good (a program's own transaction updating what it walks).
  const uint64_t epoch = db_->epoch();
  const bool keep_batch = batchCurrent() && spec.keys[batch_key_].extract(record) == positionKey(batch_key_);
  // Mostly the stored row is still the one this position read and checked against
  // its checksum then: an update of exactly that row (its record and checksum as
  // read) goes in one round trip. When it finds no such row, the row changed
  // behind the position, and the stored one is read, checked, then updated.
  int st = write([&] {
    pg::Params p;
    pg::Result r;
    if (int s = db_->writeCall(updateSql(record_, record, true, p), p, r); s != status::kOk) return s;
    if ((updated = r.affected() == 1)) takeSequences(r, seqs);
    return status::kOk;
  });
  if (st == status::kOk && !updated) st = write([&] { return updateStored(record, seqs); });
  if (st != status::kOk) return st;
  table_->patched.erase(row_);  // the row holds what this Update wrote
  record_ = record;
  positionIsStored();
  sequences_ = std::move(seqs);
  sequences_unread_ = sequences_lost_ = false;
  if (keep_batch && updated && db_->epoch() == epoch) {
    // So does the batch sent ahead, which follows it.
    if (ahead_sent_ && ahead_writes_ == batch_writes_) ahead_writes_ = table_->writes;
    batch_held_ = true;
    batch_writes_ = table_->writes;
    // Gets answer from the rows past the position only: the position's own row in
    // the batch is the record before this Update.
    batch_from_ = positionKey(batch_key_);
    batch_from_inclusive_ = false;
  }
  key = positionKey(static_cast<size_t>(key_number));
  return status::kOk;
}

bool PostgresCursor::deferrable(const std::string& record) const {
  if (!db_->canDefer() || position_epoch_ != db_->epoch() || position_writes_ != table_->writes) return false;
  for (const KeySpec& ks : table_->spec.keys)
    if (ks.extract(record) != ks.extract(record_)) return false;
  // Another handle's deferred Update of the same row since this position read it.
  const std::string* patched = patchedRecord(row_);
  return !patched || *patched == record_;
}

int PostgresCursor::updateDeferred(const std::string& record, std::string& key, int key_number) {
  pg::Params p;
  // Still only where the stored row is the position's record under its checksum:
  // where it is not, the Update changes no row and the transaction fails.
  if (int st = db_->deferWrite(updateSql(record_, record, true, p), p); st != status::kOk) return st;
  patch(row_, record);
  record_ = record;
  key = positionKey(static_cast<size_t>(key_number));
  return status::kOk;
}

const std::string* PostgresCursor::patchedRecord(int64_t row) const {
  if (table_->patched.empty() || table_->patched_epoch != db_->epoch()) return nullptr;
  const auto it = table_->patched.find(row);
  return it == table_->patched.end() ? nullptr : &it->second;
}

void PostgresCursor::patch(int64_t row, const std::string& record) {
  if (table_->patched_epoch != db_->epoch()) {
    table_->patched.clear();
    table_->patched_epoch = db_->epoch();
  }
  table_->patched[row] = record;
  if (table_->patched.size() > kPatchedRows) {
    // Past the bound the file's fetched rows are given up (fetched again, they show
    // the Updates), and the records with them.
    table_->patched.clear();
    ++table_->writes;
    positionIsStored();
  }
}

void PostgresCursor::positionIsStored() {
  position_epoch_ = db_->epoch();
  position_writes_ = table_->writes;
}

int PostgresCursor::remove() {
  if (!current_exists_) return status::kInvalidPositioning;
  pg::Params p;
  p.integer(row_);
  // The deleted row's sequences come back with it, so Get Next and Get Previous
  // on any key go on from its place.
  const std::string& returning = table_->sequence_columns;
  const std::string sql =
      "DELETE FROM " + table_->table + " WHERE id = $1" + (returning.empty() ? "" : " RETURNING " + returning);
  std::vector<int64_t> seqs;
  const int st = write([&] {
    pg::Result r;
    if (int s = db_->writeCall(sql, p, r); s != status::kOk) return s;
    if (r.affected() == 0) return status::kInvalidPositioning;
    takeSequences(r, seqs);
    return status::kOk;
  });
  if (st != status::kOk) return st;
  table_->patched.erase(row_);
  current_exists_ = false;
  sequences_ = std::move(seqs);
  sequences_unread_ = sequences_lost_ = false;
  return st;
}

int PostgresCursor::countRecords(long& count) {
  if (int st = db_->enterRead(); st != status::kOk) return st;
  pg::Result r;
  if (int st = db_->run("SELECT count(*) FROM " + table_->table, pg::Params(), r); st != status::kOk) return st;
  count = static_cast<long>(r.integer(0, 0));
  return status::kOk;
}

}  // namespace store
