/*
 * Builds the environment settings that count, kill or fail a run's writes, adds up the counts, and
 * shares the steps of a walk among threads.
 */
#include "tests/support/fault_walk.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace testsupport {

Environment countWritesInto(const std::filesystem::path& count_file) {
  return {{"AP_FAULT_COUNT", count_file.string()}};
}

long countedWrites(const std::filesystem::path& count_file) {
  std::ifstream in(count_file);
  if (!in) throw std::runtime_error("no write count in " + count_file.string());
  long total = 0;
  std::string word;
  for (long n; in >> word >> n;) {
    if (word != "writes") throw std::runtime_error("not a write count: " + count_file.string());
    total += n;
  }
  return total;
}

Environment faultAt(long n) { return {{"AP_FAULT_AT", std::to_string(n)}}; }

Environment faultAt(long n, int status) { return {{"AP_FAULT_AT", std::to_string(n) + ":" + std::to_string(status)}}; }

void forEachWrite(long first, long last, const std::function<void(long)>& job) {
  std::atomic<long> next{first};
  // hardware_concurrency may return 0 when the count is unknown, and the clamp still gives one
  // thread; 16 gives 8, cut to 6.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 6u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      // The shared counter hands each n to one thread. An exception leaving job would terminate
      // the process.
      for (long n = next++; n <= last; n = next++) job(n);
    });
  for (auto& t : pool) t.join();
}

}  // namespace testsupport
