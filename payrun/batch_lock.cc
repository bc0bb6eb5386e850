#include "payrun/batch_lock.h"

#include <chrono>

namespace payrun {

// A batch is held for a whole check run, minutes, not milliseconds: waiting for it
// would only hang the second workstation, so a held batch is refused at once.
BatchLock::BatchLock(std::filesystem::path lock_directory, std::string holder)
    : directory_(lock_directory), service_(std::move(lock_directory), std::move(holder), std::chrono::milliseconds(0)) {}

bool BatchLock::take(std::string_view home, std::string_view batch_file, std::string_view company) {
  store::LockRequestBlock block = store::lockRequest(home, batch_file, company);
  service_.lock(block);
  if (block[0] != 0) return true;
  const std::string id = store::lockId(block);
  refused_by_ = "another check run";
  for (const store::LockHolder& h : store::lockHolders(directory_))
    if (h.lock_id == id && !h.holder.empty()) refused_by_ = h.holder;
  return false;
}

}  // namespace payrun
