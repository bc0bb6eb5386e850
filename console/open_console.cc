/*
 * Chooses the console from the environment: the terminal when AP_KEYS is unset or empty, otherwise
 * a ScriptConsole fed from the file it names. The position and snapshot count are those that
 * ScriptConsole::exportForNextProgram() sets.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "console/curses_console.h"
#include "console/script_console.h"

namespace console {

namespace {
// An unset variable reads as empty, so callers treat the two alike.
std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
}  // namespace

std::unique_ptr<Console> openConsole() {
  const std::string script = environment("AP_KEYS");
  if (script.empty()) return openCursesConsole();
  std::ifstream in(script, std::ios::binary);
  if (!in) throw std::runtime_error("AP_KEYS: cannot read the key script " + script);
  std::stringstream text;
  text << in.rdbuf();
  auto keys = parseKeyScript(text.str(), script);
  // Empty means a fresh start: first key, no snapshots yet.
  const std::string position = environment("AP_KEYS_POSITION"), count = environment("AP_SCREEN_COUNT");
  return std::make_unique<ScriptConsole>(std::move(keys), environment("AP_SCREEN"),
                                         environment("AP_SCREEN_ATTRS") == "1",
                                         position.empty() ? 0 : std::stoul(position),
                                         count.empty() ? 0 : std::stoi(count));
}

}  // namespace console
