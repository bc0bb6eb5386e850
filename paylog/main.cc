// PAYLOG: the check register.

#include <iostream>

#include "console/console.h"
#include "frame/call.h"
#include "frame/program_end.h"
#include "frame/startup.h"
#include "paylog/dialogue.h"
#include "settings/settings.h"

int main() {
  std::optional<settings::Settings> s;
  try {
    s = settings::readSettingsFromEnvironment();
  } catch (const settings::SettingsError& e) {
    std::cerr << "PAYLOG: " << e.what() << "\n";
    return frame::kExitSettings;
  }
  std::unique_ptr<console::Console> terminal;
  try {
    terminal = console::openConsole();
  } catch (const std::exception& e) {
    std::cerr << "PAYLOG: " << e.what() << "\n";
    return frame::kExitSettings;
  }
  frame::ProgramContext ctx(frame::ProgramKind::Standard, paylog::kTitle, *s, *terminal);
  frame::startUp(ctx);
  return frame::runProgram(ctx, paylog::runCheckRegister);
}
