/*
 * Opens, closes, empties and rewrites the check batch file through one file entry of the program.
 * Writing and cancelling both go through replaceBatch, which swaps the whole file instead of
 * editing records, then leaves the new one open. A written batch is one header record with a
 * count, followed by an entry for each voucher number.
 */
#include "preselect/check_batch.h"

#include "frame/data_files.h"
#include "frame/error_trap.h"
#include "records/work_layouts.h"

namespace preselect {

namespace {

using records::kBatchEntryLayout;
using records::kBatchHeaderLayout;

// Puts the records in place of the open batch file and opens the new file.
void replaceBatch(frame::ProgramContext& ctx, const std::vector<std::string>& records) {
  frame::FileEntry& f = ctx.file(kBatchFileNumber);
  if (!f.WorkFile) frame::OpenWorkFile(ctx, kBatchFileNumber, records::kBatchRecordLength);
  // The place is noted while the file is still open, since it is asked of the WorkFile object that
  // is reset below.
  const store::WorkFilePlace place = f.WorkFile->place();
  f.WorkFile->close();
  f.WorkFile.reset();
  // A failed replace leaves the old batch whole, so trying it again is safe.
  frame::withRetry(ctx, false, [&] { store::WorkFile::replaceWhole(place, records::kBatchRecordLength, records); });
  frame::OpenWorkFile(ctx, kBatchFileNumber, records::kBatchRecordLength);
}

}  // namespace

int OpenCheckBatch(frame::ProgramContext& ctx, const std::string& name) {
  CloseCheckBatch(ctx);
  ctx.file(kBatchFileNumber).FileName = name;
  store::WorkFile& f = frame::OpenWorkFile(ctx, kBatchFileNumber, records::kBatchRecordLength);
  const auto first = f.read(1);
  // A file with no first record, as CancelCheckBatch leaves it, is an empty batch.
  if (!first) return 0;
  return records::getInt(*first, kBatchHeaderLayout.field("BatchCount"));
}

void CloseCheckBatch(frame::ProgramContext& ctx) {
  frame::FileEntry& f = ctx.file(kBatchFileNumber);
  if (f.WorkFile) f.WorkFile->close();
  f.WorkFile.reset();
}

void LeaveCheckBatch(frame::ProgramContext& ctx, frame::BatchLock& lock) {
  CloseCheckBatch(ctx);
  // Released after the close, so the file is no longer open here when another holder gets the
  // lock.
  lock.release();
}

void CancelCheckBatch(frame::ProgramContext& ctx) { replaceBatch(ctx, {}); }

void WriteCheckBatch(frame::ProgramContext& ctx, const std::vector<std::string>& voucher_numbers) {
  replaceBatch(ctx, batchRecords(voucher_numbers));
}

std::vector<std::string> batchRecords(const std::vector<std::string>& voucher_numbers) {
  std::vector<std::string> records;
  std::string count = kBatchHeaderLayout.blankRecord();
  // The header counts itself: three vouchers store 4.
  records::setInt(count, kBatchHeaderLayout.field("BatchCount"), static_cast<int16_t>(voucher_numbers.size() + 1));
  records.push_back(count);
  for (const std::string& no : voucher_numbers) {
    std::string entry = kBatchEntryLayout.blankRecord();  // BatchCheckNo: four zero bytes
    records::setText(entry, kBatchEntryLayout.field("BatchVoucherNo"), no);
    records.push_back(entry);
  }
  return records;
}

}  // namespace preselect
