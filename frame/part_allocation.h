#pragma once
// What one distribution line receives from one partial part of its voucher: the
// voucher's lines and parts are read on two spare file numbers, so the caller's own
// scan keeps its position. The ledger posting and the expense distribution report
// share it, so the report counts exactly what the posting posts.

#include <string>

#include "frame/context.h"
#include "records/money.h"
#include "records/voucher.h"

namespace frame {

// `line` is the distribution record, the `occurrence`-th (from 0) of the lines of
// its voucher with the same bytes; `part` is the partial part. 0 when either is no
// longer on file.
records::Cents PartAllocation(ProgramContext& ctx, int distribution_file, int voucher_file, const std::string& line,
                              int occurrence, const records::Voucher& part);

}  // namespace frame
