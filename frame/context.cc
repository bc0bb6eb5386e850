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
  // Nor a write transaction: a store held for writing while a person looks at a
  // screen stops every other workstation's writes (status 85 after 15 seconds). A
  // program prints after its commit, or commits before it asks; a wait inside a
  // transaction is a program error, whose screen undoes the transaction before it
  // waits.
  console.setWaitHook([this] {
    if (record_manager.holdsWriteTransaction())
      throw ProgramFailure(error::kInternalError, 0, "a screen waited with a record transaction open");
    record_manager.releaseSnapshots();
  });
  // The report channel's failures are this program's printer and disk-full screens.
  report.guard = [this](bool printer_channel, const std::function<void()>& output) {
    withRetry(*this, printer_channel, output);
  };
}

ProgramContext::~ProgramContext() { console.setWaitHook({}); }

}  // namespace frame
