#pragma once
// The lock service of an installation whose store is on a database server: the
// check-book and check-batch locks of every workstation of the installation are
// session advisory locks of the server's database, so two desks exclude each
// other wherever they run. A service holds its lock either on a connection of
// its own or, for a lock that guards the writes of one store (the check book's),
// on that store's own session, so that the lock and the store's transactions end
// together: a posting whose lock was taken from it (an administrator ending the
// session, a network fault of that one connection) can no longer commit. The
// server lets go of the lock the moment its connection ends, and the connection
// is set up so that the server notices within a minute a holder that died or
// lost its network without closing it (TCP keepalives, and the server checking
// for a gone client while a statement runs).
//
// The holder's description is kept in a small table beside the lock, written on
// the lock's connection; `serverLockHolders` lists a row only while the backend
// that wrote it still holds the lock, so a dead holder's row shows nothing.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/lock_service.h"

namespace store {

namespace pg {
class Connection;
}
class PostgresDatabase;

class ServerLockService : public LockService {
 public:
  // `conninfo` the installation's libpq connection string; `holder` and `wait` as
  // for the local service. The server is reached at the first lock().
  ServerLockService(std::string conninfo, std::string holder, std::chrono::milliseconds wait,
                    WhileAFatalScreenWaits on_fatal_screen = WhileAFatalScreenWaits::Hold);
  // The lock on the session of `store`, which must outlive the service. It is
  // taken and let go outside the store's transactions (a lock() inside one is a
  // program error); once the store's connection is lost, lock() throws: nothing
  // reconnects, so nothing guarded goes on without it.
  ServerLockService(PostgresDatabase& store, std::string holder, std::chrono::milliseconds wait,
                    WhileAFatalScreenWaits on_fatal_screen = WhileAFatalScreenWaits::Hold);
  ~ServerLockService() override;
  ServerLockService(const ServerLockService&) = delete;
  ServerLockService& operator=(const ServerLockService&) = delete;

  // Throws std::runtime_error when the server cannot be reached or refuses.
  void lock(LockRequestBlock& block) override;
  void unlock() override;

  // The session that holds the lock (nullptr before the first lock()): work done
  // on it ends, with the lock, when the session does.
  pg::Connection* session() { return connection_; }

 private:
  void connect();
  void setUpSession();

  std::string conninfo_;
  PostgresDatabase* store_ = nullptr;  // the store whose session holds the lock, if any
  std::string holder_;
  std::chrono::milliseconds wait_;
  std::unique_ptr<pg::Connection> own_;
  pg::Connection* connection_ = nullptr;
  bool set_up_ = false;
  bool held_ = false;
  int64_t key_ = 0;
};

// The advisory-lock key of a request block: its three hashes folded into 63 bits.
int64_t serverLockKey(const LockRequestBlock& block);

// The locks held right now on the server `conninfo` names, by lock id. Throws
// std::runtime_error when the server cannot be reached.
std::vector<LockHolder> serverLockHolders(const std::string& conninfo);

// `conninfo` with the client's TCP keepalives added, so a holder whose server
// went away finds out within a minute too.
std::string withKeepalives(const std::string& conninfo);

}  // namespace store
