// PROFILE: one vendor's standing as of a date.

#include "frame/program.h"
#include "profile/dialogue.h"

int main() {
  return frame::runMain({.name = "PROFILE",
                         .title = profile::kTitle,
                         .reads_from_snapshots = true,
                         .dialogue = profile::runVendorProfile});
}
