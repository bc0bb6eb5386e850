#pragma once
// The lock service of an installation, as its [store] settings say: on the
// embedded engine a lock file in the system directory, held on this machine; on a
// database server an advisory lock in the server, held against every workstation
// that shares it. Programs take their locks here and never name an engine.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "settings/installation.h"
#include "store/database.h"
#include "store/lock_service.h"

namespace store {

std::unique_ptr<LockService> openLockService(const settings::Installation& installation, std::string holder,
                                             std::chrono::milliseconds wait,
                                             WhileAFatalScreenWaits on_fatal_screen = WhileAFatalScreenWaits::Hold);

// A lock that guards the writes of one store, `guarded` (the check book's): on a
// server it is held on that store's own session, so it cannot be lost while a
// transaction of the store that it guards goes on and commits. `guarded` must
// outlive the service; take and let go of the lock outside its transactions.
std::unique_ptr<LockService> openLockService(const settings::Installation& installation, Database& guarded,
                                             std::string holder, std::chrono::milliseconds wait,
                                             WhileAFatalScreenWaits on_fatal_screen = WhileAFatalScreenWaits::Hold);

// The locks of the installation held right now.
std::vector<LockHolder> lockHolders(const settings::Installation& installation);

}  // namespace store
