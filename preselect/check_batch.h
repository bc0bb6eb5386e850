#pragma once
// The check batch file: the only thing the check run takes from the selection. It
// is open on file number 5 from the previous-batch check to the end of the run, and
// it is only ever replaced whole, so the check run finds either the batch it had or
// the complete new one.

#include <string>
#include <vector>

#include "frame/batch_lock.h"
#include "frame/context.h"
#include "preselect/files.h"

namespace preselect {

// Opens the batch file `name` (created empty when missing) and returns its
// BatchCount: 0 or 1 is no pending batch.
int OpenCheckBatch(frame::ProgramContext& ctx, const std::string& name);
void CloseCheckBatch(frame::ProgramContext& ctx);
// Closes the batch and lets go of its lock, for another workstation to take.
void LeaveCheckBatch(frame::ProgramContext& ctx, frame::BatchLock& lock);
// Replaces the open batch by an empty file and keeps it open.
void CancelCheckBatch(frame::ProgramContext& ctx);
// Replaces the open batch by one holding these vouchers, in this order.
void WriteCheckBatch(frame::ProgramContext& ctx, const std::vector<std::string>& voucher_numbers);

// The records of a batch: the count record (entries + 1), then one entry per
// voucher with a check number of zero until the check run writes one.
std::vector<std::string> batchRecords(const std::vector<std::string>& voucher_numbers);

}  // namespace preselect
