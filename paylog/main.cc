// PAYLOG: the check register.

#include "frame/program.h"
#include "paylog/dialogue.h"

// Starts the check register dialogue under the frame's program runner and returns the runner's
// result.
int main() {
  return frame::runMain({.name = "PAYLOG",
                         .title = paylog::kTitle,
                         .reads_from_snapshots = true,
                         .dialogue = paylog::runCheckRegister});
}
