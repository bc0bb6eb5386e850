// DISTRPT: the expense distribution report and its summary journal page.

#include "distrpt/dialogue.h"
#include "frame/program.h"

int main() {
  return frame::runMain({.name = "DISTRPT", .title = distrpt::kTitle, .page_cache_mib = distrpt::kPageCacheMib,
                         .dialogue = distrpt::runDistributionReport});
}
