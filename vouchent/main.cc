// VOUCHENT: voucher entry, the vouchers of the payment cycle with their descriptions
// and distribution lines.

#include "frame/program.h"
#include "vouchent/voucher_screen.h"

int main() {
  return frame::runMain({.name = "VOUCHENT", .title = vouchent::kProgramTitle, .dialogue = vouchent::runVoucherEntry});
}
