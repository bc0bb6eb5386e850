#pragma once
// The console on a real terminal, through ncurses: the PC's 16 colours and blink,
// the line-drawing characters, and the function, cursor, shifted, control and alt
// keys as xterm and its kin, tmux and the Linux console send them. The terminal is
// restored on every way out, a crash included.

#include <memory>

#include "console/console.h"

namespace console {

std::unique_ptr<Console> openCursesConsole();

}  // namespace console
