/*
 * Runs another program as a child of the menu and takes the console back when it ends. Two
 * temporary files named after the menu's process id carry the results: the child learns their
 * paths from its environment, and they are read after it ends and then deleted. The environment is
 * put together before the fork, leaving the child only execve to call.
 */
#include "apmenu/child_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "frame/menu_status.h"
#include "settings/settings.h"

extern char** environ;

namespace apmenu {

namespace {

// The menu's environment without the values it sets per run, then this run's.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& values) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    const std::string name(entry.substr(0, entry.find('=')));
    // Inherited copies of the per-run values are dropped, so none of them leaks into this run or
    // appears twice beside the new one.
    if (name == "AP_KEYS_HANDBACK" || name == "AP_MASTERS_SCREEN" || name == settings::kMenuSettingsVariable ||
        name == frame::kMenuStatusVariable || values.count(name))
      continue;
    env.emplace_back(entry);
  }
  for (const auto& [name, value] : values) env.push_back(name + "=" + value);
  return env;
}

}  // namespace

ChildRun runChildProgram(frame::ProgramContext& ctx, const std::filesystem::path& program,
                         const std::map<std::string, std::string>& values) {
  const auto temp = std::filesystem::temp_directory_path();
  const std::string stem = "apmenu-" + std::to_string(getpid());
  const auto handback = temp / (stem + ".keys");
  const auto status_file = temp / (stem + ".status");
  std::error_code ec;
  // Files left under the same names must not be taken for this run's results.
  std::filesystem::remove(handback, ec);
  std::filesystem::remove(status_file, ec);
  // The console's position goes into the menu's own environment first.
  ctx.console.exportForNextProgram();
  auto run_values = values;
  run_values["AP_KEYS_HANDBACK"] = handback.string();
  run_values[frame::kMenuStatusVariable] = status_file.string();
  std::vector<std::string> env = childEnvironment(run_values);
  std::vector<char*> envp;
  // envp points into the strings of `env`, so `env` must not change from here until execve.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};

  const pid_t pid = fork();
  if (pid == 0) {
    execve(path.c_str(), argv, envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and stream buffers inherited
    // from the menu.
    _exit(127);
  }
  int status = 0;
  ChildRun run;
  // A failed fork skips the wait and leaves the default exit status of 127.
  if (pid > 0) {
    // A signal can interrupt the wait while the child still runs, so it is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) run.exit_status = 128 + WTERMSIG(status);
  }
  ctx.console.resumeAfterChild(handback.string());
  run.status_line = frame::StatusHandedBack(status_file.string());
  std::filesystem::remove(handback, ec);
  std::filesystem::remove(status_file, ec);
  return run;
}

}  // namespace apmenu
