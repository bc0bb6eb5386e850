#pragma once
// The step after "Y" at the confirmation, made to happen exactly once: the vouchers
// are recorded in one transaction of the company's store together with the journal
// record PAYSTEP and the checks to post (PAYCHKS); the checks are then posted in
// transactions of the check book's store, each check together with its mark in
// CHKPOST, so a check found marked is never posted again; the batch is consumed; and the journal
// and the marks are removed. A run that dies anywhere leaves either nothing done or
// a journal that the next start on that cash account finishes.

#include <optional>
#include <string>
#include <vector>

#include "frame/context.h"
#include "payrun/batch.h"
#include "payrun/checkbook.h"
#include "store/lock_service.h"

namespace payrun {

struct Step {
  char cash_account = '1';
  std::string run_id;         // 16 hexadecimal digits
  std::string check_date;     // YYMMDD
  std::string check_book_id;  // 15 characters; blank without the check-book link
  int checks = 0;             // checks to post
  int batch_count = 0;
  std::string batch_print;
  int overflow = 0;
  int recorded = 0;           // batch entries recorded
};

std::string newRunId();

// The unfinished step of a cash account, if there is one.
std::optional<Step> findStep(frame::ProgramContext& ctx, char cash_account);
// Writes the journal; called inside the recording's transaction.
void writeStep(frame::ProgramContext& ctx, const Step& step, const std::vector<TransferRecord>& checks);
std::vector<TransferRecord> stepChecks(frame::ProgramContext& ctx, const Step& step);

struct NotPosted {
  TransferRecord check;
};
struct PostingOutcome {
  int posted_now = 0;
  int posted_before = 0;
  std::vector<NotPosted> no_account;  // no CHKACCT record for the check-book id
};

// What the posting needs of the program: the lock service and the home directory
// that names the lock.
struct CheckBookAccess {
  store::LockService& locks;
  std::string home;
};

// Posts every check of the step that is not marked yet, a group of checks a
// transaction under the account lock.
PostingOutcome postChecks(frame::ProgramContext& ctx, const Step& step, CheckBookAccess& access);

enum class BatchEnd { Consumed, AlreadyConsumed, OtherBatchLeftAlone };
// Consumes the batch when it is still the one the step recorded, then removes the
// journal and the marks.
BatchEnd endStep(frame::ProgramContext& ctx, const Step& step, Batch& batch, bool check_book_link);

// Takes the check-book account lock; a refusal is retried on the operator's Enter.
void lockAccount(frame::ProgramContext& ctx, store::LockService& locks, const store::LockRequestBlock& request);

}  // namespace payrun
