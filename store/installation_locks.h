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
#include "store/lock_service.h"

namespace store {

std::unique_ptr<LockService> openLockService(const settings::Installation& installation, std::string holder,
                                             std::chrono::milliseconds wait,
                                             WhileAFatalScreenWaits on_fatal_screen = WhileAFatalScreenWaits::Hold);

// The locks of the installation held right now.
std::vector<LockHolder> lockHolders(const settings::Installation& installation);

}  // namespace store
