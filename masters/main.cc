// MASTERS: A/P information maintenance, the vendor, account set-up and company screens.

#include "frame/program.h"
#include "masters/screens.h"

int main() { return frame::runMain({.name = "MASTERS", .title = masters::kProgramTitle, .dialogue = masters::runMasters}); }
