#pragma once
// What the store's tests share: a fresh directory under the system's temporary
// folder, removed at the end of a test; a child process killed at a chosen write.

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <string>

#include "store/database.h"
#include "store/fault_injection.h"
#include "tests/env/testenv.h"

namespace store::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ap-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The store of one directory on the engine of this test run: a fresh directory, and
// on the server its own schema of the run's database, so the same tests hold both
// engines to the same behaviour.
class TestStore {
 public:
  TestStore() {
    if (!testenv::onPostgres()) return;
    static const std::string database = testenv::freshDatabase();  // one a test process
    static int made = 0;
    location_.engine = kServerEngine;
    location_.conninfo = database;
    location_.dos_directory = "C:\\TEST" + std::to_string(++made);
  }
  const std::filesystem::path& path() const { return dir_.path(); }
  bool onServer() const { return location_.engine == kServerEngine; }
  Location location() const {
    Location l = location_;
    l.directory = dir_.path();
    return l;
  }
  std::unique_ptr<Database> open(bool create, int& result) const { return Database::open(location(), create, result); }

 private:
  TempDir dir_;
  Location location_;
};

// Runs `scenario` in a child process that the fault-injection seam kills at write
// `n`; false when the child was not killed there (it made fewer writes).
template <typename F>
bool killedAtWrite(long n, F scenario) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    fault::setPlan({.at = n});
    scenario();
    _exit(0);
  }
  int wstatus = 0;
  return waitpid(pid, &wstatus, 0) == pid && WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGKILL;
}

}  // namespace store::testing
