#pragma once
// What a program that only reads looked up by key, kept while it reads from one
// snapshot: there no record changes under it, so the same lookup again would read
// the same record. Forgotten when the snapshot is given up (every wait for the
// operator); at its most it keeps no more, so its memory stays bounded whatever
// the size of the file. Outside snapshot reads it keeps nothing: each lookup then
// reads the latest state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "frame/record_manager.h"

namespace frame {

class SnapshotMemo {
 public:
  explicit SnapshotMemo(const RecordManager& manager, size_t most = 65536) : manager_(manager), most_(most) {}

  // The value kept for the key in the current snapshot, or nullptr.
  const std::string* find(const std::string& key);
  void keep(const std::string& key, std::string value);

 private:
  // False when nothing may be kept; forgets what another snapshot gave.
  bool current();

  const RecordManager& manager_;
  size_t most_;
  uint64_t snapshot_ = 0;
  std::unordered_map<std::string, std::string> kept_;
};

}  // namespace frame
