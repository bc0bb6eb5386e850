/*
 * Grants or refuses a lock by placing a write lock on a file named after the hashes of three
 * names. A caller builds the block with lockRequest, passes it to lock and reads byte 0; a service
 * holds one lock at a time, through the descriptor in fd_. Services made to release are also kept
 * in a process-wide set behind a mutex, which a fatal screen walks to unlock them.
 */
#include "store/lock_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace store {

namespace {

constexpr const char* kPrefix = "LOCK-";

// Shifts the low byte out first: 1119 is 0x045F and is stored as 5F 04 00 00.
void putHash(LockRequestBlock& block, size_t at, uint32_t hash) {
  for (size_t i = 0; i < 4; ++i) block[at + i] = static_cast<uint8_t>(hash >> (8 * i));
}

// A length of 0 reaches to the end of the file however it grows, so an empty lock file is covered
// too. The zeroed l_pid is required by the open-file-description commands.
struct flock wholeFile(short type) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = 0;
  l.l_len = 0;
  return l;
}

std::string contents(int fd) {
  char buffer[256];
  const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// The services alive in this process whose locks a fatal screen lets go of, so
// it can without knowing who took them.
std::mutex live_services_guard;
std::set<LockService*> live_services;

}  // namespace

// The position weight tells apart names with the same letters: "AB" gives 1*65 + 2*66 = 197, "BA"
// 196. Different names can still share a sum, and then share a lock.
uint32_t lockNameHash(std::string_view name) {
  uint32_t sum = 0;
  for (size_t i = 0; i < name.size(); ++i) sum += static_cast<uint32_t>(i + 1) * static_cast<uint8_t>(name[i]);
  return sum;
}

LockRequestBlock lockRequest(std::string_view level0, std::string_view level1, std::string_view level2) {
  LockRequestBlock b{};
  b[0] = 12;
  putHash(b, 1, lockNameHash(level0));
  putHash(b, 5, lockNameHash(level1));
  putHash(b, 9, lockNameHash(level2));
  return b;
}

// Byte 0 is skipped because lock overwrites it with the result; the id stays the same before and
// after the call.
std::string lockId(const LockRequestBlock& block) {
  std::string id;
  char hex[3];
  for (size_t i = 1; i < block.size(); ++i) {
    std::snprintf(hex, sizeof hex, "%02X", block[i]);
    id += hex;
  }
  return id;
}

std::filesystem::path lockDirectory(const std::filesystem::path& system_directory) {
  return system_directory / "LOCKS";
}

LocalLockService::LocalLockService(std::filesystem::path directory, std::string holder, std::chrono::milliseconds wait,
                                   WhileAFatalScreenWaits on_fatal_screen)
    : directory_(std::move(directory)), holder_(std::move(holder)), wait_(wait) {
  if (on_fatal_screen == WhileAFatalScreenWaits::Release) releaseBeforeAFatalScreen(this);
}

LocalLockService::~LocalLockService() {
  // Leaving the set first keeps a fatal screen on another thread from unlocking a service that is
  // being destroyed.
  forgetBeforeAFatalScreen(this);
  unlock();
}

void releaseBeforeAFatalScreen(LockService* service) {
  const std::scoped_lock guard(live_services_guard);
  live_services.insert(service);
}

void forgetBeforeAFatalScreen(LockService* service) {
  const std::scoped_lock guard(live_services_guard);
  live_services.erase(service);
}

// The mutex is held during the unlock calls, so an unlock must not register or forget a service,
// or it would deadlock.
void releaseLocksBeforeAFatalScreen() {
  const std::scoped_lock guard(live_services_guard);
  for (LockService* service : live_services) service->unlock();
}

void LocalLockService::lock(LockRequestBlock& block) {
  // The earlier lock is given up even if the new request is then refused.
  unlock();
  std::filesystem::create_directories(directory_);
  const auto path = directory_ / (kPrefix + lockId(block));
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "lock file " + path.string());
  const auto deadline = std::chrono::steady_clock::now() + wait_;
  for (;;) {
    struct flock l = wholeFile(F_WRLCK);
    if (fcntl(fd, F_OFD_SETLK, &l) == 0) break;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
      // close may change errno, so it is saved first.
      const int e = errno;
      ::close(fd);
      throw std::system_error(e, std::generic_category(), "lock " + path.string());
    }
    // Checked after an attempt, so a wait of 0 still tries once.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      block[0] = 0;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Who holds it, for the administrator; the lock itself is the record lock.
  const std::string line = holder_ + " pid " + std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0 && pwrite(fd, line.data(), line.size(), 0) < 0) {
    // The description is only a help; the lock holds without it.
  }
  fd_ = fd;
  block[0] = 1;
}

// The file itself stays: if it were removed, a waiter with it open and a newcomer creating it
// afresh could both be granted.
void LocalLockService::unlock() {
  if (fd_ < 0) return;
  struct flock l = wholeFile(F_UNLCK);
  fcntl(fd_, F_OFD_SETLK, &l);
  ::close(fd_);
  fd_ = -1;
}

std::vector<LockHolder> lockHolders(const std::filesystem::path& directory) {
  std::vector<LockHolder> held;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct flock l = wholeFile(F_WRLCK);
    // The probe uses a fresh file description, so locks held by this same process are reported as
    // well.
    if (fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK) {
      std::string who = contents(fd);
      while (!who.empty() && who.back() == '\n') who.pop_back();
      held.push_back({name.substr(std::string_view(kPrefix).size()), who});
    }
    ::close(fd);
  }
  return held;
}

}  // namespace store
