/*
 * Looks a voucher number up in the batch work file of each cash account, or of account 1 alone in
 * a single-fund company, and stops at the first match.
 */
#include "vouchent/pending_batch.h"

#include "records/catalogue.h"
#include "records/work_layouts.h"
#include "store/installation_store.h"

namespace vouchent {

bool inPendingBatch(const frame::ProgramContext& ctx, const std::string& voucher_no) {
  // Every cash account's batch: a voucher may have been selected before its cash
  // account was changed.
  for (const char cash : std::string_view(ctx.SingleFund ? "1" : "1234")) {
    const auto place = store::workFilePlace(ctx.installation, std::string(records::batchFileName(cash, ctx.SingleFund)));
    if (!store::WorkFile::exists(place)) continue;
    const store::WorkFile batch = store::WorkFile::open(place, records::kBatchRecordLength);
    const auto first = batch.read(1);
    if (!first) continue;
    const int count = records::getInt(*first, records::kBatchHeaderLayout.field("BatchCount"));
    // Record 1 is the header, so entries start at record 2. BatchCount is used as the number of
    // the last record: a count of 3 reads records 2 and 3.
    for (long n = 2; n <= std::min(count, records::kBatchMaxEntries + 1); ++n) {
      const auto entry = batch.read(n);
      if (entry && records::getText(*entry, records::kBatchEntryLayout.field("BatchVoucherNo")) == voucher_no)
        return true;
    }
  }
  return false;
}

}  // namespace vouchent
