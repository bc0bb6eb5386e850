#include "store/database.h"

#include <stdexcept>

#include "store/fault_injection.h"
#include "store/server_engine.h"
#include "store/sqlite_database.h"

namespace store {

std::unique_ptr<Database> Database::open(const Location& where, bool create, int& result) {
  if (where.engine == kEmbeddedEngine) return SqliteDatabase::open(where.directory, create, result);
  if (where.engine == kServerEngine) {
    try {
      return serverEngine().openDatabase(where, create, result);
    } catch (const std::runtime_error&) {
      // The settings name an engine whose module is missing: they say so when read.
      result = status::kManagerUnavailable;
      return nullptr;
    }
  }
  result = status::kManagerUnavailable;  // an engine this build does not have
  return nullptr;
}

std::unique_ptr<Database> Database::open(const std::filesystem::path& directory, bool create, int& result) {
  return SqliteDatabase::open(directory, create, result);
}

int Database::endTransaction() {
  if (!inTransaction()) return status::kNoTransaction;
  if (int st = fault::beforeWrite(); st != status::kOk) return st;
  return commitTransaction();
}

}  // namespace store
