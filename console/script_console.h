#pragma once
// The console under a key script (AP_KEYS): keys come from the script, the terminal
// is never touched, pauses are skipped, and with AP_SCREEN every wait for a key
// appends the screen to a transcript. A program started in this one's place goes on
// with the same script and transcript.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"

namespace console {

struct ScriptKey {
  RawKey key;
  bool typed_ahead = false;  // written with a leading "~"
};

// Parses a key script; throws std::runtime_error naming the line of a bad key.
std::vector<ScriptKey> parseKeyScript(const std::string& text, const std::string& name);

class ScriptConsole : public Console {
 public:
  // `first_key` and `snapshots_taken` carry on from a program that started this one.
  ScriptConsole(std::vector<ScriptKey> keys, const std::filesystem::path& transcript, bool with_attributes,
                size_t first_key = 0, int snapshots_taken = 0);
  ~ScriptConsole() override;

  std::optional<RawKey> pollKey() override;
  void discardTypeAhead() override;
  void beep() override {}
  void show() override {}
  void finish() override;
  void exportForNextProgram() override;
  void resumeAfterChild(const std::string& handback) override;

  size_t keysRead() const { return next_; }

 protected:
  RawKey readKey() override;
  void sleep(int) override {}

 private:
  void snapshot();

  std::vector<ScriptKey> keys_;
  size_t next_;
  FILE* transcript_ = nullptr;
  bool with_attributes_;
  int snapshots_;
  bool finished_ = false;
};

// One snapshot as the transcript writes it.
std::string renderSnapshot(const Screen& screen, int number, size_t keys_read, bool with_attributes);

}  // namespace console
