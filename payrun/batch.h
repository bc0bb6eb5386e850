#pragma once
// The check batch file as the check run reads and writes it: record 1 holds the
// count, records 2..BatchCount the vouchers with the number of the check each was
// last printed on. A check's numbers reach the disk when the check is finished, so
// a restart after a crash knows the last good check.
//
// The run holds the batch's lock for as long as it has the batch open (payrun
// dialogue, openBatch), so no other program writes it meanwhile: each record is
// read once and kept, with what the run writes, instead of read again at each use
// (on a server each read is a round trip).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/work_file.h"

namespace payrun {

struct BatchEntry {
  std::string voucher_no;  // 6 characters
  // The number of the check it was last printed on (0: none yet); nothing when the
  // stored number is out of range.
  std::optional<long> check_no = 0;
};

class Batch {
 public:
  explicit Batch(store::WorkFile& file) : file_(file) {}
  // BatchCount of record 1; 0 for an empty file.
  int count() const;
  BatchEntry entry(int n) const;
  void setCheckNo(int n, long check_no);
  // Makes the check numbers written so far durable.
  void sync() { file_.sync(); }
  // BatchCount = 0, durably: the batch can never be recorded again.
  void consume();
  // A fingerprint of the entries 2..count, to know the batch again after a restart.
  std::string fingerprint() const;
  // Another work file beside the batch, where the run keeps what must outlive it.
  store::WorkFilePlace beside(std::string name) const { return file_.place().sibling(std::move(name)); }

 private:
  // Record n as read or written by the run; nothing past the end of the file.
  const std::optional<std::string>& record(int n) const;
  void write(int n, const std::string& record);

  store::WorkFile& file_;
  mutable std::vector<std::optional<std::optional<std::string>>> records_;  // by record number, once known
};

}  // namespace payrun
