#pragma once
// The two trial balances: combined (every voucher of the voucher file, in vendor
// name or key order) and separated (single fund: one per property/company, from
// the distribution lines). Both end the program when there is nothing to age and
// throw frame::ReportAbandoned on Esc.

#include "aging/options.h"
#include "frame/context.h"
#include "frame/loaders.h"

namespace aging {

void PrintCombinedReport(frame::ProgramContext& ctx, const frame::CompanyHeadings& company, const Options& options);
void PrintSeparatedReport(frame::ProgramContext& ctx, const frame::CompanyHeadings& company, const Options& options);

// "No vouchers on file." or its separated wording, and the end of the program after a key.
[[noreturn]] void NoVouchers(frame::ProgramContext& ctx, const std::string& text);

}  // namespace aging
