#pragma once
// The system menu's lock service, as the check book uses it: a caller names what
// it locks by three names (directory, file, record), sends their hashes in a
// 13-byte request block and reads the result from byte 0 (0 refused, otherwise
// granted). Only the hashes cross the call, so a server that later serves the same
// locks to several workstations needs nothing else.
//
// The local service keeps one lock file per hash triple in a folder of the system
// directory and holds it with an open-file-description record lock: it excludes
// every other holder on this machine, and the kernel releases it the moment its
// holder dies, so no stale lock can block the check book.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace store {

using LockRequestBlock = std::array<uint8_t, 13>;

// The sum of (position from 1) x (character code), as a 32-bit number.
uint32_t lockNameHash(std::string_view name);
// Byte 0 the count of name bytes (12), bytes 1-12 the three hashes, low byte first.
LockRequestBlock lockRequest(std::string_view level0, std::string_view level1, std::string_view level2);

class LockService {
 public:
  virtual ~LockService() = default;
  // Byte 0 of the block becomes the result: 0 refused, 1 granted.
  virtual void lock(LockRequestBlock& block) = 0;
  // Releases the lock this service holds, if any.
  virtual void unlock() = 0;
};

// Whether a screen that ends the program lets go of the lock before it waits for
// the key. A lock that guards what the end of the program still writes (the check
// batch, flushed when the program closes it) holds until the end.
enum class WhileAFatalScreenWaits { Hold, Release };

class LocalLockService : public LockService {
 public:
  // `holder` is what `lockHolders` shows for a held lock; a request waits up to
  // `wait` for another holder to let go before it is refused.
  LocalLockService(std::filesystem::path directory, std::string holder, std::chrono::milliseconds wait,
                   WhileAFatalScreenWaits on_fatal_screen = WhileAFatalScreenWaits::Hold);
  ~LocalLockService() override;
  LocalLockService(const LocalLockService&) = delete;
  LocalLockService& operator=(const LocalLockService&) = delete;

  void lock(LockRequestBlock& block) override;
  void unlock() override;

 private:
  std::filesystem::path directory_;
  std::string holder_;
  std::chrono::milliseconds wait_;
  int fd_ = -1;
};

// Lets go of the locks held by the local services of this process made to
// release them while a fatal screen waits. For a screen that ends the program:
// the end would let go of them anyway, and no other workstation is to wait for the
// check book while the operator reads it.
void releaseLocksBeforeAFatalScreen();
// Makes `service` one whose lock releaseLocksBeforeAFatalScreen lets go of, until
// it is forgotten (as its destructor must).
void releaseBeforeAFatalScreen(LockService* service);
void forgetBeforeAFatalScreen(LockService* service);

// The lock folder of a system directory.
std::filesystem::path lockDirectory(const std::filesystem::path& system_directory);

struct LockHolder {
  std::string lock_id;  // the 24 hexadecimal digits of the three hashes
  std::string holder;   // as the holder described itself
};
// The locks held right now.
std::vector<LockHolder> lockHolders(const std::filesystem::path& directory);
// The lock id of a request block.
std::string lockId(const LockRequestBlock& block);

}  // namespace store
