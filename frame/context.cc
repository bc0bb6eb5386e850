#include "frame/context.h"

#include "frame/error_trap.h"

namespace frame {

ProgramContext::ProgramContext(const ProgramWording& w, std::string title, const settings::Settings& s,
                               console::Console& c)
    : wording(w), settings(s), installation(s), console(c), record_manager(installation) {
  ScreenTitle = std::move(title);
  // No read snapshot is held while the operator looks at a screen, a page or a
  // printer-retry question: a program left waiting pins no old state of the files
  // (other workstations' checkpoints go through) and reads afresh after the key.
  console.setWaitHook([this] { record_manager.releaseSnapshots(); });
  // The report channel's failures are this program's printer and disk-full screens.
  report.guard = [this](bool printer_channel, const std::function<void()>& output) {
    withRetry(*this, printer_channel, output);
  };
}

ProgramContext::~ProgramContext() { console.setWaitHook({}); }

}  // namespace frame
