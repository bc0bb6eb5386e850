/*
 * Starts a program with posix_spawn, polls it until it ends or its deadline passes, and turns the
 * wait status into an Outcome. The child leads its own process group, so one kill on the negated
 * pid reaches it and whatever it started there. A failed start or a failed wait throws, while a
 * crash or a timeout is an ordinary result.
 */
#include "tools/fuzz/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace fuzz {

std::string Outcome::describe() const {
  if (timed_out) return "no end within the time limit";
  if (signal) return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
  return "exit " + std::to_string(exit_code);
}

Outcome runChild(const ChildRun& run) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, run.in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order added, so relative in, out and err paths resolve in the caller's
  // folder, before the child moves to cwd.
  posix_spawn_file_actions_addchdir_np(&files, run.cwd.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  std::vector<std::string> env_text;
  for (const auto& [k, v] : run.env) env_text.push_back(k + "=" + v);
  // Pointers are taken only once env_text is complete, since its growth could move the strings and
  // leave earlier pointers dangling.
  std::vector<char*> envp, argv;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const auto& a : run.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) throw std::runtime_error(run.argv[0] + ": cannot be started: " + strerror(rc));

  Outcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + run.time_limit;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (std::chrono::steady_clock::now() >= deadline) {
      outcome.timed_out = true;
      kill(-pid, SIGKILL);
      // Blocks until the killed child is reaped. Its SIGKILL is not reported: signal stays 0 and
      // exit_code -1.
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(-pid, SIGKILL);  // whatever the program left running in its group
  if (!outcome.timed_out) {
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    else outcome.exit_code = WEXITSTATUS(status);
  }
  return outcome;
}

}  // namespace fuzz
