#pragma once
// Walks ahead of the report's own reads: a file read by key 0 over the report's
// voucher range in key order (in the store's batches, on a server), where the
// report would look its records up one at a time out of key order. What a walk
// read serves the report only while it reads the same snapshot.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "frame/context.h"
#include "records/fields.h"

namespace vouchrpt {

// A walk ahead may serve the report's reads: the report reads from one snapshot
// (outside one each read sees the latest state, which records read earlier would
// not follow), and not to the screen, whose pages wait for the operator and so end
// the snapshot: a walk would serve the first page alone and hold it up.
bool MayReadAhead(frame::ProgramContext& ctx);

// Hands each record of file `file_number` whose `key_field` (its key 0) lies from
// `from` to `to` to `take`, in key order, while `take` returns true. False when
// `take` stopped it or the walk met a status other than success, key not found
// and end of file; every status is handed back, no screen shown, so the report
// then reads as it would have without the walk.
bool WalkKeyRange(frame::ProgramContext& ctx, int file_number, const records::Field& key_field, std::string from,
                  std::string_view to, const std::function<bool(const std::string& record)>& take);

// The statuses that end a walk as the store's end of the records asked for.
bool EndOfWalk(int status);

// Up to eight bytes of a key as one number that sorts as they do; nothing for a
// text of another width.
std::optional<uint64_t> PackedKey(std::string_view text, size_t width);

// A voucher number's six characters as one number that sorts as they do; nothing
// for a number of another length.
inline std::optional<uint64_t> PackedVoucherNo(std::string_view voucher_no) { return PackedKey(voucher_no, 6); }

// Whether what a walk ahead read still serves the report: it does from a walk that
// read its records whole until the report reads the files afresh (a wait for the
// operator ends the snapshot the walk read), and never again after that.
class ReadAheadState {
 public:
  explicit ReadAheadState(frame::ProgramContext& ctx) : ctx_(ctx) {}

  // The walk was not tried yet.
  bool untried() const { return !tried_; }
  // A walk starts: until it ends whole, nothing it read serves.
  void walking() {
    tried_ = true;
    whole_ = false;
  }
  // The walk read its records whole, in the snapshot the report reads now.
  void walkedWhole() {
    whole_ = true;
    read_in_snapshot_ = ctx_.record_manager.snapshotsReleased();
  }
  bool current() const { return whole_ && read_in_snapshot_ == ctx_.record_manager.snapshotsReleased(); }

 private:
  frame::ProgramContext& ctx_;
  bool tried_ = false, whole_ = false;
  uint64_t read_in_snapshot_ = 0;  // RecordManager::snapshotsReleased() when read
};

}  // namespace vouchrpt
