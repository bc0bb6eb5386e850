// VOUCHRPT: the voucher report.

#include "frame/program.h"
#include "vouchrpt/dialogue.h"

int main() {
  return frame::runMain({.name = "VOUCHRPT", .title = vouchrpt::kTitle, .dialogue = vouchrpt::runVoucherReport});
}
