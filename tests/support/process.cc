/*
 * Starts programs for the tests and builds the temporary installations they work on. A run forks,
 * feeds the input and drains both outputs in one poll loop, then collects the exit status. An
 * installation is a folder with a settings file, which the map from env() points programs to. Its
 * drive copies carry the PostgreSQL database along when there is one, and keepDrives has to come
 * before restoreDrives.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "tests/env/testenv.h"

namespace testsupport {

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::map<std::string, std::string>& env, const std::filesystem::path& cwd) {
  // A program may stop reading its input early (an import refusing a row): the
  // write then fails with EPIPE, and the rest of the input is dropped.
  std::signal(SIGPIPE, SIG_IGN);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec, so a program another thread starts meanwhile holds no end of
  // these pipes: a stdin held open elsewhere would never reach its end.
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
  // The child's argument list and environment are built before the fork: the walks
  // start programs from several threads at once, and a child that allocates between
  // fork and exec can wait for ever on an allocator lock another thread held at the
  // fork. After the fork the child makes only calls that are safe there.
  std::vector<char*> args;
  // The pointers refer to the caller's strings, which outlive the call. The first one is also the
  // path given to execve, which does not search PATH.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    // An inherited variable that the caller also sets is left out, so the program sees one value
    // for it, the caller's.
    if (!env.contains(std::string(entry.substr(0, entry.find('='))))) environment.emplace_back(entry);
  }
  for (const auto& [k, v] : env) environment.push_back(k + "=" + v);
  std::vector<char*> envp;
  // Pointers are taken only once the list is complete, since a growing vector moves its strings.
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The copies made by dup2 do not carry close-on-exec, so these three survive the execve.
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    // The caller sees 126 for a folder that cannot be entered and 127 for a program that cannot be
    // started. _exit leaves the parent's copied stream buffers unflushed.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // While the parent held a write end of the output pipes itself, its reads would never reach the
  // end.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  ProcessResult r;
  size_t written = 0;
  int in_fd = in_pipe[1];
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    // A blocking write of a large input could stall while the program itself waits for its output
    // to be read.
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  bool out_open = true, err_open = true;
  char buffer[65536];
  while (out_open || err_open || in_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out_pipe[0], POLLIN, 0};
    if (err_open) fds[n++] = {err_pipe[0], POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) break;
    for (int i = 0; i < n; ++i) {
      // Hang-up and error events count too, so a closed pipe still reaches the read or write that
      // notices it.
      if (!fds[i].revents) continue;
      if (fds[i].fd == in_fd) {
        const ssize_t w = write(in_fd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // Closing the pipe is what tells the program that its input has ended.
        if (w < 0 || written == input.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      std::string& sink = fds[i].fd == out_pipe[0] ? r.out : r.err;
      if (got > 0) {
        sink.append(buffer, static_cast<size_t>(got));
      } else {
        (fds[i].fd == out_pipe[0] ? out_open : err_open) = false;
      }
    }
  }
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by signal 9 is reported as 137, as a shell does, so a kill never looks like
  // success.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

void copyProgram(const std::filesystem::path& bin, const std::string& name, const std::filesystem::path& folder,
                 const std::string& as) {
  std::filesystem::create_directories(folder);
  // Without an overwrite option copy_file throws when the target exists, so a name can be copied
  // into a folder once.
  std::filesystem::copy_file(bin / name, folder / (as.empty() ? name : as));
  // For a folder x/bin this is x/lib/accounts-payable. It is a link to the build's modules, made
  // by the first copy and shared by later ones.
  const auto modules = folder.parent_path() / "lib" / "accounts-payable";
  if (std::filesystem::exists(modules)) return;
  std::filesystem::create_directories(modules.parent_path());
  std::filesystem::create_directory_symlink(bin.parent_path() / "lib" / "accounts-payable", modules);
}

Installation::Installation(const std::string& company, const std::string& extra) : company_(company) {
  std::string pattern = (std::filesystem::temp_directory_path() / "ap-install-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  if (testenv::onPostgres()) {
    conninfo_ = testenv::freshDatabase();
    store_settings_ = testenv::storeSettingsToml(conninfo_);
  }
  // In TOML a key belongs to the table header above it, so the plain keys come first, then the
  // caller's text, then the tables. The start directory is written with two backslashes, which
  // TOML reads as one.
  std::ofstream(settingsFile()) << "date = \"07/15/89\"\ncompany = \"" << company
                                << "\"\nsystem_drive = \"C\"\nstart_directory = \"\\\\AP\"\ntime = \"10:15:30\"\n"
                                << extra << "\n[drives]\nC = \"c\"\n"
                                << store_settings_;
}

void Installation::keepDrives() const {
  // The old copy goes first because a recursive copy fails on files that already exist. The drive
  // folder must be there by now, or the copy throws.
  std::filesystem::remove_all(root_ / "kept");
  std::filesystem::copy(root_ / "c", root_ / "kept", std::filesystem::copy_options::recursive);
  if (!conninfo_.empty()) testenv::keepDatabase(conninfo_);
}

void Installation::restoreDrives() const {
  // Removing the whole drive also gets rid of files a run has added. The kept copy stays, so this
  // can be repeated.
  std::filesystem::remove_all(root_ / "c");
  std::filesystem::copy(root_ / "kept", root_ / "c", std::filesystem::copy_options::recursive);
  if (!conninfo_.empty()) testenv::restoreDatabase(conninfo_);
}

void Installation::copyDrivesFrom(const Installation& other) const {
  std::filesystem::remove_all(root_ / "c");
  // The company folder is copied under its own name, so companyDir() finds it only when both
  // installations have the same company.
  std::filesystem::copy(other.root_ / "c", root_ / "c", std::filesystem::copy_options::recursive);
  if (!conninfo_.empty()) testenv::copyDatabase(other.conninfo_, conninfo_);
}

Installation::~Installation() {
  // With an error code remove_all reports failure instead of throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testsupport
