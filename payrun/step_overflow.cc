/*
 * Copies a run's overflow records to a file beside its batch and back again, numbered from 1 in
 * both places.
 */
#include "payrun/step_overflow.h"

#include <string>
#include <vector>

namespace payrun {

namespace {

constexpr int kOverflowLength = 114;

}  // namespace

store::WorkFilePlace stepOverflowPath(const Batch& batch, char cash_account) {
  return batch.beside(std::string("PAYOVFL") + cash_account + ".TMP");
}

void keepStepOverflow(const store::WorkFilePlace& path, const store::WorkFile& overflow, int count) {
  std::vector<std::string> records;
  // A record that cannot be read is kept as blanks, so those after it hold their numbers.
  for (int i = 1; i <= count; ++i) records.push_back(overflow.read(i).value_or(std::string(kOverflowLength, ' ')));
  store::WorkFile::replaceWhole(path, kOverflowLength, records);
}

bool restoreStepOverflow(const store::WorkFilePlace& path, store::WorkFile& overflow, int count) {
  if (!store::WorkFile::exists(path)) return false;
  const store::WorkFile kept = store::WorkFile::open(path, kOverflowLength);
  // Checked before anything is written, so a short file leaves overflow untouched and the reads
  // below stay within the kept records.
  if (kept.recordCount() < count) return false;
  for (int i = 1; i <= count; ++i) overflow.write(i, *kept.read(i));
  return true;
}

void dropStepOverflow(const store::WorkFilePlace& path) {
  if (store::WorkFile::exists(path)) store::WorkFile::remove(path);
}

}  // namespace payrun
