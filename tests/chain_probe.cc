// A program for the end-to-end tests of the program chain: it asks one question and
// then names the program of its argument-free sibling "keytest" as the next one, so
// the test sees the next program take over the same key script and transcript.

#include <iostream>

#include "console/console.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/startup.h"
#include "settings/settings.h"

int main() {
  try {
    const settings::Settings s = settings::readSettingsFromEnvironment();
    auto terminal = console::openConsole();
    frame::ProgramContext ctx(frame::ProgramKind::Standard, " Chain Probe ", s, *terminal);
    frame::startUp(ctx);
    ctx.clear_screen_at_end = true;
    return frame::runProgram(ctx, [](frame::ProgramContext& c) {
      frame::ShowMessage(c, {.text = "Go on?", .title = true, .input_length = 1});
      c.NextProgram = "keytest";
    });
  } catch (const std::exception& e) {
    std::cerr << "chain_probe: " << e.what() << "\n";
    return 2;
  }
}
