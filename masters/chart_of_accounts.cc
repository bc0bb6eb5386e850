/*
 * Looks typed accounts up in CHART by an eight-character key, four for the account and four for
 * the sub-account. The constructor opens the file and finds out once whether it holds a record;
 * both checks rely on that answer. Each check tests for digits before it reads the file, and an
 * empty result means the text is accepted.
 */
#include "masters/chart_of_accounts.h"

#include "frame/call.h"
#include "frame/data_files.h"
#include "records/numbers.h"

namespace masters {

namespace {

using store::Op;

constexpr const char* kNotInChart = "That account is not in the chart of accounts.";

bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

ChartOfAccounts::ChartOfAccounts(frame::ProgramContext& ctx, int file) : ctx_(ctx), file_(file) {
  frame::OpenRecordFile(ctx, file, "CHART");
  std::string key(8, ' ');
  holds_accounts_ = frame::CallRecordManager(ctx, Op::GetFirst, file, key, 0).ok();
}

Refusal ChartOfAccounts::checkAccount(std::string_view account) {
  if (auto why = checkAccountDigits(account)) return why;
  if (!holds_accounts_ || blank(account)) return std::nullopt;
  const std::string wanted = records::ZeroFill(account, 4);
  // The first chart entry at or after the account with the lowest sub-account.
  std::string key = wanted + std::string(4, ' ');
  // The read also succeeds on a later account: with 1200 asked for and 1300 next in the file, 1300
  // comes back. Hence the comparison of the first four characters.
  if (frame::CallRecordManager(ctx_, Op::GetGreaterOrEqual, file_, key, 0).ok() &&
      ctx_.file(file_).RecordBuffer.starts_with(wanted))
    return std::nullopt;
  return kNotInChart;
}

Refusal ChartOfAccounts::checkPair(std::string_view account, std::string_view sub) {
  if (auto why = checkAccountDigits(account)) return why;
  if (auto why = checkAccountDigits(sub)) return why;
  // An account with a blank sub-account is still looked up.
  if (!holds_accounts_ || (blank(account) && blank(sub))) return std::nullopt;
  std::string key = records::ZeroFill(account, 4) + records::ZeroFill(sub, 4);
  if (frame::CallRecordManager(ctx_, Op::GetEqual, file_, key, 0).ok()) return std::nullopt;
  return kNotInChart;
}

}  // namespace masters
