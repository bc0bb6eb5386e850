#pragma once
// Runs one program of the installation as the fuzzer needs it: in its own process
// group (so a printer command it started dies with it), with its own environment
// and folder, standard input from a file and its output to files, and killed when it
// outlives its time.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fuzz {

struct Outcome {
  bool timed_out = false;
  int signal = 0;       // the signal that ended it, 0 when it exited
  int exit_code = -1;   // when it exited
  std::string describe() const;  // "exit 3", "signal 11", "no end within the time"
};

struct ChildRun {
  std::vector<std::string> argv;
  std::map<std::string, std::string> env;  // the whole environment of the child
  std::filesystem::path cwd;
  std::filesystem::path in = "/dev/null";  // standard input
  std::filesystem::path out, err;          // files receiving standard output and error
  std::chrono::milliseconds time_limit{10000};
};

// Throws std::runtime_error when the program cannot be started at all.
Outcome runChild(const ChildRun& run);

}  // namespace fuzz
