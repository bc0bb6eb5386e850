/*
 * Reads and writes the batch through a copy of its records kept in memory. Reads go through
 * record() and changes through write(), which updates the file and the copy together. A new check
 * number is durable only after sync(), while consume() syncs by itself.
 */
#include "payrun/batch.h"

#include <cstdio>

#include "payrun/stored_check_number.h"
#include "records/fields.h"
#include "records/work_layouts.h"

namespace payrun {

// The reference points into records_, so it is good only until a later record() or write() makes
// the vector grow. An outer empty slot means not read yet, an inner one means past the end of the
// file.
const std::optional<std::string>& Batch::record(int n) const {
  const size_t i = static_cast<size_t>(n);
  if (records_.size() <= i) records_.resize(i + 1);
  if (!records_[i]) records_[i] = file_.read(n);
  return *records_[i];
}

void Batch::write(int n, const std::string& r) {
  file_.write(n, r);
  const size_t i = static_cast<size_t>(n);
  if (records_.size() <= i) records_.resize(i + 1);
  std::string stored = r.substr(0, static_cast<size_t>(file_.recordLength()));
  stored.resize(static_cast<size_t>(file_.recordLength()), ' ');  // as the file pads it
  records_[i] = std::move(stored);
  // Records between the old end and n now read as blanks: they are read again.
  for (size_t gap = 1; gap < i; ++gap)
    if (records_[gap] && !*records_[gap]) records_[gap].reset();
}

int Batch::count() const {
  const auto& r = record(1);
  if (!r) return 0;
  return records::getInt(*r, records::kBatchHeaderLayout.field("BatchCount"));
}

BatchEntry Batch::entry(int n) const {
  const auto& r = record(n);
  if (!r) return {std::string(6, ' '), 0};
  constexpr const auto& layout = records::kBatchEntryLayout;
  return {std::string(records::getText(*r, layout.field("BatchVoucherNo"))),
          storedCheckNumber(*r, layout.field("BatchCheckNo"))};
}

void Batch::setCheckNo(int n, long check_no) {
  // Works on a copy, since write() may move the cached records.
  std::string r = record(n).value_or(records::kBatchEntryLayout.blankRecord());
  records::setReal(r, records::kBatchEntryLayout.field("BatchCheckNo"), static_cast<double>(check_no));
  write(n, r);
}

void Batch::consume() {
  std::string r = records::kBatchHeaderLayout.blankRecord();
  records::setInt(r, records::kBatchHeaderLayout.field("BatchCount"), 0);
  write(1, r);
  file_.sync();
}

std::string Batch::fingerprint() const {
  // FNV-1a over the entries' bytes: cheap, and any change of voucher or number shows.
  uint64_t h = 1469598103934665603ull;
  // The count is the number of the last entry record, so a count of 3 covers records 2 and 3.
  const int last = count();
  for (int n = 2; n <= last; ++n) {
    const auto& r = record(n);
    if (!r) break;
    for (unsigned char c : *r) h = (h ^ c) * 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(h));
  return text;
}

}  // namespace payrun
