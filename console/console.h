#pragma once
// What a program needs of its terminal: the screen buffer it draws into, keys, a
// look for a key typed ahead that does not wait, a beep and pauses. Two backends
// stand behind it: the real terminal (curses) and a key script with a screen
// transcript, which every end-to-end test uses.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "console/keys.h"
#include "console/screen.h"

namespace console {

// The key script ran out while the program waited for a key.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out") {}
};

// The terminal's input was closed while the program waited for a key.
struct InputClosed : std::runtime_error {
  InputClosed() : std::runtime_error("the terminal's input was closed") {}
};

class Console {
 public:
  virtual ~Console() = default;
  Screen& screen() { return screen_; }

  // Shows the screen and waits for one key.
  virtual RawKey waitKey() = 0;
  // A key typed ahead, if one is waiting; never waits.
  virtual std::optional<RawKey> pollKey() = 0;
  // Discards every key typed ahead.
  virtual void discardTypeAhead() = 0;
  virtual void beep() = 0;
  // A pause of about `ms` milliseconds with the screen shown (skipped under a script).
  virtual void pause(int ms) = 0;
  // Shows the screen as it is now.
  virtual void show() = 0;
  // Called once as the program ends, with the screen as it was left; restores the
  // terminal.
  virtual void finish() = 0;
  // Environment to hand to a program started in this one's place, so it continues
  // the same key script and transcript.
  virtual void exportForNextProgram() = 0;

 protected:
  Screen screen_;
};

// The console of this run: the key script when AP_KEYS is set, else the terminal.
std::unique_ptr<Console> openConsole();

}  // namespace console
