#pragma once
// The void of a recorded check, made to happen exactly once across the two stores
// it changes (docs/chkvoid.md). First one transaction of the company's store: the
// vouchers get their payment fields back, the parts the payment split off are
// joined back into their whole vouchers, and the void is recorded (VOIDCHK with
// its vouchers in VOIDVCH and, for a payment posted under the cash method, its
// expense entries in VOIDDIST). Then, when the check book is linked and holds the
// check, one transaction of the check book's store under the account lock: the
// amount back in CheckBookBalance and a CHKTRAN record of the void, which is also
// the mark that this void reached the check book. Last, the void record says so.
// A void whose check-book step a crash interrupted is finished at the next start.

#include <optional>
#include <string>
#include <vector>

#include "chkvoid/recorded_check.h"
#include "frame/context.h"
#include "records/posting_rules.h"
#include "store/lock_service.h"

namespace chkvoid {

struct VoidRequest {
  RecordedCheck check;
  std::string void_date;  // YYMMDD
  std::string reason;     // up to 30 characters
  records::Method method = records::Method::Accrual;  // the company's accounting method
};

// What the check book needs: whether it is linked, the cash account's check-book id,
// the lock service and the home directory that names the lock.
struct CheckBookAccess {
  bool linked = false;
  std::string check_book_id;  // 15 characters
  store::LockService* locks = nullptr;
  std::string home;
};

// What became of the check book's side of a void.
enum class CheckBookResult { Posted, NoAccount, CheckNotInBook, NotLinked };

struct VoidDone {
  CheckBookResult check_book = CheckBookResult::NotLinked;
  bool reversal_waits = false;  // the payment was posted: the next ledger posting reverses it
};

// Voids the check: the whole step, exactly once.
VoidDone voidCheck(frame::ProgramContext& ctx, const VoidRequest& request, CheckBookAccess& access);

// Voids whose check-book step a crash interrupted: cash account and check number
// of each, after finishing it.
struct FinishedVoid {
  char cash_account;
  std::string check_no;
  CheckBookResult check_book;
};
std::vector<FinishedVoid> finishInterruptedVoids(frame::ProgramContext& ctx, CheckBookAccess& access);

// The check's own CHKTRAN record is in the check book (its check-book id and
// number, not a void's record).
bool checkInCheckBook(frame::ProgramContext& ctx, const std::string& check_book_id, const std::string& check_no);

}  // namespace chkvoid
