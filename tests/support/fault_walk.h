#pragma once
// Walking the writes of a run with the fault injection (docs/fault-injection.md):
// count them once, then end or fail the run at each in turn.

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace testsupport {

using Environment = std::map<std::string, std::string>;

// A run whose writes are counted into `count_file`.
Environment countWritesInto(const std::filesystem::path& count_file);
// The writes of a counted run: the sum of the "writes N" lines its processes left
// (a program that starts another in its place adds one line).
long countedWrites(const std::filesystem::path& count_file);
// A run that is killed at write n.
Environment faultAt(long n);
// A run whose write n fails with `status`.
Environment faultAt(long n, int status);

// Runs job(n) for n = first..last on a few threads, for walks whose every step has
// a store of its own; each job keeps what it finds, for the caller to check after.
void forEachWrite(long first, long last, const std::function<void(long)>& job);

}  // namespace testsupport
