// AGING: the aged trial balance of the open payables.

#include "aging/dialogue.h"
#include "frame/program.h"

int main() {
  return frame::runMain({.name = "AGING",
                         .title = aging::kTitle,
                         .reads_from_snapshots = true,
                         .dialogue = aging::runAgedTrialBalance});
}
