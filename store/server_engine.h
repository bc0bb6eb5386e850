#pragma once
// The store kept on a database server, as the rest of the system reaches it: the
// server engine is a module of its own (store/engine_module.h) with the database
// client it needs, loaded the first time an installation's settings name it. Only
// the store's own seams (opening a store, its check, the installation's locks, the
// work files, the settings' check of a connection string) call it.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"
#include "store/integrity_check.h"
#include "store/location.h"
#include "store/lock_service.h"

namespace store {

// One work file of a folder kept on the server (store/server_work_file.h says how).
// Failures throw std::system_error, as a failing disk does for a plain file.
class ServerWorkFileSession {
 public:
  virtual ~ServerWorkFileSession() = default;
  virtual bool exists() = 0;
  // Makes the file when missing (with `empty`, without records either way).
  virtual void make(int record_length, bool empty) = 0;
  virtual void drop() = 0;
  virtual long recordCount() = 0;
  virtual std::optional<std::string> read(long n) = 0;
  // Record n, whole; blank records fill the gap from the old end.
  virtual void write(long n, const std::string& record, int record_length) = 0;
  // Makes every write of this session so far durable.
  virtual void flush() = 0;
  // Replacing it whole: begin() opens the session's transaction and empties the
  // file in it, add() writes records into it, commit() puts them in place at once.
  virtual void begin(int record_length) = 0;
  virtual void add(long n, const std::string& record) = 0;
  // Opens the session's transaction and removes the file in it.
  virtual void beginRemoval() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
};

class ServerEngine {
 public:
  virtual ~ServerEngine() = default;
  // As Database::open.
  virtual std::unique_ptr<Database> openDatabase(const Location& where, bool create, int& result) = 0;
  // As checkIntegrity.
  virtual IntegrityReport checkIntegrity(const Location& where, const std::string& only) = 0;
  // The installation's lock service on the server `conninfo` names; with `guarded`
  // (a store of this engine) the lock is held on that store's own session, so the
  // lock and the store's transactions end together.
  virtual std::unique_ptr<LockService> openLockService(const std::string& conninfo, Database* guarded,
                                                       std::string holder, std::chrono::milliseconds wait,
                                                       WhileAFatalScreenWaits on_fatal_screen) = 0;
  virtual std::vector<LockHolder> lockHolders(const std::string& conninfo) = 0;
  virtual std::unique_ptr<ServerWorkFileSession> openWorkFile(const Location& folder, std::string name) = 0;
  // Why a connection string of the settings cannot be used (it cannot be read, or
  // it holds a password); empty when it can.
  virtual std::string conninfoProblem(const std::string& conninfo) = 0;
};

// The server engine, its module loaded at the first call. Throws std::runtime_error
// naming what is missing when the module or the database client cannot be loaded.
ServerEngine& serverEngine();

}  // namespace store
