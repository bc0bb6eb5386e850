#include "payrun/check_plan.h"

#include "frame/record_manager.h"

#include "payrun/payment.h"
#include "payrun/recording.h"

namespace payrun {

std::vector<PlannedCheck> planChecks(CheckRun& run) {
  // The plan reads and writes no record, so it reads from one snapshot.
  const frame::SnapshotReadsScope snapshot(run.ctx.record_manager);
  std::vector<PlannedCheck> checks;
  const int count = run.batch->count();
  int pass2_from = 2;
  bool restarting = run.last_valid != 0;
  for (int n = run.restart_point; n <= count; ++n) {
    if (run.isSkipped(n)) continue;
    const auto r = readVoucher(run.ctx, run.batch->entry(n).voucher_no);
    if (!r) {
      run.skipped.push_back({n, run.batch->entry(n).voucher_no, "voucher not found"});
      continue;
    }
    const bool own = isOwnCheckVoucher(r->voucher);
    if (restarting && n == run.restart_point) {
      // The entry of the last good check: after an own check only own checks are
      // left; after a vendor check the next entry begins a new check.
      if (own) {
        pass2_from = n + 1;
        break;
      }
      restarting = false;
      continue;
    }
    if (own) continue;
    if (checks.empty() || checks.back().vendor_key != r->voucher.VendorKey) checks.push_back({r->voucher.VendorKey, {}});
    checks.back().entries.push_back(n);
  }
  for (int n = pass2_from; n <= count; ++n) {
    if (run.isSkipped(n)) continue;
    const auto r = readVoucher(run.ctx, run.batch->entry(n).voucher_no);
    if (r && isOwnCheckVoucher(r->voucher)) checks.push_back({r->voucher.VendorKey, {n}});
  }
  return checks;
}

}  // namespace payrun
