// apdata lock: who holds a check-book lock, and holding one for a while, so an
// administrator (and a test) can see a check run wait for the check book.

#include <iostream>
#include <thread>

#include "store/installation_locks.h"
#include "tools/apdata/commands.h"

namespace apdata {

std::string homeDirectory(const settings::Installation& inst) {
  const settings::Settings& s = inst.settings();
  std::string home = std::string(1, s.system_drive) + ":" + s.start_directory;
  while (!home.empty() && home.back() == ' ') home.pop_back();
  return home;
}

void runLockShow(const settings::Installation& inst, std::ostream& out) {
  for (const store::LockHolder& h : store::lockHolders(inst))
    out << h.lock_id << " " << h.holder << "\n";
}

void runLockHold(const settings::Installation& inst, const std::string& check_book_id, double seconds,
                 std::ostream& out) {
  const auto service = store::openLockService(inst, "apdata lock hold " + check_book_id, std::chrono::milliseconds(0));
  std::string id = check_book_id;
  id.resize(15, ' ');  // the lock names the id as CHKACCT keeps it, blank-padded
  store::LockRequestBlock block = store::lockRequest(homeDirectory(inst), "CHKACCT", id);
  service->lock(block);
  if (block[0] == 0) throw CommandError("the check-book lock of " + check_book_id + " is held by another program");
  out << "holding " << store::lockId(block) << std::endl;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  service->unlock();
}

}  // namespace apdata
