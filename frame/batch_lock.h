#pragma once
// One program at a time on a cash account's check batch. A check run printing the
// batch while a selection at another workstation cancels or replaces it would let
// the next selection pay the same vouchers again, so the check run and the
// selection take the same lock, named here once: the home directory, the batch
// file and the company. A program holds it while it works on the batch and a
// second one is refused at once and told who holds it ("PAYRUN ACME pid 412").
// The lock goes through the lock service, so it dies with its holder: a crashed
// program never blocks the batch.

#include <memory>
#include <string>
#include <string_view>

#include "frame/context.h"
#include "store/lock_service.h"

namespace frame {

class BatchLock {
 public:
  // `program` (PAYRUN, PRESELCT) and the company make the holder text.
  BatchLock(const ProgramContext& ctx, std::string_view program);

  // Takes the lock of the batch file `batch_file` of the current company; lets go
  // of a batch held before. False when another program holds it.
  bool take(const ProgramContext& ctx, std::string_view batch_file);
  void release() { service_->unlock(); }
  // The holder that made the last take() fail, as it described itself.
  const std::string& refusedBy() const { return refused_by_; }

 private:
  std::unique_ptr<store::LockService> service_;
  std::string refused_by_;
};

}  // namespace frame
