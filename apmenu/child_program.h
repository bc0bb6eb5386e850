#pragma once
// Starting a program of the system as a child of the menu and waiting for it.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "frame/context.h"

namespace apmenu {

// Starts the program with this console's key script and transcript and the menu's
// environment, with `values` (AP_MASTERS_SCREEN, AP_MENU_SETTINGS) set for this run
// alone; waits for it (and any program it starts in its own place) to end, and
// takes the console back after the keys it consumed.
struct ChildRun {
  // A program ended by a signal gives 128 + the signal, one that could not be started 127.
  int exit_status = 127;
  // The line the program left for the status line (frame/menu_status.h).
  std::optional<std::string> status_line;
};
ChildRun runChildProgram(frame::ProgramContext& ctx, const std::filesystem::path& program,
                         const std::map<std::string, std::string>& values);

}  // namespace apmenu
