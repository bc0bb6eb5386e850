/*
 * Keeps a confirmed check run on file as a step, so that its posting to the check book can be
 * resumed after a crash without posting a check twice. writeStep stores the step and its checks,
 * postChecks reads the checks back and posts them in groups, and endStep consumes the batch and
 * clears the records away. A check's posting and its mark belong to the same transaction, so a
 * repeated postChecks finds the mark and passes over the work already done. After a restart
 * findStep tells whether a step is still open. The calls must come in that order, since the
 * protection against double posting lasts until endStep deletes the marks.
 */
#include "payrun/pay_step.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <tuple>

#include "frame/call.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/record_transaction.h"
#include "payrun/files.h"
#include "payrun/step_bank_file.h"
#include "payrun/step_overflow.h"
#include "records/fields.h"
#include "records/ledger_layouts.h"
#include "records/payment_step_layouts.h"

namespace payrun {

namespace {

using records::Cents;
using store::Op;
namespace status = store::status;

// Returns a copy, so the value outlives the next read into the same record buffer.
std::string text(const std::string& record, const records::Field& f) {
  return std::string(records::getText(record, f));
}

// The leading zeros make the text order of the keys the number order: "0007" comes before "0010",
// while "7" would come after "10".
std::string seqText(int seq) {
  char s[8];
  std::snprintf(s, sizeof s, "%04d", seq);
  return s;
}

// The company code and cash account stand first so that endStep can delete by that prefix; the run
// id keeps a mark left by another run from being taken for one of this run.
std::string markKey(const frame::ProgramContext& ctx, const Step& step, int seq) {
  return companyCode(ctx) + std::string(1, step.cash_account) + step.run_id + seqText(seq);
}

// Inserts the check's CHKTRAN record; a transaction key that exists already gets
// the next sequence number. The checks of a run share their key (account and
// date), so each starts where the run's previous check found a free number instead
// of trying every number from 0 again.
void insertTransaction(frame::ProgramContext& ctx, const Step& step, const TransferRecord& t, int& first_free) {
  frame::FileEntry& f = ctx.file(files::kCheckBookTransactions);
  // If 0 and 1 are taken, the first check tries 0, 1 and 2 and leaves first_free at 3, where the
  // next check begins. The record is built anew on each try because it contains the sequence
  // number.
  for (int sequence = first_free;; ++sequence) {
    f.RecordBuffer = checkTransaction(t, step.check_book_id, step.check_date, sequence, companyCode(ctx));
    std::string key(23, ' ');
    if (frame::CallRecordManager(ctx, Op::Insert, files::kCheckBookTransactions, key, 0) != status::kDuplicateKey) {
      first_free = sequence + 1;
      return;
    }
  }
}

// One check, with its mark: 'P' posted, 'M' when the check book has no such
// account. Called under the lock, inside the transaction of its group of checks.
char postOneCheck(frame::ProgramContext& ctx, const Step& step, int seq, const TransferRecord& t, bool& before,
                  int& first_free) {
  constexpr const auto& mark_layout = records::kCheckPostedLayout;
  frame::FileEntry& marks = ctx.file(files::kPosted);
  std::string key = markKey(ctx, step, seq);
  // A mark found here comes from a committed group, so its result is returned and the account is
  // left alone; going on would take the amount off the balance a second time.
  if (frame::CallRecordManager(ctx, Op::GetEqual, files::kPosted, key, 0) == status::kOk) {
    before = true;
    return text(marks.RecordBuffer, mark_layout.field("PostResult"))[0];
  }
  before = false;
  // Holds unless the account is found below. The mark is written in both cases, so a resumed step
  // gives the same result even if the account has been added since.
  char result = 'M';
  frame::FileEntry& account = ctx.file(files::kCheckBookAccounts);
  std::string id = step.check_book_id;
  if (frame::CallRecordManager(ctx, Op::GetEqual, files::kCheckBookAccounts, id, 0) == status::kOk) {
    constexpr const auto& balance = records::kCheckBookAccountLayout.field("CheckBookBalance");
    // The balance is read, lowered and written back, which is why the caller must hold the account
    // lock: another program's change in between would be lost. A balance of 500.00 and a check of
    // 120.00 leave 380.00.
    records::setAmount(account.RecordBuffer, balance, records::getAmount(account.RecordBuffer, balance) - t.net);
    frame::WriteRecord(ctx, Op::Update, files::kCheckBookAccounts, id, 0);
    insertTransaction(ctx, step, t, first_free);
    result = 'P';
  }
  std::string mark = mark_layout.blankRecord();
  records::setText(mark, mark_layout.field("CompanyCode"), companyCode(ctx));
  records::setText(mark, mark_layout.field("StepCashAccount"), std::string(1, step.cash_account));
  records::setText(mark, mark_layout.field("StepRunId"), step.run_id);
  records::setText(mark, mark_layout.field("StepCheckSeq"), seqText(seq));
  records::setText(mark, mark_layout.field("PostResult"), std::string(1, result));
  marks.RecordBuffer = mark;
  // The record manager hands keys back through this variable, as the loop in deleteByPrefix relies
  // on, so the key is built again for the insert.
  key = markKey(ctx, step, seq);
  frame::WriteRecord(ctx, Op::Insert, files::kPosted, key, 0);
  return result;
}

// Checks posted in one transaction, under one hold of the account lock: each
// durable commit costs a sync of the check book's store, and the writes of a group
// hold the lock for a few milliseconds and one sync, not for the whole run.
constexpr size_t kChecksPerTransaction = 256;

// Deletes every record of `file_number` whose key 0 begins with `prefix`.
void deleteByPrefix(frame::ProgramContext& ctx, int file_number, const std::string& prefix) {
  // Each read puts the key it found into `key`, and the loop stops at the first one outside the
  // prefix. GetNext has to carry on from the record just deleted. An empty prefix would match
  // every record of the file.
  std::string key = prefix;
  for (int st = frame::CallRecordManager(ctx, Op::GetGreaterOrEqual, file_number, key, 0).code();
       st == status::kOk && key.compare(0, prefix.size(), prefix) == 0;
       st = frame::CallRecordManager(ctx, Op::GetNext, file_number, key, 0).code()) {
    frame::WriteRecord(ctx, Op::Delete, file_number, key, 0);
  }
}

}  // namespace

// Two random draws form one 64-bit number, written as 16 hex digits with leading zeros: 42 becomes
// "000000000000002A". The fixed length keeps the sequence number at the same place in each mark
// key.
std::string newRunId() {
  std::random_device rd;
  const uint64_t id = (static_cast<uint64_t>(rd()) << 32) ^ rd();
  char s[17];
  std::snprintf(s, sizeof s, "%016llX", static_cast<unsigned long long>(id));
  return s;
}

// The lookup uses the cash account alone, so it presumes at most one open step per account.
std::optional<Step> findStep(frame::ProgramContext& ctx, char cash_account) {
  std::string key(1, cash_account);
  if (frame::CallRecordManager(ctx, Op::GetEqual, files::kStep, key, 0) != status::kOk) return std::nullopt;
  // This refers to the file's own buffer, so the fields are copied out before another read can
  // replace them.
  const std::string& r = ctx.file(files::kStep).RecordBuffer;
  constexpr const auto& l = records::kPaymentStepLayout;
  Step s;
  s.cash_account = cash_account;
  s.run_id = text(r, l.field("StepRunId"));
  s.check_date = text(r, l.field("StepCheckDate"));
  s.check_book_id = text(r, l.field("StepCheckBookId"));
  s.checks = records::getInt(r, l.field("StepChecks"));
  s.batch_count = records::getInt(r, l.field("StepBatchCount"));
  s.batch_print = text(r, l.field("StepBatchPrint"));
  s.overflow = records::getInt(r, l.field("StepOverflow"));
  s.recorded = records::getInt(r, l.field("StepRecorded"));
  return s;
}

// Opens no transaction of its own: recordCheckRun calls it inside the one that records the
// vouchers, so the step and the recorded vouchers are committed together.
void writeStep(frame::ProgramContext& ctx, const Step& step, const std::vector<TransferRecord>& checks) {
  constexpr const auto& l = records::kPaymentStepLayout;
  std::string r = l.blankRecord();
  records::setText(r, l.field("StepCashAccount"), std::string(1, step.cash_account));
  records::setText(r, l.field("StepRunId"), step.run_id);
  records::setText(r, l.field("StepCheckDate"), step.check_date);
  records::setText(r, l.field("StepCheckBookId"), step.check_book_id);
  // The number of checks comes from the list, not from step.checks. The counts are stored as
  // 16-bit integers and must not exceed 32767.
  records::setInt(r, l.field("StepChecks"), static_cast<int16_t>(checks.size()));
  records::setInt(r, l.field("StepBatchCount"), static_cast<int16_t>(step.batch_count));
  records::setText(r, l.field("StepBatchPrint"), step.batch_print);
  records::setInt(r, l.field("StepOverflow"), static_cast<int16_t>(step.overflow));
  records::setInt(r, l.field("StepRecorded"), static_cast<int16_t>(step.recorded));
  ctx.file(files::kStep).RecordBuffer = r;
  std::string key(1, step.cash_account);
  frame::WriteRecord(ctx, Op::Insert, files::kStep, key, 0);

  constexpr const auto& cl = records::kPaymentStepCheckLayout;
  for (size_t i = 0; i < checks.size(); ++i) {
    std::string c = cl.blankRecord();
    records::setText(c, cl.field("StepCashAccount"), std::string(1, step.cash_account));
    // Numbering starts at 0001 for index 0. postChecks also uses index plus one for its mark keys,
    // so a check keeps the same number across a restart.
    records::setText(c, cl.field("StepCheckSeq"), seqText(static_cast<int>(i + 1)));
    records::setText(c, cl.field("CheckNo"), checks[i].check_no);
    records::setText(c, cl.field("Payee"), checks[i].payee);
    records::setAmount(c, cl.field("NetAmount"), checks[i].net);
    ctx.file(files::kStepChecks).RecordBuffer = c;
    std::string ckey = std::string(1, step.cash_account) + seqText(static_cast<int>(i + 1));
    frame::WriteRecord(ctx, Op::Insert, files::kStepChecks, ckey, 0);
  }
}

// Reads the checks back in key order, which is the order writeStep numbered them in; the marks
// depend on that order being the same at each reading.
std::vector<TransferRecord> stepChecks(frame::ProgramContext& ctx, const Step& step) {
  std::vector<TransferRecord> checks;
  constexpr const auto& cl = records::kPaymentStepCheckLayout;
  const std::string prefix(1, step.cash_account);
  std::string key = prefix;
  frame::FileEntry& f = ctx.file(files::kStepChecks);
  for (int st = frame::CallRecordManager(ctx, Op::GetGreaterOrEqual, files::kStepChecks, key, 0).code();
       st == status::kOk && key.compare(0, 1, prefix) == 0;
       st = frame::CallRecordManager(ctx, Op::GetNext, files::kStepChecks, key, 0).code()) {
    checks.push_back({text(f.RecordBuffer, cl.field("CheckNo")), text(f.RecordBuffer, cl.field("Payee")),
                      records::getAmount(f.RecordBuffer, cl.field("NetAmount"))});
  }
  return checks;
}

// Returns once the lock is held; until then the operator can only retry with Enter.
void lockAccount(frame::ProgramContext& ctx, store::LockService& locks, const store::LockRequestBlock& request) {
  for (;;) {
    // The first element carries the request in and the result back, so each try needs a fresh
    // copy.
    store::LockRequestBlock block = request;
    block[0] = 12;
    locks.lock(block);
    if (block[0] != 0) return;
    for (;;) {
      ctx.console.beep();
      frame::ShowMessage(ctx, {.text = "Cannot lock checking account record. Press <ENTER> to retry.", .row = 24,
                               .bright = true});
      if (frame::ReadKey(ctx) == frame::key::kEnter) break;
    }
    // Blanks out the message row before the next try.
    frame::ShowMessage(ctx, {.text = std::string(80, ' '), .row = 24, .column = 1});
  }
}

// Needs a step already on file, as the checks are read from there. 600 checks go in three groups,
// indexes 0 to 255, 256 to 511 and 512 to 599, and a crash in the third leaves the first two
// posted with their marks.
PostingOutcome postChecks(frame::ProgramContext& ctx, const Step& step, CheckBookAccess& access) {
  PostingOutcome outcome;
  const std::vector<TransferRecord> checks = stepChecks(ctx, step);
  const store::LockRequestBlock request = store::lockRequest(access.home, "CHKACCT", step.check_book_id);
  std::vector<char> results(checks.size());
  std::vector<bool> before(checks.size());
  int first_free = 0;
  for (size_t first = 0; first < checks.size(); first += kChecksPerTransaction) {
    const size_t end = std::min(checks.size(), first + kChecksPerTransaction);
    frame::ShowMessage(ctx, {.text = "Recording Check Number" + checks[first].check_no, .centre = true});
    // Taken before the transaction opens, so none is open while the operator is asked to retry,
    // and released after the transaction has closed, so the next holder reads the committed
    // balance.
    lockAccount(ctx, access.locks, request);
    try {
      frame::RecordTransaction act(ctx, files::kPosted);
      for (size_t i = first; i < end; ++i) {
        if (i != first) frame::ShowMessage(ctx, {.text = "Recording Check Number" + checks[i].check_no, .centre = true});
        bool was_posted = false;
        results[i] = postOneCheck(ctx, step, static_cast<int>(i + 1), checks[i], was_posted, first_free);
        before[i] = was_posted;
      }
      act.commit();
    } catch (...) {
      // The transaction object is already gone when this runs, closed without a commit if the
      // failure came before it. The lock must be freed here, since the normal unlock is passed
      // over.
      access.locks.unlock();
      throw;
    }
    access.locks.unlock();
  }
  for (size_t i = 0; i < checks.size(); ++i) {
    // Tested before the `before` flag, so a check without an account is reported again when the
    // step is resumed and enters neither count.
    if (results[i] == 'M') outcome.no_account.push_back({checks[i]});
    else if (before[i]) ++outcome.posted_before;
    else ++outcome.posted_now;
  }
  return outcome;
}

// The batch is consumed before the step is deleted. A crash between the two leaves the step on
// file, and the next attempt finds the batch consumed and goes on with the deletions; in the
// reverse order a recorded batch could be left pending with no step to tell of it.
BatchEnd endStep(frame::ProgramContext& ctx, const Step& step, Batch& batch, bool check_book_link) {
  BatchEnd end = BatchEnd::OtherBatchLeftAlone;
  // Entries begin at number 2, so a count of 1 or less means that none are left. Otherwise both
  // count and fingerprint must match the step, or the batch is a different one and stays
  // untouched.
  if (batch.count() <= 1) {
    end = BatchEnd::AlreadyConsumed;
  } else if (batch.count() == step.batch_count && batch.fingerprint() == step.batch_print) {
    batch.consume();
    end = BatchEnd::Consumed;
  }
  {
    // The step and its checks go in one transaction, so a crash cannot leave an open step with
    // part of its checks missing.
    frame::RecordTransaction act(ctx, files::kStep);
    deleteByPrefix(ctx, files::kStepChecks, std::string(1, step.cash_account));
    std::string key(1, step.cash_account);
    if (frame::CallRecordManager(ctx, Op::GetEqual, files::kStep, key, 0) == status::kOk)
      frame::WriteRecord(ctx, Op::Delete, files::kStep, key, 0);
    act.commit();
  }
  // The marks go after the step's deletion is committed. Were they deleted first, a crash would
  // leave an open step without marks, and resuming it would post its checks again.
  if (check_book_link) {
    // Every mark of this cash account goes, those a crash left behind included: no
    // step of it is open any more.
    frame::RecordTransaction act(ctx, files::kPosted);
    deleteByPrefix(ctx, files::kPosted, companyCode(ctx) + std::string(1, step.cash_account));
    act.commit();
  }
  // The kept files go last, because an open step still needs them when it is resumed.
  if (step.overflow > 0) dropStepOverflow(stepOverflowPath(batch, step.cash_account));
  dropStepBankFile(stepBankFilePath(batch, step.cash_account));
  return end;
}

}  // namespace payrun
