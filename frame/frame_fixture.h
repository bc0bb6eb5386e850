#pragma once
// A program context on a real installation in a temporary folder, driven by an
// in-memory key script: what the frame tests run their dialogues on.

#include <memory>
#include <string>

#include "console/script_console.h"
#include "frame/context.h"
#include "frame/program_end.h"
#include "frame/startup.h"
#include "records/catalogue.h"
#include "settings/settings.h"
#include "store/installation_store.h"
#include "tests/support/process.h"

namespace frame::testing {

// The script console, also keeping the screen as it stood at each pause (the only
// time a message shown and wiped again within one step can be seen) and counting
// the beeps.
class WatchedConsole : public console::ScriptConsole {
 public:
  using ScriptConsole::ScriptConsole;
  void sleep(int ms) override {  // what every pause runs
    at_pauses.push_back(screen());
    ScriptConsole::sleep(ms);
  }
  void beep() override { ++beeps; }
  std::vector<console::Screen> at_pauses;
  int beeps = 0;
};

class FrameFixture {
 public:
  explicit FrameFixture(const std::string& company = "ACME", const std::string& extra_settings = "",
                        const ProgramWording& wording = kStandardWording)
      : install_(company, extra_settings), settings_(settings::readSettings(install_.settingsFile())), wording_(&wording) {}

  // Creates the directories and every record file, as apdata init does.
  void createFiles() {
    settings::Installation inst(settings_);
    for (const auto& f : records::recordFiles()) {
      const auto dir = inst.directoryOfRecordFile(f.name);
      std::filesystem::create_directories(dir);
      auto db = openStore(dir, true);
      db->createFile(f.fileSpec());
    }
    std::filesystem::create_directories(inst.workFileDirectory());
  }

  // The store of one of the installation's directories on the engine of the test
  // run, as another program (another workstation) opens it; `create` makes it.
  std::unique_ptr<store::Database> openStore(const std::filesystem::path& directory, bool create = false) const {
    int st = 0;
    return store::openStore(settings::Installation(settings_), directory, create, st);
  }

  // Runs start-up and `dialogue` under the key script and returns the exit status.
  int run(const std::string& keys, const std::function<void(ProgramContext&)>& dialogue,
          const std::string& title = " Test Program ") {
    ctx_.reset();  // its end hands the console back, so it goes before the console it was given
    console_ = std::make_unique<WatchedConsole>(console::parseKeyScript(keys, "keys"), "", false);
    ctx_ = std::make_unique<ProgramContext>(*wording_, title, settings_, *console_);
    return runProgram(*ctx_, dialogue);
  }

  WatchedConsole& console() { return *console_; }
  ProgramContext& ctx() { return *ctx_; }
  const console::Screen& screen() { return console_->screen(); }
  std::string row(int r) {
    std::string s = console_->screen().rowText(r);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  const testsupport::Installation& install() const { return install_; }

 private:
  testsupport::Installation install_;
  settings::Settings settings_;
  const ProgramWording* wording_;
  std::unique_ptr<WatchedConsole> console_;
  std::unique_ptr<ProgramContext> ctx_;
};

// The text of `text` centred on an 80-column row, as the row reads with trailing
// blanks removed.
inline std::string centred(const std::string& text, int extra = 0) {
  const int column = std::max(1, (80 - static_cast<int>(text.size()) - extra) / 2);
  return std::string(static_cast<size_t>(column - 1), ' ') + text;
}

}  // namespace frame::testing
