// PAYRUN: check printing, recording the checks against the vouchers and posting
// them to the check book.

#include "frame/program.h"
#include "payrun/check_run.h"

int main() {
  return frame::runMain({.name = "PAYRUN",
                         .title = payrun::kTitle,
                         .wording = &frame::kPayrunWording,
                         .clears_screen_at_end = true,
                         .dialogue = [](frame::ProgramContext& ctx) {
                           if (ctx.SingleFund) ctx.ScreenTitle = payrun::kSingleFundTitle;
                           payrun::runCheckPrinting(ctx);
                         }});
}
