/*
 * Turns record-file operations into SQL on the object's own connection. The constructor connects,
 * makes the tables when they are missing and stops commits waiting for the disk. A replacement
 * then runs begin(), add() for its records and commit(), a removal beginRemoval() and commit();
 * both wait for the disk again. in_transaction_ ties these calls together, so that rollback() acts
 * only on a transaction still open.
 */
#include "store/server_work_file.h"

#include <cerrno>
#include <system_error>

#include "store/postgres_connection.h"
#include "store/postgres_database.h"

namespace store {

namespace {

// The work-file tables of a schema are made by the first workstation that needs
// them, under a transaction-scoped advisory lock so two making them at once do not
// collide.
constexpr int64_t kMakingTheTablesKey = 0x41505746494C45;  // "APWFILE"

[[noreturn]] void failed(const std::string& what, const std::string& name, const std::string& why) {
  throw std::system_error(EIO, std::generic_category(), what + " " + name + ": " + why);
}

}  // namespace

ServerWorkFile::ServerWorkFile(const Location& folder, std::string name) : name_(std::move(name)) {
  std::string error;
  connection_ = pg::Connection::open(folder.conninfo, error);
  if (!connection_) failed("cannot reach the server for", name_, error);
  const std::string schema = pg::identifier(schemaName(folder.dos_directory));
  files_ = schema + "._work_files";
  records_ = schema + "._work_records";
  pg::Params p;
  p.text(records_);
  // to_regclass gives NULL, not an error, for a missing table. The records table references the
  // files table, so finding it proves both.
  pg::Result there = connection_->run("SELECT to_regclass($1) IS NOT NULL", p);
  if (!there.ok()) failed("cannot open", name_, there.message());
  exec("SET synchronous_commit = off", "cannot open");
  if (there.rows() == 1 && !there.bytes(0, 0).empty() && there.bytes(0, 0)[0] != 0) return;
  exec("SET client_min_messages = warning; BEGIN; SELECT pg_advisory_xact_lock(" +
           std::to_string(kMakingTheTablesKey) + "); CREATE SCHEMA IF NOT EXISTS " + schema +
           "; CREATE TABLE IF NOT EXISTS " + files_ +
           " (name text PRIMARY KEY, record_length integer NOT NULL); CREATE TABLE IF NOT EXISTS " + records_ +
           " (name text NOT NULL REFERENCES " + files_ +
           " ON DELETE CASCADE, n bigint NOT NULL, rec bytea NOT NULL, PRIMARY KEY (name, n)); COMMIT",
       "cannot make the work files of");
}

ServerWorkFile::~ServerWorkFile() = default;

// After a failure inside BEGIN the session refuses further statements until ROLLBACK; with no
// transaction open, ROLLBACK only draws a warning.
void ServerWorkFile::exec(const std::string& sql, const char* what) {
  pg::Result r = connection_->exec(sql);
  if (!r.ok()) {
    const std::string why = r.message();
    connection_->exec("ROLLBACK");
    in_transaction_ = false;
    failed(what, name_, why);
  }
}

bool ServerWorkFile::exists() {
  pg::Params p;
  p.text(name_);
  pg::Result r = connection_->run("SELECT 1 FROM " + files_ + " WHERE name = $1", p);
  if (!r.ok()) failed("cannot look for", name_, r.message());
  return r.rows() == 1;
}

// With `empty`, an existing row is updated, not skipped, because RETURNING gives no row for a
// skipped conflict and the DELETE would then match nothing. Without it an existing file keeps its
// old record length.
void ServerWorkFile::make(int record_length, bool empty) {
  pg::Params p;
  p.text(name_).integer(record_length);
  // Emptying and making are one statement, so no moment shows the file half made.
  const std::string sql =
      empty ? "WITH made AS (INSERT INTO " + files_ +
                  " (name, record_length) VALUES ($1, $2::int8) ON CONFLICT (name) DO UPDATE SET record_length = "
                  "EXCLUDED.record_length RETURNING name) DELETE FROM " + records_ +
                  " WHERE name = (SELECT name FROM made)"
            : "INSERT INTO " + files_ + " (name, record_length) VALUES ($1, $2::int8) ON CONFLICT (name) DO NOTHING";
  pg::Result r = connection_->run(sql, p);
  if (!r.ok()) failed(empty ? "cannot empty" : "cannot open", name_, r.message());
}

void ServerWorkFile::drop() {
  pg::Params p;
  p.text(name_);
  pg::Result r = connection_->run("DELETE FROM " + files_ + " WHERE name = $1", p);
  if (!r.ok()) failed("cannot delete", name_, r.message());
}

// The highest record number, not the number of rows: records 1 and 5 alone give 5, and a missing
// or empty file gives 0.
long ServerWorkFile::recordCount() {
  pg::Params p;
  p.text(name_);
  pg::Result r = connection_->run("SELECT coalesce(max(n), 0)::int8 FROM " + records_ + " WHERE name = $1", p);
  if (!r.ok() || r.rows() != 1) failed("cannot examine", name_, r.message());
  return static_cast<long>(r.integer(0, 0));
}

std::optional<std::string> ServerWorkFile::read(long n) {
  pg::Params p;
  p.text(name_).integer(n);
  pg::Result r = connection_->run("SELECT rec FROM " + records_ + " WHERE name = $1 AND n = $2", p);
  if (!r.ok()) failed("cannot read", name_, r.message());
  if (r.rows() == 0) return std::nullopt;
  return std::string(r.bytes(0, 0));
}

// With 3 records, writing n = 6 generates 4 to 6: blanks at 4 and 5, the record at 6. Writing n =
// 2 takes least(2, 4) = 2, a single row that replaces the old one.
void ServerWorkFile::write(long n, const std::string& record, int record_length) {
  pg::Params p;
  p.text(name_).integer(n).bytes(record).bytes(std::string(static_cast<size_t>(record_length), ' '));
  // Record n and, past the old end, the blank records before it, in one statement.
  const std::string sql = "INSERT INTO " + records_ +
                          " (name, n, rec) SELECT $1, g, CASE WHEN g = $2 THEN $3 ELSE $4 END FROM generate_series("
                          "least($2, (SELECT coalesce(max(n), 0) + 1 FROM " + records_ +
                          " WHERE name = $1)), $2) AS g ON CONFLICT (name, n) DO UPDATE SET rec = EXCLUDED.rec";
  pg::Result r = connection_->run(sql, p);
  if (!r.ok()) failed("cannot write", name_, r.message());
}

// A transaction that changed nothing has no commit record to wait for, so pg_current_xact_id()
// assigns it an id, which makes COMMIT write one and wait.
void ServerWorkFile::flush() {
  // A commit that waits for the disk waits for every commit of the session before it.
  exec("BEGIN; SET LOCAL synchronous_commit = on; SELECT pg_current_xact_id(); COMMIT", "cannot flush");
}

void ServerWorkFile::begin(int record_length) {
  exec("BEGIN; SET LOCAL synchronous_commit = on", "cannot replace");
  in_transaction_ = true;
  make(record_length, true);
}

void ServerWorkFile::beginRemoval() {
  exec("BEGIN; SET LOCAL synchronous_commit = on", "cannot delete");
  in_transaction_ = true;
  drop();
}

// A failed INSERT rolls back the whole replacement, so the old file stays as it was; a record
// number added twice is such a failure.
void ServerWorkFile::add(long n, const std::string& record) {
  pg::Params p;
  p.text(name_).integer(n).bytes(record);
  pg::Result r = connection_->run("INSERT INTO " + records_ + " (name, n, rec) VALUES ($1, $2, $3)", p);
  if (!r.ok()) {
    const std::string why = r.message();
    rollback();
    failed("cannot write", name_, why);
  }
}

void ServerWorkFile::commit() {
  in_transaction_ = false;
  pg::Result r = connection_->exec("COMMIT");
  // PostgreSQL answers COMMIT of an already failed transaction with a ROLLBACK tag and no error,
  // so the tag is checked as well.
  if (!r.ok() || r.command() != "COMMIT") failed("cannot put in place", name_, r.ok() ? "rolled back" : r.message());
}

// Does nothing once commit() or a failed add() has cleared the flag, so it may be called after
// either.
void ServerWorkFile::rollback() {
  if (!in_transaction_) return;
  in_transaction_ = false;
  connection_->exec("ROLLBACK");
}

}  // namespace store
