// GLPOST: the posting of the payables activity to the general ledger.

#include <iostream>

#include "console/console.h"
#include "frame/call.h"
#include "frame/program_end.h"
#include "frame/startup.h"
#include "glpost/posting_run.h"
#include "settings/settings.h"

int main() {
  std::optional<settings::Settings> s;
  try {
    s = settings::readSettingsFromEnvironment();
    if (!s->glpost) throw settings::SettingsError(s->file.string() + ": glpost: missing");
  } catch (const settings::SettingsError& e) {
    std::cerr << "GLPOST: " << e.what() << "\n";
    return frame::kExitSettings;
  }
  std::unique_ptr<console::Console> terminal;
  try {
    terminal = console::openConsole();
  } catch (const std::exception& e) {
    std::cerr << "GLPOST: " << e.what() << "\n";
    return frame::kExitSettings;
  }
  frame::ProgramContext ctx(frame::ProgramKind::Glpost, glpost::kTitle, *s, *terminal);
  frame::startUp(ctx);
  return frame::runProgram(ctx, glpost::postToLedger);
}
