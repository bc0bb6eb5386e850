// The server engine's module: what the store's seams reach through ServerEngine,
// made of the PostgreSQL classes.

#include <libpq-fe.h>

#include "store/postgres_database.h"
#include "store/server_engine.h"
#include "store/server_lock_service.h"
#include "store/server_work_file.h"

namespace store {

namespace {

class PostgresEngine final : public ServerEngine {
 public:
  std::unique_ptr<Database> openDatabase(const Location& where, bool create, int& result) override {
    return PostgresDatabase::open(where, create, result);
  }
  IntegrityReport checkIntegrity(const Location& where, const std::string& only) override {
    return checkPostgresIntegrity(where, only);
  }
  std::unique_ptr<LockService> openLockService(const std::string& conninfo, Database* guarded, std::string holder,
                                               std::chrono::milliseconds wait,
                                               WhileAFatalScreenWaits on_fatal_screen) override {
    if (auto* server = dynamic_cast<PostgresDatabase*>(guarded))
      return std::make_unique<ServerLockService>(*server, std::move(holder), wait, on_fatal_screen);
    return std::make_unique<ServerLockService>(conninfo, std::move(holder), wait, on_fatal_screen);
  }
  std::vector<LockHolder> lockHolders(const std::string& conninfo) override { return serverLockHolders(conninfo); }
  std::unique_ptr<ServerWorkFileSession> openWorkFile(const Location& folder, std::string name) override {
    return std::make_unique<ServerWorkFile>(folder, std::move(name));
  }

  // libpq reads both forms, key=value and postgresql:// URIs, so its own parser
  // decides what the string says: a password in either form would sit in a file
  // that every workstation can read.
  std::string conninfoProblem(const std::string& conninfo) override {
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(PQconninfoParse(conninfo.c_str(), &error),
                                                                           PQconninfoFree);
    if (!options) {
      std::string why = error ? error : "cannot be read";
      PQfreemem(error);
      while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
      return "is not a libpq connection string: " + why;
    }
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o)
      if (std::string_view(o->keyword) == "password" && o->val)
        return "holds a password: give it in libpq's password file (PGPASSFILE, ~/.pgpass) or the environment";
    return "";
  }
};

}  // namespace

}  // namespace store

// The module's one entry, found by name when the module is loaded.
extern "C" store::ServerEngine& ap_server_engine() {
  static store::PostgresEngine engine;
  return engine;
}
