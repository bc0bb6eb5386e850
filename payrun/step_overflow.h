#pragma once
// The check detail overflow of a recorded check run, kept beside the batch from the
// recording until the run is finished. OVERFLOW.TMP lives only as long as the
// program, and a run that dies after the recording would lose the only paper that
// lists the vouchers its long stubs could not hold; the restart that finishes the
// run prints the overflow from here.


#include "payrun/batch.h"
#include "store/work_file.h"

namespace payrun {

// PAYOVFLn.TMP beside the batch of cash account n.
store::WorkFilePlace stepOverflowPath(const Batch& batch, char cash_account);
// Puts the run's first `count` overflow records in place, whole and durably.
void keepStepOverflow(const store::WorkFilePlace& path, const store::WorkFile& overflow, int count);
// Copies the kept records back into OVERFLOW.TMP; false when they are not all there.
bool restoreStepOverflow(const store::WorkFilePlace& path, store::WorkFile& overflow, int count);
// Removes the kept records, if there are any.
void dropStepOverflow(const store::WorkFilePlace& path);

}  // namespace payrun
