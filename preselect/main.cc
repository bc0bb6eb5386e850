// PRESELCT: the pre-check selection.

#include <iostream>

#include "console/console.h"
#include "frame/call.h"
#include "frame/program_end.h"
#include "frame/startup.h"
#include "preselect/program.h"
#include "settings/settings.h"

int main() {
  std::optional<settings::Settings> s;
  try {
    s = settings::readSettingsFromEnvironment();
  } catch (const settings::SettingsError& e) {
    std::cerr << "PRESELCT: " << e.what() << "\n";
    return frame::kExitSettings;
  }
  std::unique_ptr<console::Console> terminal;
  try {
    terminal = console::openConsole();
  } catch (const std::exception& e) {
    std::cerr << "PRESELCT: " << e.what() << "\n";
    return frame::kExitSettings;
  }
  frame::ProgramContext ctx(frame::ProgramKind::Standard, preselect::kTitle, *s, *terminal);
  frame::startUp(ctx);
  if (ctx.SingleFund) ctx.ScreenTitle = preselect::kSingleFundTitle;
  return frame::runProgram(ctx, preselect::runPreCheckSelection);
}
