#include "payrun/check_numbers.h"

#include <vector>

#include "console/screen.h"
#include "frame/call.h"
#include "frame/data_files.h"
#include "frame/loaders.h"
#include "payrun/check_form.h"
#include "payrun/checkbook.h"
#include "payrun/files.h"
#include "payrun/stored_check_number.h"
#include "records/numbers.h"

namespace payrun {

namespace {

using store::Op;
namespace status = store::status;

bool inCheckBook(frame::ProgramContext& ctx, const std::string& check_book_id, long number) {
  std::string key = check_book_id + transferOf(number, "", records::Cents(0)).check_no;
  return frame::CallRecordManager(ctx, Op::GetEqual, files::kCheckBookTransactions, key, 1) == status::kOk;
}

// A voucher carries the number as six digits; only the cash account's count.
bool onVoucher(frame::ProgramContext& ctx, char cash_account, long number) {
  const std::string digits = records::ZeroFill(std::to_string(number), 6);
  std::string key = digits;
  records::Voucher v;
  frame::VoucherDamage damage;
  for (int st = frame::LoadVoucher(ctx, Op::GetEqual, 3, key, v, files::kVouchers, damage);
       st == status::kOk && v.CheckNo == digits;
       st = frame::LoadVoucher(ctx, Op::GetNext, 3, key, v, files::kVouchers, damage)) {
    if (ctx.SingleFund || v.CashAccount == std::string(1, cash_account)) return true;
  }
  return false;
}

// A void keeps the number under the cash account, whatever the check date.
bool voided(frame::ProgramContext& ctx, char cash_account, long number) {
  const std::string prefix = std::string(1, cash_account) + records::ZeroFill(std::to_string(number), 6);
  std::string key = prefix;
  return frame::CallRecordManager(ctx, Op::GetGreaterOrEqual, files::kVoidChecks, key, 0) == status::kOk &&
         key.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

CheckNumbersInUse::CheckNumbersInUse(CheckRun& run) : run_(run) {
  // The open shows its progress on the status line, which belongs to the start-up
  // screen: the dialogue's screen is kept as it is.
  console::Screen& screen = run.ctx.screen();
  std::vector<console::Cell> status_line;
  for (int c = 1; c <= 80; ++c) status_line.push_back(screen.at(25, c));
  const bool cursor = screen.cursorVisible();
  frame::OpenRecordFile(run.ctx, files::kVoidChecks, "VOIDCHK");
  for (int c = 1; c <= 80; ++c)
    screen.write(25, c, std::string(1, static_cast<char>(status_line[static_cast<size_t>(c - 1)].ch)),
                 status_line[static_cast<size_t>(c - 1)].attr);
  screen.showCursor(cursor);
}

CheckNumbersInUse::~CheckNumbersInUse() { frame::CloseDataFile(run_.ctx, files::kVoidChecks); }

bool CheckNumbersInUse::operator()(long number) const {
  if (run_.check_book_link && inCheckBook(run_.ctx, run_.check_book_id, number)) return true;
  return onVoucher(run_.ctx, run_.cash_account, number) || voided(run_.ctx, run_.cash_account, number);
}
std::optional<long> firstInUse(const NumberInUse& in_use, long first, int count) {
  long number = first;
  for (int i = 0; i < count; ++i, number = nextCheckNumber(number))
    if (in_use(number)) return number;
  return std::nullopt;
}

std::optional<long> nextFreeStart(const NumberInUse& in_use, long refused, int count) {
  long start = nextCheckNumber(refused), number = start;
  int free_run = 0;
  // Once round every number is enough: a start not found by then does not exist.
  for (long tried = 0; tried < kLastCheckNumber + count; ++tried, number = nextCheckNumber(number)) {
    if (in_use(number)) {
      start = nextCheckNumber(number);
      free_run = 0;
    } else if (++free_run == count) {
      return start;
    }
  }
  return std::nullopt;
}

}  // namespace payrun
