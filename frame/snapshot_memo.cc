#include "frame/snapshot_memo.h"

namespace frame {

bool SnapshotMemo::current() {
  if (manager_.snapshotsReleased() != snapshot_) {
    kept_.clear();
    snapshot_ = manager_.snapshotsReleased();
  }
  return manager_.snapshotReads();
}

const std::string* SnapshotMemo::find(const std::string& key) {
  if (!current()) return nullptr;
  const auto it = kept_.find(key);
  return it == kept_.end() ? nullptr : &it->second;
}

void SnapshotMemo::keep(const std::string& key, std::string value) {
  if (!current()) return;
  // Full, it keeps what it holds: over a file larger than it, in no order, those
  // keys come back as often as any others.
  if (kept_.size() >= most_ && !kept_.contains(key)) return;
  kept_.insert_or_assign(key, std::move(value));
}

}  // namespace frame
