#include "store/server_lock_service.h"

#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "store/postgres_connection.h"
#include "store/postgres_database.h"

namespace store {

namespace {

// A lock is held by one session and the server frees it with that session: the
// server checks for a client gone in the middle of a statement every 10 s, and an
// idle session's peer is probed after 20 s of silence, every 5 s, given up after 4
// probes; a dead holder's lock goes within a minute either way.
constexpr const char* kSessionSetup =
    "SET client_connection_check_interval = 10000; SET tcp_keepalives_idle = 20;"
    "SET tcp_keepalives_interval = 5; SET tcp_keepalives_count = 4; SET client_min_messages = warning";

// Who holds which lock, beside the lock itself. Made under a transaction-scoped
// advisory lock so that two workstations making it at once do not collide.
constexpr const char* kHoldersTable = "public.ap_lock_holders";
constexpr int64_t kMakingTheTableKey = 0x41504C4F434B53;  // "APLOCKS"

[[noreturn]] void refused(const std::string& what, const std::string& why) {
  throw std::runtime_error(what + ": " + why);
}

std::unique_ptr<pg::Connection> reach(const std::string& conninfo) {
  std::string error;
  auto c = pg::Connection::open(withKeepalives(conninfo), error);
  if (!c) refused("cannot reach the lock server", error);
  return c;
}

bool isTrue(const pg::Result& r) { return r.rows() == 1 && !r.bytes(0, 0).empty() && r.bytes(0, 0)[0] != 0; }

}  // namespace

std::string withKeepalives(const std::string& conninfo) {
  const bool uri = conninfo.starts_with("postgresql://") || conninfo.starts_with("postgres://");
  if (!uri) return conninfo + " keepalives=1 keepalives_idle=20 keepalives_interval=5 keepalives_count=4";
  const char join = conninfo.find('?') == std::string::npos ? '?' : '&';
  return conninfo + join + "keepalives=1&keepalives_idle=20&keepalives_interval=5&keepalives_count=4";
}

int64_t serverLockKey(const LockRequestBlock& block) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a over the three hashes
  for (size_t i = 1; i < block.size(); ++i) {
    h ^= block[i];
    h *= 1099511628211ull;
  }
  return static_cast<int64_t>(h & 0x7FFFFFFFFFFFFFFFull);
}

ServerLockService::ServerLockService(std::string conninfo, std::string holder, std::chrono::milliseconds wait,
                                     WhileAFatalScreenWaits on_fatal_screen)
    : conninfo_(std::move(conninfo)), holder_(std::move(holder)), wait_(wait) {
  if (on_fatal_screen == WhileAFatalScreenWaits::Release) releaseBeforeAFatalScreen(this);
}

ServerLockService::ServerLockService(PostgresDatabase& store, std::string holder, std::chrono::milliseconds wait,
                                     WhileAFatalScreenWaits on_fatal_screen)
    : store_(&store), holder_(std::move(holder)), wait_(wait) {
  if (on_fatal_screen == WhileAFatalScreenWaits::Release) releaseBeforeAFatalScreen(this);
}

ServerLockService::~ServerLockService() {
  forgetBeforeAFatalScreen(this);
  unlock();
}

void ServerLockService::connect() {
  if (store_) {
    // A lock waited for inside a transaction would hold the store for writing.
    if (store_->inTransaction()) throw std::logic_error("the check-book lock is taken outside a record transaction");
    // Its statements run outside any read snapshot of the store too.
    store_->releaseSnapshot();
    if (store_->lost()) {
      held_ = false;  // the session took its lock with it
      refused("cannot lock on the server", "the connection to the server was lost");
    }
    connection_ = &store_->session();
  } else if (!own_ || own_->lost()) {
    held_ = false;  // a lost session took its lock with it
    own_ = reach(conninfo_);
    connection_ = own_.get();
    set_up_ = false;
  }
  if (!set_up_) setUpSession();
}

void ServerLockService::setUpSession() {
  if (pg::Result r = connection_->exec(kSessionSetup); !r.ok()) refused("cannot set up the lock session", r.message());
  const std::string make = std::string("BEGIN; SELECT pg_advisory_xact_lock(") + std::to_string(kMakingTheTableKey) +
                           "); CREATE TABLE IF NOT EXISTS " + kHoldersTable +
                           " (key bigint PRIMARY KEY, lock_id text NOT NULL, holder text NOT NULL,"
                           " backend_pid integer NOT NULL); COMMIT";
  if (pg::Result r = connection_->exec(make); !r.ok()) {
    connection_->exec("ROLLBACK");
    refused("cannot make the lock holders' table", r.message());
  }
  set_up_ = true;
}

void ServerLockService::lock(LockRequestBlock& block) {
  unlock();
  connect();
  const int64_t key = serverLockKey(block);
  pg::Params p;
  p.integer(key);
  const auto deadline = std::chrono::steady_clock::now() + wait_;
  for (;;) {
    pg::Result r = connection_->run("SELECT pg_try_advisory_lock($1)", p);
    if (!r.ok()) refused("cannot lock on the server", r.message());
    if (isTrue(r)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      block[0] = 0;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  held_ = true;
  key_ = key;
  // Who holds it, for the administrator; the lock itself is the advisory lock.
  pg::Params who;
  who.integer(key).text(lockId(block)).text(holder_ + " pid " + std::to_string(getpid()));
  connection_->run(std::string("INSERT INTO ") + kHoldersTable +
                       " VALUES ($1, $2, $3, pg_backend_pid()) ON CONFLICT (key) DO UPDATE SET"
                       " lock_id = EXCLUDED.lock_id, holder = EXCLUDED.holder, backend_pid = EXCLUDED.backend_pid",
                   who);
  block[0] = 1;
}

void ServerLockService::unlock() {
  if (!held_) return;
  held_ = false;
  if (connection_->lost()) return;  // the server let go of it with the session
  if (store_ && !store_->inTransaction()) store_->releaseSnapshot();
  pg::Params p;
  p.integer(key_);
  connection_->run("SELECT pg_advisory_unlock($1)", p);
}

std::vector<LockHolder> serverLockHolders(const std::string& conninfo) {
  const auto c = reach(conninfo);
  // A row counts only while the session that wrote it holds the advisory lock: a
  // bigint key shows in pg_locks as its high and low 32 bits.
  const std::string sql = std::string("SELECT h.lock_id, h.holder FROM ") + kHoldersTable +
                          " h JOIN pg_locks l ON l.locktype = 'advisory' AND l.granted AND l.objsubid = 1"
                          " AND l.pid = h.backend_pid AND l.classid = (h.key >> 32)::oid"
                          " AND l.objid = (h.key & 4294967295)::oid"
                          " AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())"
                          " ORDER BY h.lock_id";
  const pg::Result r = c->exec(sql);
  std::vector<LockHolder> held;
  if (!r.ok()) {
    if (r.sqlState() == "42P01") return held;  // no lock was ever taken here
    refused("cannot list the server's locks", r.message());
  }
  for (int i = 0; i < r.rows(); ++i) held.push_back({std::string(r.bytes(i, 0)), std::string(r.bytes(i, 1))});
  return held;
}

}  // namespace store
