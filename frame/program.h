#pragma once
// The main of every program and tool: the settings, the terminal, the program
// context, then start-up and the dialogue inside the error handling, and program
// end. A program's main.cc is one call:
//
//   int main() { return frame::runMain({.name = "PAYLOG", .title = " A/P Check Register ",
//                                       .dialogue = paylog::runCheckRegister}); }

#include <functional>
#include <string>

#include "frame/context.h"
#include "frame/wording.h"

namespace frame {

struct Program {
  std::string name;   // prefixes the one-line message when the settings are refused
  std::string title;  // ScreenTitle, centred on row 1
  const ProgramWording* wording = &kStandardWording;
  // The programs that can start a next one clear the screen as they end.
  bool clears_screen_at_end = false;
  // A program that only reads (a report) reads from one snapshot between waits for
  // the operator; one that writes reads the latest state (docs/record-files.md).
  bool reads_from_snapshots = false;
  // A program that changes vouchers all over the file in one transaction keeps more
  // of the store in memory (MiB; 0: the store's own cache).
  int page_cache_mib = 0;
  std::function<void(ProgramContext&)> dialogue;
};

// Runs the program and returns its exit status (frame/exit_status.h).
int runMain(const Program& program);

}  // namespace frame
