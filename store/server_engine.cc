/*
 * Looks up the engine module's entry function once, keeps it in a static, and calls it each time.
 */
#include "store/server_engine.h"

#include "store/engine_module.h"

namespace store {

ServerEngine& serverEngine() {
  using Entry = ServerEngine& (*)();
  static Entry entry = reinterpret_cast<Entry>(
      moduleEntry("ap_postgresql", "ap_server_engine", "the postgresql engine (the PostgreSQL client)"));
  return entry();
}

}  // namespace store
