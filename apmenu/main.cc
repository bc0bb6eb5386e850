// APMENU: the system menu, which starts each program and waits for it.

#include "apmenu/menu.h"
#include "frame/program.h"

int main() { return frame::runMain({.name = "APMENU", .title = apmenu::kTitle, .dialogue = apmenu::runMenu}); }
