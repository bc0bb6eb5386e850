#pragma once
// The voucher records of the later cash accounts, met while the register lists the
// first one: the key of checks is the check number alone, so every account's pass
// reads every check. Held in a file of their own (memory stays flat whatever the
// size of the file) in the order they were read, each account's apart, they stand
// for the later accounts' passes for as long as the register reads from the
// snapshot they were read in: there the same pass would read the same records in
// the same order.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "frame/record_manager.h"

namespace paylog {

class HeldVouchers {
 public:
  explicit HeldVouchers(const frame::RecordManager& manager) : manager_(manager) {}

  // Begins holding for a pass about to read every check; only while the register
  // reads from snapshots, since outside them each pass must read the latest state.
  void start();
  // Holds the record just read for the later cash account `account` ('2'..'4').
  void hold(char account, std::string_view record);
  // Whether the records held stand for a pass over the checks now: held over one
  // whole pass, no write failed, and the snapshot they were read in is still the
  // one the register reads.
  bool standForAPass() const;
  // Each record held for `account`, in the order read. Throws when the file cannot
  // be read back.
  void replay(char account, const std::function<void(const std::string&)>& each);
  // The pass that held them came to its end: what it held is written out.
  void passEnded();

 private:
  struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  const frame::RecordManager& manager_;
  std::unique_ptr<std::FILE, CloseFile> files_[3];  // accounts 2, 3, 4
  uint64_t snapshot_ = 0;
  bool holding_ = false, complete_ = false;
};

}  // namespace paylog
