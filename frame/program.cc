/*
 * Builds what a program runs on, in order: settings, terminal, context. The record manager's
 * options are set before runProgram, which covers start-up, dialogue and program end.
 */
#include "frame/program.h"

#include <iostream>
#include <memory>
#include <optional>

#include "console/console.h"
#include "frame/exit_status.h"
#include "frame/program_end.h"
#include "settings/settings.h"

namespace frame {

int runMain(const Program& program) {
  // Nothing is touched, the terminal included, when the settings cannot be used.
  std::optional<settings::Settings> s;
  // Declared before the context, which is built from it, so it is destroyed after it.
  std::unique_ptr<console::Console> terminal;
  try {
    s = settings::readSettingsFromEnvironment();
    terminal = console::openConsole();
  } catch (const std::exception& e) {
    std::cerr << program.name << ": " << e.what() << "\n";
    return kExitSettings;
  }
  ProgramContext ctx(*program.wording, program.title, *s, *terminal);
  ctx.ProgramName = program.name;
  ctx.clear_screen_at_end = program.clears_screen_at_end;
  ctx.record_manager.setSnapshotReads(program.reads_from_snapshots);
  ctx.record_manager.setPageCacheSize(program.page_cache_mib);
  const int status = runProgram(ctx, program.dialogue);
  // Printed only now because runProgram has finished with the console; a next program that starts
  // replaces this process before this point.
  if (!ctx.standard_error_line.empty()) std::cerr << program.name << ": " << ctx.standard_error_line << "\n";
  return status;
}

}  // namespace frame
