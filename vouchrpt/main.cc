// VOUCHRPT: the voucher report.

#include "frame/program.h"
#include "vouchrpt/dialogue.h"

int main() {
  // The report only reads: one snapshot between waits for the operator gives it one
  // consistent state of the files and spares a lock and a cache check per call.
  return frame::runMain({.name = "VOUCHRPT",
                         .title = vouchrpt::kTitle,
                         .reads_from_snapshots = true,
                         .dialogue = vouchrpt::runVoucherReport});
}
