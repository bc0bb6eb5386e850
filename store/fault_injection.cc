#include "store/fault_injection.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace store::fault {

namespace {

struct State {
  Plan plan;
  long made = 0;
};

// A whole number of the variable's text, or an error naming the variable.
long parseCount(const char* variable, std::string_view text, long minimum) {
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < minimum)
    throw std::invalid_argument(std::string(variable) + ": \"" + std::string(text) +
                                "\" is not a whole number of at least " + std::to_string(minimum));
  return value;
}

State readEnvironment() {
  try {
    return State{planFromEnvironment(), 0};
  } catch (const std::invalid_argument& e) {
    // A test that names a write it cannot mean must not pass as if no fault was asked.
    std::fprintf(stderr, "%s\n", e.what());
    _exit(2);
  }
}

State& state() {
  static State s = readEnvironment();
  return s;
}

void appendCountLine() {
  const State& s = state();
  if (s.plan.count_file.empty()) return;
  const int fd = ::open(s.plan.count_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  const std::string line = "writes " + std::to_string(s.made) + "\n";
  // One write with O_APPEND: the lines of processes that end together do not mix.
  [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
  ::close(fd);
}

// Read at start-up, so a process that makes no write still reports "writes 0".
[[maybe_unused]] const bool kStarted = [] {
  state();
  std::atexit(appendCountLine);
  return true;
}();

}  // namespace

Plan planFromEnvironment() {
  Plan plan;
  if (const char* at = std::getenv("AP_FAULT_AT"); at && *at) {
    std::string_view text(at);
    const size_t colon = text.find(':');
    plan.at = parseCount("AP_FAULT_AT", text.substr(0, colon), 1);
    if (colon != std::string_view::npos)
      plan.status = static_cast<int>(parseCount("AP_FAULT_AT", text.substr(colon + 1), 1));
  }
  if (const char* done = std::getenv("AP_FAULT_DONE"); done && *done)
    plan.done = parseCount("AP_FAULT_DONE", done, 0);
  if (const char* file = std::getenv("AP_FAULT_COUNT")) plan.count_file = file;
  return plan;
}

void setPlan(const Plan& plan) {
  state().plan = plan;
  state().made = 0;
}

int beforeWrite() {
  State& s = state();
  ++s.made;
  if (s.plan.at == 0 || s.plan.done + s.made != s.plan.at) return 0;
  if (s.plan.status != 0) return s.plan.status;
  // As a crash would end it: no destructors, no exit handlers, nothing flushed.
  std::raise(SIGKILL);
  _exit(128 + SIGKILL);
}

long writesMade() { return state().made; }

long lastWriteNumber() { return state().plan.done + state().made; }

void beforeExec() {
  State& s = state();
  appendCountLine();
  setenv("AP_FAULT_DONE", std::to_string(lastWriteNumber()).c_str(), 1);
  // Should the exec fail, the rest of this process counts as a new one, so the
  // lines of the run still add up to its total.
  s.plan.done += s.made;
  s.made = 0;
}

}  // namespace store::fault
