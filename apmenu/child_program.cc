#include "apmenu/child_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace apmenu {

std::filesystem::path programFolder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

int runChildProgram(frame::ProgramContext& ctx, const std::filesystem::path& program,
                    std::optional<int> masters_screen) {
  const auto handback =
      std::filesystem::temp_directory_path() / ("apmenu-" + std::to_string(getpid()) + ".keys");
  std::error_code ec;
  std::filesystem::remove(handback, ec);
  ctx.console.exportForNextProgram();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("AP_KEYS_HANDBACK", handback.c_str(), 1);
    if (masters_screen)
      setenv("AP_MASTERS_SCREEN", std::to_string(*masters_screen).c_str(), 1);
    else
      unsetenv("AP_MASTERS_SCREEN");
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    execv(path.c_str(), argv);
    _exit(127);
  }
  int status = 0;
  int exit_status = 127;
  if (pid > 0) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) exit_status = 128 + WTERMSIG(status);
  }
  ctx.console.resumeAfterChild(handback.string());
  std::filesystem::remove(handback, ec);
  return exit_status;
}

}  // namespace apmenu
