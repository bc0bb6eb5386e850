#include "store/postgres_database.h"

#include <stdexcept>
#include <utility>

#include "store/postgres_cursor.h"
#include "store/layout.h"
#include "store/postgres_layout.h"

namespace store {

namespace {

uint64_t fnv1a(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The settings a store needs of its session: waits for another writer as long as
// the embedded engine does, and string literals that keep a DOS path's backslashes.
constexpr const char* kSessionSettings =
    "SET lock_timeout = 15000; SET standard_conforming_strings = on; SET client_min_messages = warning;"
    "SET default_transaction_isolation = 'read committed'";
static_assert(kBusyTimeoutMs == 15000, "the session's lock wait is the embedded engine's busy wait");

// A server that would acknowledge a commit it has not made durable is refused:
// a crash there loses what the program was told was written.
bool keepsCommitsDurable(pg::Connection& c) {
  pg::Result r = c.exec("SELECT current_setting('fsync'), current_setting('synchronous_commit')");
  if (!r.ok() || r.rows() != 1) return false;
  return r.bytes(0, 0) == "on" && r.bytes(0, 1) != "off";
}

}  // namespace

std::string schemaName(const std::string& dos_directory) {
  constexpr size_t kLongest = 63;  // the server cuts longer names
  if (dos_directory.size() <= kLongest) return dos_directory;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(dos_directory)));
  return dos_directory.substr(0, kLongest - 17) + "~" + hash;
}

PostgresDatabase::PostgresDatabase(std::unique_ptr<pg::Connection> connection, std::string schema)
    : connection_(std::move(connection)),
      schema_(pg::identifier(schema)),
      schema_name_(std::move(schema)),
      lock_key_(static_cast<int64_t>(fnv1a("ap-store " + schema_name_))),
      lock_sql_("SELECT pg_advisory_xact_lock(" + std::to_string(lock_key_) + ")") {}

PostgresDatabase::~PostgresDatabase() {
  connection_->dropDeferred();
  endSnapshot(false);
  if (in_transaction_ && !lost()) connection_->exec("ROLLBACK");
}

std::unique_ptr<PostgresDatabase> PostgresDatabase::open(const Location& where, bool create, int& result) {
  result = status::kManagerUnavailable;
  std::string error;
  auto connection = pg::Connection::open(where.conninfo, error);
  if (!connection || !keepsCommitsDurable(*connection) || !connection->exec(kSessionSettings).ok()) return nullptr;
  const std::string name = where.dos_directory.empty() ? where.directory.string() : where.dos_directory;
  std::unique_ptr<PostgresDatabase> db(new PostgresDatabase(std::move(connection), schemaName(name)));
  result = db->setUp(create);
  return result == status::kOk ? std::move(db) : nullptr;
}

int PostgresDatabase::setUp(bool create) {
  pg::Params p;
  p.text(schema_name_);
  pg::Result found;
  const std::string ask = "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = $1 AND tablename = '_files'";
  if (int st = run(ask, p, found); st != status::kOk) return st;
  if (found.rows() == 1) return pg::checkLayout(*this);
  if (!create) return status::kFileNotFound;
  // Made under the write lock: workstations that open a new directory together
  // wait for one another, and the later ones find it made.
  if (int st = beginLocked(); st != status::kOk) {
    execStatus("ROLLBACK");
    return st;
  }
  if (int st = execStatus(pg::createStoreSql(schema_)); st != status::kOk) {
    execStatus("ROLLBACK");
    return st;
  }
  pg::Result commit = connection_->exec("COMMIT");
  if (!commit.ok() || commit.command() != "COMMIT") return lost() ? status::kManagerUnavailable : status::kIoError;
  return status::kOk;
}

int PostgresDatabase::failureStatus(const pg::Result& r) {
  retryable_ = pg::worthRetrying(r);
  const int st = pg::statusOf(r, *connection_);
  if (st == status::kManagerUnavailable) lost_ = true;
  return st;
}

int PostgresDatabase::deferredStatus() {
  if (failed_status_ == status::kOk && connection_->deferredFailed()) {
    // Whatever the server said, the program can only give the transaction up: an
    // error of the kind it would act on (a repeated key, a lock) cannot come from a
    // deferred write, and one that changed no row means a store not as it was read.
    failed_status_ = lost() ? status::kManagerUnavailable : status::kIoError;
  }
  return failed_status_;
}

int PostgresDatabase::execStatus(const std::string& sql) {
  if (lost()) return status::kManagerUnavailable;
  if (failed_status_ != status::kOk) return failed_status_;
  pg::Result r = connection_->exec(sql);
  if (int st = deferredStatus(); st != status::kOk) return st;
  return r.ok() ? status::kOk : failureStatus(r);
}

int PostgresDatabase::deferWrite(const std::string& sql, const pg::Params& params) {
  if (lost()) return status::kManagerUnavailable;
  if (failed_status_ != status::kOk) return failed_status_;
  if (connection_->defer(sql, params, 1)) return status::kOk;
  // A statement the server would not prepare aborted the transaction.
  failed_status_ = lost() ? status::kManagerUnavailable : status::kIoError;
  return failed_status_;
}

int PostgresDatabase::run(const std::string& sql, const pg::Params& params, pg::Result& result) {
  if (lost()) return status::kManagerUnavailable;
  if (failed_status_ != status::kOk) return failed_status_;
  result = connection_->run(sql, params);
  if (int st = deferredStatus(); st != status::kOk) return st;
  if (result.ok()) return status::kOk;
  const int st = failureStatus(result);
  // A failed read ends the snapshot it aborted; the next Get takes a fresh one.
  endSnapshot(false);
  return st;
}

// The begin and the lock go to the server as one message: one round trip.
int PostgresDatabase::beginLocked() { return execStatus("BEGIN; " + lock_sql_); }

int PostgresDatabase::writeCall(const std::string& sql, const pg::Params& params, pg::Result& result) {
  static const std::string kBegin = "BEGIN", kCommit = "COMMIT", kSavepoint = "SAVEPOINT call",
                           kRelease = "RELEASE call";
  // A write reads and writes the latest state, never an old snapshot. The file it
  // writes is the caller's to mark changed (PgTable::writes): batches of the other
  // files stay good.
  endSnapshot(false);
  if (lost()) return status::kManagerUnavailable;
  retryable_ = false;
  if (in_transaction_) {
    if (failed_status_ != status::kOk) return failed_status_;
    std::vector<pg::Result> r = connection_->pipeline({{kSavepoint}, {sql, &params}, {kRelease}});
    if (int st = deferredStatus(); st != status::kOk) return st;
    for (const pg::Result& step : r)
      if (!step.ok()) {
        const int st = failureStatus(step);
        execStatus("ROLLBACK TO call; RELEASE call");
        return st;
      }
    result = std::move(r[1]);
    return status::kOk;
  }
  std::vector<pg::Result> r = connection_->pipeline({{kBegin}, {lock_sql_}, {sql, &params}, {kCommit}});
  // The first failure is the reason; the server skipped what followed it, and the
  // transaction it left aborted is rolled back.
  for (size_t i = 0; i < 3; ++i)
    if (!r[i].ok()) {
      const int st = failureStatus(r[i]);
      execStatus("ROLLBACK");
      return st;
    }
  const pg::Result& commit = r[3];
  if (commit.ok() && commit.command() == "COMMIT") {
    result = std::move(r[2]);
    return status::kOk;
  }
  if (lost()) return status::kManagerUnavailable;
  if (commit.ok()) return status::kIoError;  // the server rolled it back instead
  const int st = failureStatus(commit);
  execStatus("ROLLBACK");
  return st;
}

int PostgresDatabase::beginWrite() {
  endSnapshot(false);  // a write reads and writes the latest state, never an old snapshot
  ++epoch_;
  if (in_transaction_) return execStatus("SAVEPOINT call");
  in_write_ = true;
  if (int st = beginLocked(); st != status::kOk) {
    rollbackWrite();
    return st;
  }
  return status::kOk;
}

int PostgresDatabase::commitWrite() {
  ++epoch_;
  if (in_transaction_) {
    const int st = execStatus("RELEASE call");
    if (st != status::kOk) rollbackWrite();
    return st;
  }
  in_write_ = false;
  if (lost()) return status::kManagerUnavailable;
  pg::Result r = connection_->exec("COMMIT");
  if (r.ok() && r.command() == "COMMIT") return status::kOk;
  if (lost()) return status::kManagerUnavailable;
  if (r.ok()) return status::kIoError;  // the server rolled it back instead
  execStatus("ROLLBACK");
  return pg::statusOf(r, *connection_);
}

void PostgresDatabase::rollbackWrite() {
  ++epoch_;
  if (in_transaction_) {
    execStatus("ROLLBACK TO call; RELEASE call");
  } else if (in_write_) {
    in_write_ = false;
    execStatus("ROLLBACK");
  }
}

int PostgresDatabase::beginTransaction() {
  if (in_transaction_) return status::kTransactionActive;
  endSnapshot(false);
  if (int st = beginLocked(); st != status::kOk) {
    execStatus("ROLLBACK");
    return st;
  }
  connection_->clearDeferredFailure();
  failed_status_ = status::kOk;
  in_transaction_ = true;
  commit_failed_ = false;
  ++epoch_;
  return status::kOk;
}

int PostgresDatabase::commitTransaction() {
  // A commit the server refused ended the transaction there: asking again would
  // find no transaction and answer as if it had committed.
  if (commit_failed_) return status::kIoError;
  if (lost()) return status::kManagerUnavailable;
  // Every deferred write's result is known before the commit is sent: one that
  // failed leaves the transaction open, for the caller to abort.
  connection_->flushDeferred();
  if (int st = deferredStatus(); st != status::kOk) return st;
  pg::Result r = connection_->exec("COMMIT");
  ++epoch_;
  if (r.ok() && r.command() == "COMMIT") {
    in_transaction_ = false;
    return status::kOk;
  }
  commit_failed_ = true;
  if (lost()) return status::kManagerUnavailable;
  return r.ok() ? status::kIoError : pg::statusOf(r, *connection_);
}

int PostgresDatabase::abortTransaction() {
  if (!in_transaction_) return status::kNoTransaction;
  in_transaction_ = false;
  ++epoch_;
  connection_->dropDeferred();
  connection_->clearDeferredFailure();
  failed_status_ = status::kOk;
  return execStatus("ROLLBACK");
}

void PostgresDatabase::setSnapshotReads(bool on) {
  snapshot_reads_ = on;
  if (!on) releaseSnapshot();
}

int PostgresDatabase::enterRead() {
  if (lost()) return status::kManagerUnavailable;
  if (failed_status_ != status::kOk) return failed_status_;
  if (!snapshot_reads_ || snapshot_held_ || in_transaction_ || in_write_) return status::kOk;
  // The snapshot is the server's from the transaction's first statement on: its
  // BEGIN goes out with that statement, in the same round trip.
  static const std::string kBegin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
  if (!connection_->sendQuietly(kBegin))
    if (int st = execStatus(kBegin); st != status::kOk) return st;
  snapshot_held_ = true;
  ++epoch_;
  return status::kOk;
}

void PostgresDatabase::releaseSnapshot() { endSnapshot(true); }

void PostgresDatabase::endSnapshot(bool wait) {
  if (!snapshot_held_) return;
  snapshot_held_ = false;
  ++epoch_;
  // It wrote nothing; ending it lets the server forget its state.
  static const std::string kRollback = "ROLLBACK";
  std::vector<PostgresCursor*> readers;
  for (PostgresCursor* c : std::exchange(snapshot_readers_, {})) {
    c->snapshotEnding();
    if (c->positionSequencesUnread()) readers.push_back(c);
  }
  if (readers.empty() || lost()) {
    if (wait || !connection_->sendQuietly(kRollback)) execStatus(kRollback);
    return;
  }
  std::vector<pg::Params> params(readers.size());
  std::vector<pg::Step> steps;
  for (size_t i = 0; i < readers.size(); ++i) {
    params[i].integer(readers[i]->positionRow());
    steps.push_back({readers[i]->sequencesSql(), &params[i]});
  }
  steps.push_back({kRollback});
  std::vector<pg::Result> r = connection_->pipeline(steps);
  for (size_t i = 0; i < readers.size(); ++i) readers[i]->takePositionSequences(r[i]);
  // A failed read left the rollback skipped, the transaction aborted.
  if (!r.back().ok()) execStatus(kRollback);
}

void PostgresDatabase::forget(PostgresCursor* cursor) {
  std::erase(snapshot_readers_, cursor);
}

std::optional<FileSpec> PostgresDatabase::describe(const std::string& name) {
  pg::Params p;
  p.text(name);
  pg::Result r;
  if (run("SELECT record_length::int8, keys FROM " + schema_ + "._files WHERE name = $1", p, r) != status::kOk)
    throw std::runtime_error("cannot read the record store " + schema_name_ + ": " + r.message());
  if (r.rows() == 0) return std::nullopt;
  FileSpec spec;
  spec.name = name;
  spec.record_length = static_cast<int>(r.integer(0, 0));
  spec.keys = decodeKeys(r.bytes(0, 1));
  return spec;
}

std::vector<std::string> PostgresDatabase::fileNames() {
  pg::Result r;
  if (run("SELECT name FROM " + schema_ + "._files ORDER BY name COLLATE \"C\"", pg::Params(), r) != status::kOk)
    throw std::runtime_error("cannot read the record store " + schema_name_ + ": " + r.message());
  std::vector<std::string> names;
  for (int i = 0; i < r.rows(); ++i) names.emplace_back(r.bytes(i, 0));
  return names;
}

int PostgresDatabase::createFile(const FileSpec& spec) {
  if (!keysFitRecord(spec)) return status::kInvalidKeyNumber;
  try {
    if (describe(spec.name)) return status::kDuplicateKey;
  } catch (const std::exception&) {
    return lost() ? status::kManagerUnavailable : status::kIoError;
  }
  if (int st = beginWrite(); st != status::kOk) return st;
  auto fail = [&](int st) {
    rollbackWrite();
    return st;
  };
  try {
    // Asked again under the write lock: another workstation may have made it meanwhile.
    if (describe(spec.name)) return fail(status::kDuplicateKey);
  } catch (const std::exception&) {
    return fail(lost() ? status::kManagerUnavailable : status::kIoError);
  }
  if (int st = execStatus(pg::createFileSql(schema_, spec)); st != status::kOk) return fail(st);
  pg::Params p;
  p.text(spec.name).integer(spec.record_length).text(encodeKeys(spec.keys));
  pg::Result r;
  if (int st = run("INSERT INTO " + schema_ + "._files (name, record_length, keys) VALUES ($1, $2, $3)", p, r);
      st != status::kOk)
    return fail(st);
  return commitWrite();
}

int PostgresDatabase::addKeys(const FileSpec& wanted) {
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
    return fail(lost() ? status::kManagerUnavailable : status::kIoError);
  }
  if (!had) return fail(status::kFileNotFound);
  const size_t old_keys = had->keys.size();
  if (had->record_length != wanted.record_length || old_keys > wanted.keys.size() ||
      encodeKeys(had->keys) != encodeKeys({wanted.keys.begin(), wanted.keys.begin() + static_cast<long>(old_keys)}))
    return fail(status::kInvalidKeyNumber);
  if (old_keys == wanted.keys.size()) return fail(status::kOk);
  tables_.erase(wanted.name);
  if (int st = execStatus(pg::addKeysSql(schema_, *had, wanted)); st != status::kOk) return fail(st);
  pg::Params p;
  p.text(wanted.name).text(encodeKeys(wanted.keys));
  pg::Result r;
  if (int st = run("UPDATE " + schema_ + "._files SET keys = $2 WHERE name = $1", p, r); st != status::kOk)
    return fail(st);
  return commitWrite();
}

PgTable* PostgresDatabase::table(const std::string& name, int& result) {
  if (auto it = tables_.find(name); it != tables_.end()) {
    result = status::kOk;
    return it->second.get();
  }
  std::optional<FileSpec> spec;
  try {
    spec = describe(name);
  } catch (const std::exception&) {
    result = lost() ? status::kManagerUnavailable : status::kIoError;
    return nullptr;
  }
  if (!spec) {
    result = status::kFileNotFound;
    return nullptr;
  }
  auto t = std::make_unique<PgTable>();
  t->table = pg::tableName(schema_, name);
  t->sequence = pg::sequenceName(schema_, name);
  size_t duplicate_keys = 0;
  for (size_t k = 0; k < spec->keys.size(); ++k)
    if (spec->keys[k].duplicates) {
      t->sequence_columns += (duplicate_keys++ ? ", " : "") + seqColumn(k);
    }
  t->read_columns = "id, rec" + (duplicate_keys ? ", " + t->sequence_columns : "");
  t->sequences_sql = "SELECT " + (duplicate_keys ? t->sequence_columns : "1") + " FROM " + t->table + " WHERE id = $1";
  for (const KeySpec& ks : spec->keys)
    t->other_duplicate_keys.push_back(duplicate_keys > (ks.duplicates ? 1U : 0U));
  t->spec = std::move(*spec);
  result = status::kOk;
  return tables_.emplace(name, std::move(t)).first->second.get();
}

std::unique_ptr<Cursor> PostgresDatabase::openCursor(const std::string& name, int& result) {
  PgTable* t = table(name, result);
  if (!t) return nullptr;
  return std::make_unique<PostgresCursor>(*this, *t);
}

}  // namespace store
