/*
 * Hands the check to the engine named in the Location and throws for an unknown one, so that no
 * empty report passes for a sound store.
 */
#include "store/integrity_check.h"

#include <stdexcept>

#include "store/server_engine.h"

namespace store {

IntegrityReport checkIntegrity(const Location& where, const std::string& only) {
  if (where.engine == kEmbeddedEngine) return checkSqliteIntegrity(where.directory, only);
  if (where.engine == kServerEngine) return serverEngine().checkIntegrity(where, only);
  throw std::runtime_error("the check of a store kept by " + where.engine + " is not in this build");
}

}  // namespace store
