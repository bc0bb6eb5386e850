#pragma once
// The voucher entry screen: a voucher header and a block of distribution lines that
// scrolls, with the total of the lines and the amount still to distribute. "A" adds
// a voucher, "R" and its number retrieve one to change or delete it; a selected,
// posted or partly paid voucher keeps its invoice and lines and takes only its
// payment decisions (pay status, partial payment); a paid voucher, or one listed in
// a pending check batch, is shown and kept as it is. The rules of a save are the
// ones the import of a spreadsheet applies (records/voucher_entry.h).

#include "frame/context.h"

namespace vouchent {

inline constexpr const char* kProgramTitle = " Voucher Entry ";

void runVoucherEntry(frame::ProgramContext& ctx);

}  // namespace vouchent
