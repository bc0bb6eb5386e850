#include "store/sqlite_database.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include "store/damage_checks.h"
#include "store/layout.h"
#include "store/record_checksum.h"
#include "store/sqlite_cursor.h"
#include "store/status.h"

namespace store {

namespace {

std::string quoteIdentifier(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// A catalogue that cannot be read is a damaged store, never a missing file.
[[noreturn]] void throwReadError(sqlite3* db, const std::filesystem::path& directory) {
  throw std::runtime_error("cannot read the record store in " + directory.string() + ": " + sqlite3_errmsg(db));
}

// The columns every read returns: the row id, the record, then the duplicate
// sequence of each duplicate key (so a handle can step on from any key).
std::string rowColumns(const FileSpec& spec) {
  std::string cols = "id, rec";
  for (size_t k = 0; k < spec.keys.size(); ++k)
    if (spec.keys[k].duplicates) cols += ", " + seqColumn(k);
  return cols;
}

// What a read on key k checks its copy of the record by: the key value as the
// index holds it, then (in a layout that has them) the checksum of that copy, the
// index entry's own on a duplicate key and the row's on a unique one (see
// Handle::takeRow).
std::string checkColumns(const Table& t, size_t k) {
  if (!kDamageChecks) return "";
  const std::string key = ", " + keyColumn(k);
  if (!t.checksums || t.stored_copies) return key;  // a stored copy carries its checksum
  return key + ", " + (t.spec.keys[k].duplicates ? indexChecksumColumn(k) : tableChecksumColumn());
}

// The columns of a read on key k: the row's, then those it is checked by. A
// stored copy carries the sequences: only the read key's own is read beside it,
// to be checked against the copy's, so a duplicate key's index serves the read alone.
std::string readColumns(const Table& t, size_t k) {
  if (!t.stored_copies) return rowColumns(t.spec) + checkColumns(t, k);
  return "id, rec" + (t.spec.keys[k].duplicates ? ", " + seqColumn(k) : std::string()) + checkColumns(t, k);
}

// The columns of a snapshot walk on key k: the record, the key's own duplicate
// sequence, then those it is checked by. The row id and the other keys' sequences
// cost a column each a record; the handle reads them once by the key, when a call
// needs them.
std::string scanColumns(const Table& t, size_t k) {
  std::string cols = "rec";
  if (t.spec.keys[k].duplicates) cols += ", " + seqColumn(k);
  return cols + checkColumns(t, k);
}

void prepareTable(sqlite3* db, Table& t) {
  const FileSpec& spec = t.spec;
  t.keys.clear();
  const std::string table = tableName(spec.name);
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    const std::string select = "SELECT " + readColumns(t, k) + " FROM " + table;
    const std::string kc = keyColumn(k), sc = seqColumn(k);
    const bool dup = spec.keys[k].duplicates;
    const std::string asc = dup ? kc + ", " + sc : kc;
    const std::string desc = dup ? kc + " DESC, " + sc + " DESC" : kc + " DESC";
    Table::KeyStatements ks;
    ks.first = Statement(db, select + " ORDER BY " + asc + " LIMIT 1");
    ks.last = Statement(db, select + " ORDER BY " + desc + " LIMIT 1");
    ks.equal = Statement(db, select + " WHERE " + kc + " = ?1 ORDER BY " + asc + " LIMIT 1");
    ks.greater_or_equal = Statement(db, select + " WHERE " + kc + " >= ?1 ORDER BY " + asc + " LIMIT 1");
    ks.greater = Statement(db, select + " WHERE " + kc + " > ?1 ORDER BY " + asc + " LIMIT 1");
    if (dup) {
      ks.next = Statement(db, select + " WHERE (" + kc + ", " + sc + ") > (?1, ?2) ORDER BY " + asc + " LIMIT 1");
      ks.previous = Statement(db, select + " WHERE (" + kc + ", " + sc + ") < (?1, ?2) ORDER BY " + desc + " LIMIT 1");
    } else {
      ks.next = Statement(db, select + " WHERE " + kc + " > ?1 ORDER BY " + asc + " LIMIT 1");
      ks.previous = Statement(db, select + " WHERE " + kc + " < ?1 ORDER BY " + desc + " LIMIT 1");
    }
    ks.position = Statement(db, "SELECT " + rowColumns(spec) + " FROM " + table + " WHERE " + kc + " = ?1" +
                                    (dup ? " AND " + sc + " = ?2" : std::string()));
    t.keys.push_back(std::move(ks));
  }
  // Insert: ?1 id, ?2 record, then each key column, then each duplicate sequence,
  // then the checksums (the row's, then each duplicate key's index entry's).
  std::string names = "id, rec", values = "?1, ?2";
  int param = 3;
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    names += ", " + keyColumn(k);
    values += ", ?" + std::to_string(param++);
  }
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    if (!spec.keys[k].duplicates) continue;
    names += ", " + seqColumn(k);
    values += ", ?" + std::to_string(param++);
  }
  if (t.checksums && !t.stored_copies) {
    names += ", " + tableChecksumColumn();
    values += ", ?" + std::to_string(param++);
    for (size_t k = 0; k < spec.keys.size(); ++k) {
      if (!spec.keys[k].duplicates) continue;
      names += ", " + indexChecksumColumn(k);
      values += ", ?" + std::to_string(param++);
    }
  }
  t.insert = Statement(db, "INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")");
  t.remove = Statement(db, "DELETE FROM " + table + " WHERE id = ?1");
  t.row_by_id = Statement(db, "SELECT " + rowColumns(spec) + (t.checksums && !t.stored_copies ? ", " + tableChecksumColumn() : "") +
                                  " FROM " + table + " WHERE id = ?1");
}

// Journal and sync modes, then the catalogue. Processes that open a directory
// whose store does not exist yet may all arrive at once: the catalogue is made
// under the write lock (BEGIN IMMEDIATE waits for the other writer), so a reader
// that found no catalogue cannot then fail to write because another was quicker.
// A store that has its catalogue is opened without writing, so an open never
// waits for another process's transaction.
//
// Reads keep SQLite's own page cache and do not map the file into memory: a read
// error on a mapped page ends the program on a signal instead of giving status 2,
// and mapping gains a walk little (bench/store_bench measures it).
//
// A store laid out by an earlier version is brought to the current layout here,
// at its first open (store/layout.h).
int setUpStore(sqlite3* db) {
  // Switching a new file to WAL takes it whole, and SQLite does not wait for that
  // lock through the busy timeout; so the switch is tried again for as long.
  int rc = SQLITE_BUSY;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  while ((rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr)) == SQLITE_BUSY &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous = FULL; PRAGMA cache_size = -16384;", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  bool has_catalogue = false;
  auto found = [](void* flag, int, char**, char**) {
    *static_cast<bool*>(flag) = true;
    return 0;
  };
  rc = sqlite3_exec(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '_files'", found,
                    &has_catalogue, nullptr);
  if (rc != SQLITE_OK) return rc;
  if (!has_catalogue) {
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // Asked again under the write lock: only the process that makes the catalogue
    // gives the store its layout version.
    has_catalogue = false;
    if (rc == SQLITE_OK)
      rc = sqlite3_exec(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '_files'", found,
                        &has_catalogue, nullptr);
    if (rc == SQLITE_OK && !has_catalogue) {
      const std::string create = "CREATE TABLE _files (name TEXT PRIMARY KEY, record_length INTEGER NOT NULL,"
                                 " keys TEXT NOT NULL, next_seq INTEGER NOT NULL DEFAULT 1);" +
                                 setLayoutVersionSql();
      rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    if (!has_catalogue) return SQLITE_OK;  // made here, in this layout
  }
  upgradeLayout(db);
  return SQLITE_OK;
}

}  // namespace

void Table::prepare(sqlite3* db, int layout_version) {
  layout = layout_version;
  checksums = hasChecksums(layout_version);
  stored_copies = hasStoredCopies(layout_version);
  slots.assign(spec.keys.size(), 0);
  sequence_count = 0;
  for (size_t k = 0; k < spec.keys.size(); ++k)
    if (spec.keys[k].duplicates) slots[k] = sequence_count++;
  updates_.clear();
  rewrite_ = Statement();
  prepareTable(db, *this);
}

void Table::storedCopy(std::string& to, std::string_view record, const std::vector<int64_t>& sequences) const {
  int64_t filed_under[8];  // a record file has at most a handful of keys
  size_t n = 0;
  for (size_t k = 0; k < spec.keys.size() && n < std::size(filed_under); ++k)
    if (spec.keys[k].duplicates) filed_under[n++] = sequences[k];
  makeStoredCopy(layout, to, record, filed_under, n);
}

std::string Table::recordSets(int& param) const {
  std::string sets = "rec = ?2";
  if (checksums && !stored_copies) {
    sets += ", " + tableChecksumColumn() + " = ?" + std::to_string(param++);
    for (size_t k = 0; k < spec.keys.size(); ++k)
      if (spec.keys[k].duplicates) sets += ", " + indexChecksumColumn(k) + " = ?" + std::to_string(param++);
  }
  return sets;
}

Statement& Table::update(sqlite3* db, unsigned changed_keys) {
  auto it = updates_.find(changed_keys);
  if (it != updates_.end()) return it->second;
  // ?1 id, ?2 record, then (in a layout that has them) the row's checksum and each
  // duplicate key's index entry's, then for each changed key its value and, for a
  // duplicate key, its new sequence.
  int param = 3;
  std::string sets = recordSets(param);
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    if (!(changed_keys & (1u << k))) continue;
    sets += ", " + keyColumn(k) + " = ?" + std::to_string(param++);
    if (spec.keys[k].duplicates) sets += ", " + seqColumn(k) + " = ?" + std::to_string(param++);
  }
  return updates_.emplace(changed_keys, Statement(db, "UPDATE " + tableName(spec.name) + " SET " + sets + " WHERE id = ?1"))
      .first->second;
}

Statement& Table::rewrite(sqlite3* db) {
  if (rewrite_.prepared()) return rewrite_;
  int param = 3;
  const std::string sets = recordSets(param);
  std::string where = "id = ?1 AND rec = ?" + std::to_string(param++);
  if (checksums && !stored_copies) where += " AND " + tableChecksumColumn() + " = ?" + std::to_string(param++);
  for (size_t k = 0; k < spec.keys.size(); ++k)
    if (spec.keys[k].duplicates) where += " AND " + seqColumn(k) + " = ?" + std::to_string(param++);
  rewrite_ = Statement(db, "UPDATE " + tableName(spec.name) + " SET " + sets + " WHERE " + where);
  return rewrite_;
}

Statement Table::scan(sqlite3* db, size_t k, bool forward, bool whole_rows) const {
  const std::string kc = keyColumn(k), sc = seqColumn(k);
  const std::string order = spec.keys[k].duplicates ? (forward ? kc + ", " + sc : kc + " DESC, " + sc + " DESC")
                                                    : (forward ? kc : kc + " DESC");
  return Statement(db, "SELECT " + (whole_rows ? readColumns(*this, k) : scanColumns(*this, k)) + " FROM " + tableName(spec.name) + " WHERE " + kc +
                           (forward ? " > ?1" : " < ?1") + " ORDER BY " + order);
}

Statement Table::scanDuplicates(sqlite3* db, size_t k, bool forward, bool whole_rows) const {
  const std::string kc = keyColumn(k), sc = seqColumn(k);
  return Statement(db, "SELECT " + (whole_rows ? readColumns(*this, k) : scanColumns(*this, k)) + " FROM " + tableName(spec.name) + " WHERE " + kc +
                           " = ?1 AND " + sc + (forward ? " > ?2 ORDER BY " + kc + ", " + sc
                                                        : " < ?2 ORDER BY " + kc + " DESC, " + sc + " DESC"));
}

std::string tableName(const std::string& file_name) { return quoteIdentifier("f_" + file_name); }

std::string indexName(const std::string& file_name, size_t k) {
  return quoteIdentifier("i_" + file_name + "_" + std::to_string(k));
}

int statusFromSqlite(int code) {
  switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return status::kOk;
    case SQLITE_CONSTRAINT:
      return status::kDuplicateKey;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return status::kFileLocked;
    default:
      return status::kIoError;
  }
}

SqliteDatabase::SqliteDatabase(sqlite3* db, std::filesystem::path directory) : db_(db), directory_(std::move(directory)) {
  begin_ = Statement(db_, "BEGIN IMMEDIATE");
  commit_ = Statement(db_, "COMMIT");
  rollback_ = Statement(db_, "ROLLBACK");
  savepoint_ = Statement(db_, "SAVEPOINT call");
  release_ = Statement(db_, "RELEASE call");
  rollback_to_ = Statement(db_, "ROLLBACK TO call");
  begin_read_ = Statement(db_, "BEGIN DEFERRED");
  layout_version_ = Statement(db_, "PRAGMA user_version");
  read_sequence_ = Statement(db_, "SELECT next_seq FROM _files WHERE name = ?1");
  write_sequence_ = Statement(db_, "UPDATE _files SET next_seq = ?2 WHERE name = ?1");
}

SqliteDatabase::~SqliteDatabase() {
  releaseSnapshot();
  if (in_transaction_) exec("ROLLBACK");
  tables_.clear();
  begin_ = Statement();
  commit_ = Statement();
  rollback_ = Statement();
  savepoint_ = Statement();
  release_ = Statement();
  rollback_to_ = Statement();
  begin_read_ = Statement();
  layout_version_ = Statement();
  read_sequence_ = Statement();
  write_sequence_ = Statement();
  sqlite3_close_v2(db_);
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::filesystem::path& directory, bool create, int& result) {
  std::error_code ec;
  const auto file = directory / kDatabaseFileName;
  if (!create && !std::filesystem::exists(file, ec)) {
    result = status::kFileNotFound;
    return nullptr;
  }
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    result = status::kIoError;
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  rc = setUpStore(db);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    result = statusFromSqlite(rc);
    return nullptr;
  }
  result = status::kOk;
  auto opened = std::unique_ptr<SqliteDatabase>(new SqliteDatabase(db, directory));
  if (!opened->readLayout()) {
    result = status::kIoError;
    return nullptr;
  }
  return opened;
}

int SqliteDatabase::storedLayout() {
  StatementUse use(layout_version_);
  return use->step() == SQLITE_ROW ? static_cast<int>(use->columnInt(0)) : 0;
}

bool SqliteDatabase::readLayout() {
  StatementUse use(layout_version_);
  if (use->step() != SQLITE_ROW) return false;
  layout_ = static_cast<int>(use->columnInt(0));
  return true;
}

// Under the write lock: a store that another process brought to a later layout
// since this connection read it gets this connection's statements afresh, so that
// nothing is written in the layout it had (a row without its checksums).
int SqliteDatabase::followLayout() {
  const int was = layout_;
  if (!readLayout()) return status::kIoError;
  if (layout_ == was) return status::kOk;
  try {
    for (auto& [name, t] : tables_) t->prepare(db_, layout_);
  } catch (const std::exception&) {
    return status::kIoError;
  }
  ++layout_changes_;
  return status::kOk;
}

int SqliteDatabase::exec(const char* sql) { return statusFromSqlite(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

int SqliteDatabase::createFile(const FileSpec& spec) {
  if (!keysFitRecord(spec)) return status::kInvalidKeyNumber;
  if (describe(spec.name)) return status::kDuplicateKey;
  const std::string sql = createFileSql(spec);
  if (int st = beginWrite(); st != status::kOk) return st;
  // Asked again under the write lock: another process may have made it meanwhile.
  if (describe(spec.name)) {
    rollbackWrite();
    return status::kDuplicateKey;
  }
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    Statement add(db_, "INSERT INTO _files (name, record_length, keys) VALUES (?1, ?2, ?3)");
    add.bindText(1, spec.name).bindInt(2, spec.record_length).bindText(3, encodeKeys(spec.keys));
    rc = add.step();
  }
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    rollbackWrite();
    return statusFromSqlite(rc);
  }
  return commitWrite();
}

int SqliteDatabase::addKeys(const FileSpec& wanted) {
  if (!keysFitRecord(wanted)) return status::kInvalidKeyNumber;
  if (int st = beginWrite(); st != status::kOk) return st;
  auto fail = [&](int st) {
    rollbackWrite();
    tables_.erase(wanted.name);
    return st;
  };
  std::optional<FileSpec> had;
  try {
    had = describe(wanted.name);
  } catch (const std::exception&) {
    return fail(status::kIoError);
  }
  if (!had) return fail(status::kFileNotFound);
  // The new keys are laid out as this version lays them out: a store still in an
  // earlier layout (another process was writing when it was opened) waits for a
  // later open, as a busy store does.
  if (layout_ != kLayoutVersion) return fail(status::kFileLocked);
  const size_t old_keys = had->keys.size();
  if (had->record_length != wanted.record_length || old_keys > wanted.keys.size() ||
      encodeKeys(had->keys) != encodeKeys({wanted.keys.begin(), wanted.keys.begin() + static_cast<long>(old_keys)}))
    return fail(status::kInvalidKeyNumber);
  if (old_keys == wanted.keys.size()) return fail(status::kOk);
  tables_.erase(wanted.name);
  const std::string table = tableName(wanted.name);
  if (sqlite3_exec(db_, addKeyColumnsSql(*had, wanted).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail(status::kIoError);
  try {
    // Rows in the order they were added: the new duplicate keys keep that order.
    Statement rows(db_, "SELECT id, rec FROM " + table + " ORDER BY id");
    // The counter as this transaction has it, which may be ahead of the catalogue.
    int64_t seq = 0;
    if (auto known = sequences_.find(wanted.name); known != sequences_.end()) {
      seq = known->second.next;
    } else {
      StatementUse next_seq(read_sequence_);
      next_seq->bindText(1, wanted.name);
      if (next_seq->step() != SQLITE_ROW) return fail(status::kIoError);
      seq = next_seq->columnInt(0);
    }
    // Each copy gets the new keys' sequences after its own, and its checksum over
    // them; a copy that failed its checksum before fails it after.
    std::string sets = "rec = ?2";
    int param = 3;
    for (size_t k = old_keys; k < wanted.keys.size(); ++k) {
      sets += ", " + keyColumn(k) + " = ?" + std::to_string(param++);
      if (wanted.keys[k].duplicates) sets += ", " + seqColumn(k) + " = ?" + std::to_string(param++);
    }
    size_t had_sequences = 0;
    for (const KeySpec& ks : had->keys) had_sequences += ks.duplicates;
    const size_t record_length = static_cast<size_t>(wanted.record_length);
    Statement fill(db_, "UPDATE " + table + " SET " + sets + " WHERE id = ?1");
    std::vector<int64_t> sequences;
    std::string copy;
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
      const std::string_view stored = rows.columnBlob(1);
      const bool whole = storedCopyHolds(layout_, stored, record_length, had_sequences);
      if (stored.size() != storedCopyLength(layout_, record_length, had_sequences)) return fail(status::kIoError);
      const std::string_view record = stored.substr(0, record_length);
      sequences.clear();
      for (size_t i = 0; i < had_sequences; ++i) sequences.push_back(storedSequence(stored, record_length, i));
      fill.bindInt(1, rows.columnInt(0));
      param = 3;
      for (size_t k = old_keys; k < wanted.keys.size(); ++k) {
        const std::string key = wanted.keys[k].extract(record);
        fill.bindBlob(param++, key);
        if (wanted.keys[k].duplicates) {
          sequences.push_back(seq);
          fill.bindInt(param++, seq++);
        }
      }
      makeStoredCopy(layout_, copy, record, sequences.data(), sequences.size(), whole);
      fill.bindBlob(2, copy);
      const int done = fill.step();
      fill.reset();
      if (done != SQLITE_DONE) return fail(statusFromSqlite(done));
    }
    if (rc != SQLITE_DONE) return fail(statusFromSqlite(rc));
    rows.reset();
    if ((rc = sqlite3_exec(db_, indexKeysSql(*had, wanted).c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK)
      return fail(statusFromSqlite(rc));
    Statement shape(db_, "UPDATE _files SET keys = ?2, next_seq = ?3 WHERE name = ?1");
    shape.bindText(1, wanted.name).bindText(2, encodeKeys(wanted.keys)).bindInt(3, seq);
    if ((rc = shape.step()) != SQLITE_DONE) return fail(statusFromSqlite(rc));
    // Kept as taken: should the catalogue's write be undone, the counter is still never behind.
    sequences_[wanted.name] = Sequence{seq, true};
  } catch (const std::exception&) {
    return fail(status::kIoError);
  }
  return commitWrite();
}

std::optional<FileSpec> SqliteDatabase::describe(const std::string& name) {
  Statement q(db_, "SELECT record_length, keys FROM _files WHERE name = ?1");
  q.bindText(1, name);
  const int rc = q.step();
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) throwReadError(db_, directory_);
  FileSpec spec;
  spec.name = name;
  spec.record_length = static_cast<int>(q.columnInt(0));
  auto keys = q.columnBlob(1);
  spec.keys = decodeKeys(keys);
  return spec;
}

std::vector<std::string> SqliteDatabase::fileNames() {
  Statement q(db_, "SELECT name FROM _files ORDER BY name");
  std::vector<std::string> names;
  int rc;
  while ((rc = q.step()) == SQLITE_ROW) names.emplace_back(q.columnBlob(0));
  if (rc != SQLITE_DONE) throwReadError(db_, directory_);
  return names;
}

std::unique_ptr<Cursor> SqliteDatabase::openCursor(const std::string& name, int& result) {
  return SqliteCursor::open(*this, name, result);
}

Table* SqliteDatabase::table(const std::string& name, int& result) {
  if (auto it = tables_.find(name); it != tables_.end()) {
    result = status::kOk;
    return it->second.get();
  }
  std::optional<FileSpec> spec;
  try {
    spec = describe(name);
  } catch (const std::exception&) {
    result = status::kIoError;
    return nullptr;
  }
  if (!spec) {
    result = status::kFileNotFound;
    return nullptr;
  }
  auto t = std::make_unique<Table>();
  t->spec = std::move(*spec);
  try {
    t->prepare(db_, layout_);
    // The statements are prepared at their first use; the insert names every
    // column of the file's table, so a table or column that is not there fails the
    // open instead of a later call.
    t->insert.prepare();
  } catch (const std::exception&) {
    result = status::kIoError;
    return nullptr;
  }
  result = status::kOk;
  return tables_.emplace(name, std::move(t)).first->second.get();
}

namespace {
int run(Statement& s) {
  StatementUse use(s);
  return statusFromSqlite(use->step());
}
}  // namespace

void SqliteDatabase::setPageCacheSize(int mib) {
  // Negative: a size in KiB rather than a number of pages. The cache grows only as
  // far as the pages the program touches.
  const std::string pragma = "PRAGMA cache_size = -" + std::to_string(mib * 1024);
  sqlite3_exec(db_, pragma.c_str(), nullptr, nullptr, nullptr);
}

void SqliteDatabase::setSnapshotReads(bool on) {
  snapshot_reads_ = on;
  if (!on) releaseSnapshot();
}

int SqliteDatabase::enterRead() {
  if (!snapshot_reads_ || snapshot_held_ || in_transaction_ || !sqlite3_get_autocommit(db_)) return status::kOk;
  // A deferred begin takes no lock; the Get's own first step fixes the snapshot.
  int st = run(begin_read_);
  if (st != status::kOk) return st;
  snapshot_held_ = true;
  ++snapshot_number_;
  return status::kOk;
}

void SqliteDatabase::readBeforeSnapshotEnds(SnapshotReader& reader) { snapshot_readers_.push_back(&reader); }

void SqliteDatabase::forget(SnapshotReader& reader) { std::erase(snapshot_readers_, &reader); }

void SqliteDatabase::releaseSnapshot() {
  if (!snapshot_held_) return;
  for (SnapshotReader* reader : std::exchange(snapshot_readers_, {})) reader->beforeSnapshotEnds();
  snapshot_held_ = false;
  // A statement left stepping (a handle's scan) would keep the read lock past the
  // commit, so every one is reset first.
  for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s))
    if (sqlite3_stmt_busy(s)) sqlite3_reset(s);
  if (run(commit_) != status::kOk && !sqlite3_get_autocommit(db_)) run(rollback_);
}

int SqliteDatabase::beginTransaction() {
  if (in_transaction_) return status::kTransactionActive;
  releaseSnapshot();
  sequences_.clear();  // counted in an earlier transaction: others may have written since
  int st = run(begin_);
  if (st == status::kOk) st = followLayout();
  ++snapshot_number_;
  if (st == status::kOk) in_transaction_ = true;
  else if (!sqlite3_get_autocommit(db_)) run(rollback_);
  return st;
}

// The walks stepped inside a transaction end with it: one left stepping would go
// on reading the transaction's state after others wrote.
void SqliteDatabase::endWalks() {
  for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s))
    if (sqlite3_stmt_busy(s)) sqlite3_reset(s);
  ++snapshot_number_;
}

int SqliteDatabase::commitTransaction() {
  endWalks();
  // A commit that fails leaves the transaction open, as SQLite's does: the caller aborts it.
  int st = writeSequences();
  if (st == status::kOk) st = run(commit_);
  if (st == status::kOk) {
    in_transaction_ = false;
    sequences_.clear();
  }
  return st;
}

int SqliteDatabase::abortTransaction() {
  if (!in_transaction_) return status::kNoTransaction;
  endWalks();
  in_transaction_ = false;
  sequences_.clear();
  return run(rollback_);
}

int SqliteDatabase::takeSequence(const std::string& name, int64_t& value) {
  auto it = sequences_.find(name);
  if (it == sequences_.end()) {
    StatementUse use(read_sequence_);
    use->bindText(1, name);
    const int rc = use->step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? status::kIoError : statusFromSqlite(rc);
    it = sequences_.emplace(name, Sequence{use->columnInt(0), false}).first;
  }
  value = it->second.next++;
  it->second.taken = true;
  if (in_transaction_) call_sequences_.push_back(&it->second);
  return status::kOk;
}

int SqliteDatabase::writeSequences() {
  for (auto& [name, seq] : sequences_) {
    if (!seq.taken) continue;
    StatementUse use(write_sequence_);
    use->bindText(1, name).bindInt(2, seq.next);
    if (int st = statusFromSqlite(use->step()); st != status::kOk) return st;
    seq.taken = false;
  }
  return status::kOk;
}

int SqliteDatabase::beginWrite(bool one_statement) {
  releaseSnapshot();  // a write reads and writes the latest state, never an old snapshot
  if (in_transaction_) {  // the transaction's begin followed the layout
    call_sequences_.clear();
    call_savepoint_ = !one_statement;
    return call_savepoint_ ? run(savepoint_) : status::kOk;
  }
  sequences_.clear();
  int st = run(begin_);
  if (st == status::kOk) st = followLayout();
  if (st != status::kOk) rollbackWrite();
  return st;
}

int SqliteDatabase::commitWrite() {
  if (in_transaction_) {
    const int st = call_savepoint_ ? run(release_) : status::kOk;
    if (st != status::kOk) rollbackWrite();
    call_sequences_.clear();
    call_savepoint_ = false;
    return st;
  }
  int st = writeSequences();
  if (st == status::kOk) st = run(commit_);
  if (st != status::kOk) rollbackWrite();
  sequences_.clear();
  return st;
}

// Inside a transaction a failed call gives back the sequences it took, so the
// records after it are numbered as if it had not been made; outside one the
// counters go with the transaction.
void SqliteDatabase::rollbackWrite() {
  ++snapshot_number_;  // a walk goes on from its position afresh
  if (in_transaction_) {
    for (Sequence* seq : call_sequences_) --seq->next;
    call_sequences_.clear();
    if (call_savepoint_) {
      run(rollback_to_);
      run(release_);
    }
    call_savepoint_ = false;
  } else {
    sequences_.clear();
    if (!sqlite3_get_autocommit(db_)) run(rollback_);
  }
}

}  // namespace store
