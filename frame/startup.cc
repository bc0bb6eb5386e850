#include "frame/startup.h"

#include <tuple>

#include "frame/call.h"
#include "records/numbers.h"

namespace frame {

std::string workingDateFrom(const std::string& date) {
  // The date's parts are month, day and year, each two characters.
  return records::ZeroFill(date.substr(0, 2), 2) + "/" + records::ZeroFill(date.substr(3, 2), 2) + "/" +
         records::ZeroFill(date.substr(6, 2), 2);
}

void startUp(ProgramContext& ctx) {
  ctx.WorkingDate = workingDateFrom(ctx.settings.date);
  ctx.CurrentCompany = ctx.installation.company();
  ctx.ProgressDots = " . . .";
  ctx.SystemDrive = std::string(1, ctx.settings.system_drive) + ":";
  // Through the one call, so a failing Get Directory ends on the record-manager
  // screen instead of leaving an empty start directory.
  std::string dir(65, ' ');
  std::ignore = CallRecordManager(ctx, store::Op::GetDirectory, 1, dir, 0);
  // The directory ends at its terminator, the last non-blank character.
  const size_t last = dir.find_last_not_of(' ');
  ctx.StartDirectory = last == std::string::npos ? "" : dir.substr(0, last);
  ctx.StartPath = ctx.SystemDrive + ctx.StartDirectory;
  ctx.SingleFund = !ctx.CurrentCompany.empty() && ctx.CurrentCompany[0] == 'F';
}

}  // namespace frame
