// PRESELCT: the pre-check selection.

#include "frame/program.h"
#include "preselect/program.h"

int main() {
  return frame::runMain({.name = "PRESELCT",
                         .title = preselect::kTitle,
                         .clears_screen_at_end = true,
                         .dialogue = [](frame::ProgramContext& ctx) {
                           // Set before the dialogue starts, because its menu already draws the
                           // title; the multi-fund form keeps the one given above.
                           if (ctx.SingleFund) ctx.ScreenTitle = preselect::kSingleFundTitle;
                           preselect::runPreCheckSelection(ctx);
                         }});
}
