// GLPOST: the posting of the payables activity to the general ledger.

#include <iostream>

#include "frame/exit_status.h"
#include "frame/program.h"
#include "glpost/posting_run.h"
#include "settings/settings.h"

int main() {
  // The run parameters are the settings' [glpost] table, which only this program
  // needs: without it the settings cannot be used here.
  try {
    const settings::Settings s = settings::readSettingsFromEnvironment();
    if (!s.glpost) {
      std::cerr << "GLPOST: " << s.file.string() << ": glpost: missing\n";
      return frame::kExitSettings;
    }
  } catch (const settings::SettingsError&) {
    // runMain reports it in its one line.
  }
  std::optional<std::string> summary;
  const int code = frame::runMain({.name = "GLPOST", .title = glpost::kTitle, .wording = &frame::kGlpostWording,
                                   .page_cache_mib = glpost::kPageCacheMib,
                                   .dialogue = [&summary](frame::ProgramContext& ctx) {
                                     summary = glpost::postToLedger(ctx);
                                   }});
  // Printed after the program end has given the terminal back.
  if (summary) std::cout << *summary << '\n';
  return code;
}
