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

// A voucher number's six characters as one number that sorts as they do; nothing
// for a number of another length.
std::optional<uint64_t> PackedVoucherNo(std::string_view voucher_no);

}  // namespace vouchrpt
