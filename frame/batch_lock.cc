#include "frame/batch_lock.h"

#include <chrono>

#include "frame/dates.h"
#include "store/installation_locks.h"

namespace frame {

// A batch is held for a whole check run or selection, minutes, not milliseconds:
// waiting for it would only hang the second workstation, so a held batch is
// refused at once.
BatchLock::BatchLock(const ProgramContext& ctx, std::string_view program)
    : service_(store::openLockService(ctx.installation, std::string(program) + " " + TrimRight(ctx.CurrentCompany),
                                      std::chrono::milliseconds(0))) {}

bool BatchLock::take(const ProgramContext& ctx, std::string_view batch_file) {
  store::LockRequestBlock block = store::lockRequest(TrimRight(ctx.StartPath), batch_file, TrimRight(ctx.CurrentCompany));
  service_->lock(block);
  if (block[0] != 0) return true;
  const std::string id = store::lockId(block);
  refused_by_ = "another workstation";
  for (const store::LockHolder& h : store::lockHolders(ctx.installation))
    if (h.lock_id == id && !h.holder.empty()) refused_by_ = h.holder;
  return false;
}

}  // namespace frame
