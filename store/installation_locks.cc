/*
 * Chooses where an installation's locks live by the engine in its settings: with the server engine
 * requests go to serverEngine() with the connection text, otherwise to a lock directory derived
 * from the system directory. Taking and listing locks use the same test, so a lock taken here is
 * looked for in the same place.
 */
#include "store/installation_locks.h"

#include "store/location.h"
#include "store/server_engine.h"

namespace store {

namespace {
// Any engine name other than kServerEngine leads to the local lock service.
bool onServer(const settings::Installation& installation) {
  return installation.settings().store.engine == kServerEngine;
}
}  // namespace

std::unique_ptr<LockService> openLockService(const settings::Installation& installation, std::string holder,
                                             std::chrono::milliseconds wait, WhileAFatalScreenWaits on_fatal_screen) {
  // The null pointer stands where the other overload passes its guarded store: this lock is tied
  // to no store's session.
  if (onServer(installation))
    return serverEngine().openLockService(installation.settings().store.conninfo, nullptr, std::move(holder), wait,
                                          on_fatal_screen);
  return std::make_unique<LocalLockService>(lockDirectory(installation.systemDirectory()), std::move(holder), wait,
                                            on_fatal_screen);
}

std::unique_ptr<LockService> openLockService(const settings::Installation& installation, Database& guarded,
                                             std::string holder, std::chrono::milliseconds wait,
                                             WhileAFatalScreenWaits on_fatal_screen) {
  if (onServer(installation))
    return serverEngine().openLockService(installation.settings().store.conninfo, &guarded, std::move(holder), wait,
                                          on_fatal_screen);
  // On the embedded engine the store and the lock file are this process's own:
  // neither is lost without the other.
  return openLockService(installation, std::move(holder), wait, on_fatal_screen);
}

std::vector<LockHolder> lockHolders(const settings::Installation& installation) {
  if (onServer(installation)) return serverEngine().lockHolders(installation.settings().store.conninfo);
  // Resolves to the overload that takes a lock directory, so this is no recursion.
  return lockHolders(lockDirectory(installation.systemDirectory()));
}

}  // namespace store
