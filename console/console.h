#pragma once
// What a program needs of its terminal: the screen buffer it draws into, keys, a
// look for a key typed ahead that does not wait, a beep and pauses. Two backends
// stand behind it: the real terminal (curses) and a key script with a screen
// transcript, which every end-to-end test uses.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/keys.h"
#include "console/screen.h"

namespace console {

// The keys ran out while the program waited for one: the key script is exhausted.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out") {}
  explicit ScriptExhausted(const char* what) : std::runtime_error(what) {}
};

// The terminal's input was closed while the program waited for a key; the program
// ends as when a key script runs out.
struct InputClosed : ScriptExhausted {
  InputClosed() : ScriptExhausted("the terminal's input was closed") {}
};

class Console {
 public:
  virtual ~Console() = default;
  Screen& screen() { return screen_; }

  // Shows the screen and waits for one key.
  RawKey waitKey() {
    beforeWait();
    return readKey();
  }
  // A key typed ahead, if one is waiting; never waits.
  virtual std::optional<RawKey> pollKey() = 0;
  // Discards every key typed ahead.
  virtual void discardTypeAhead() = 0;
  virtual void beep() = 0;
  // A pause of about `ms` milliseconds with the screen shown (skipped under a script).
  void pause(int ms) {
    beforeWait();
    sleep(ms);
  }
  // Shows the screen as it is now.
  virtual void show() = 0;
  // Called once as the program ends, with the screen as it was left; restores the
  // terminal.
  virtual void finish() = 0;
  // Environment to hand to a program started in this one's place, so it continues
  // the same key script and transcript.
  virtual void exportForNextProgram() = 0;
  // Takes the console back after a child program (started by the menu, after
  // exportForNextProgram) has ended; `handback` is the file named to the child in
  // AP_KEYS_HANDBACK, where its console left what it consumed.
  virtual void resumeAfterChild(const std::string& handback) = 0;

  // Runs before every wait for the operator (a key, a pause): the program gives up
  // what it must not hold while a person looks at the screen.
  void setWaitHook(std::function<void()> hook) { wait_hook_ = std::move(hook); }

 protected:
  virtual RawKey readKey() = 0;
  virtual void sleep(int ms) = 0;
  Screen screen_;

 private:
  void beforeWait() {
    if (wait_hook_) wait_hook_();
  }
  std::function<void()> wait_hook_;
};

// The console of this run: the key script when AP_KEYS is set, else the terminal.
std::unique_ptr<Console> openConsole();

}  // namespace console
