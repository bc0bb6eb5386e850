#pragma once
// One check run at a time per check batch. Two workstations printing the same
// cash account's batch would both record it and pay every voucher twice, so a run
// holds the batch's lock from the moment it opens the batch until it leaves it:
// another run that opens the batch meanwhile is refused and told who holds it.
// The lock goes through the same lock service as the check-book account, so it
// dies with its holder (a crashed run never blocks the batch) and a server can
// later serve it to several workstations.

#include <filesystem>
#include <string>
#include <string_view>

#include "store/lock_service.h"

namespace payrun {

class BatchLock {
 public:
  // `holder` is how this run describes itself to a refused one.
  BatchLock(std::filesystem::path lock_directory, std::string holder);

  // Takes the lock of one company's batch, named by the home directory, the batch
  // file and the company code; lets go of a batch held before. False when another
  // run holds it.
  bool take(std::string_view home, std::string_view batch_file, std::string_view company);
  void release() { service_.unlock(); }
  // The holder that made the last take() fail, as it described itself.
  const std::string& refusedBy() const { return refused_by_; }

 private:
  std::filesystem::path directory_;
  store::LocalLockService service_;
  std::string refused_by_;
};

}  // namespace payrun
