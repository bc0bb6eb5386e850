/*
 * Reverses voided checks in two passes: the first collects the waiting voids, the second sums each
 * one's negated amounts by account, writes them to the journal and marks the void. A void's
 * expense and voucher records are found through its key, which begins theirs. openVoidFiles has to
 * run first, because the store calls here use its file numbers. Reads of a file share one record
 * buffer, so whatever must outlast the next read is copied.
 */
#include "glpost/void_reversals.h"

#include <vector>

#include "frame/call.h"
#include "frame/data_files.h"
#include "records/fields.h"
#include "records/numbers.h"
#include "records/posting_rules.h"
#include "records/void_layouts.h"

namespace glpost {

namespace {

using records::Cents;
using store::Op;
namespace st = store::status;

// File numbers the posting run leaves free.
constexpr int kVoidFile = 9, kVoidVoucherFile = 10, kVoidExpenseFile = 11;
// Entries 1 to 4 are the cash accounts, so a cash index can be passed to setup_account as it is.
constexpr int kApEntry = 5, kDiscountEntry = 6, kPrepaidEntry = 7;

constexpr const auto& kVoid = records::kVoidCheckLayout;
constexpr const auto& kLine = records::kVoidVoucherLayout;
constexpr const auto& kExpense = records::kVoidExpenseLayout;

std::string text(std::string_view record, const records::Field& f) { return std::string(records::getText(record, f)); }

// The reversal's amounts by account, in the order they are first met; accounts are
// compared zero-filled, as the journal writes them.
class ReversalEntries {
 public:
  // Adds to the account's entry or appends a new one, which keeps the spelling first met. Amounts
  // of 100.00 and -40.00 for one account end as a single 60.00.
  void add(const LedgerAccount& a, Cents amount) {
    const std::string key = records::ZeroFill(a.account, 4) + records::ZeroFill(a.sub, 4);
    for (auto& e : entries_)
      if (e.key == key) {
        e.amount += amount;
        return;
      }
    entries_.push_back({key, a, amount});
  }
  template <typename F>
  void each(F&& f) const {
    for (const auto& e : entries_) f(e.account, e.amount);
  }

 private:
  struct Entry {
    std::string key;
    LedgerAccount account;
    Cents amount;
  };
  std::vector<Entry> entries_;
};

// Every record of a file whose key 0 begins with `prefix`.
template <typename F>
void eachWithPrefix(frame::ProgramContext& ctx, int file_number, const std::string& prefix, F&& f) {
  // Keys come in ascending order, so the matching records lie together and the first key with
  // another beginning ends the loop. `f` is handed the shared buffer, which the next read
  // overwrites.
  std::string key = prefix;
  for (int s = frame::CallRecordManager(ctx, Op::GetGreaterOrEqual, file_number, key, 0).code();
       s == st::kOk && key.compare(0, prefix.size(), prefix) == 0;
       s = frame::CallRecordManager(ctx, Op::GetNext, file_number, key, 0).code())
    f(ctx.file(file_number).RecordBuffer);
}

// Negates what was posted: stored amounts of 100.00 A/P, -2.00 discount and -98.00 cash come back
// as -100.00, 2.00 and 98.00.
ReversalEntries reversalOf(frame::ProgramContext& ctx, const std::string& void_key,
                           const SetupAccountOf& setup_account) {
  ReversalEntries expense, payment;
  eachWithPrefix(ctx, kVoidExpenseFile, void_key, [&](const std::string& r) {
    expense.add({text(r, kExpense.field("DistAccount")), text(r, kExpense.field("DistSub"))},
                -records::getAmount(r, kExpense.field("PostedExpense")));
  });
  eachWithPrefix(ctx, kVoidVoucherFile, void_key, [&](const std::string& r) {
    const std::string index = text(r, kLine.field("PostedCashIndex"));
    // A blank index or one outside 1 to 4 falls back to cash account 1.
    const int cash = index >= "1" && index <= "4" ? index[0] - '0' : 1;
    payment.add(setup_account(kDiscountEntry), -records::getAmount(r, kLine.field("PostedDiscount")));
    payment.add(setup_account(kPrepaidEntry), -records::getAmount(r, kLine.field("PostedPrepaid")));
    payment.add(setup_account(kApEntry), -records::getAmount(r, kLine.field("PostedAp")));
    payment.add(setup_account(cash), -records::getAmount(r, kLine.field("PostedCash")));
  });
  // Expense accounts stay ahead of the payment's, and an account found in both ends as one entry
  // with the summed amount.
  payment.each([&](const LedgerAccount& a, Cents amount) { expense.add(a, amount); });
  return expense;
}

}  // namespace

void openVoidFiles(frame::ProgramContext& ctx) {
  frame::OpenRecordFile(ctx, kVoidFile, "VOIDCHK");
  frame::OpenRecordFile(ctx, kVoidVoucherFile, "VOIDVCH");
  frame::OpenRecordFile(ctx, kVoidExpenseFile, "VOIDDIST");
}

long postVoidReversals(frame::ProgramContext& ctx, const RunValues& run, JournalWriter& journal,
                       const SetupAccountOf& setup_account) {
  // The voids are copied out before any is changed, because the reads and updates of the second
  // pass would move the position this scan depends on.
  std::vector<std::string> waiting;
  std::string key(records::kVoidKeyLength, ' ');
  for (int s = frame::CallRecordManager(ctx, Op::GetFirst, kVoidFile, key, 0).code(); s == st::kOk;
       s = frame::CallRecordManager(ctx, Op::GetNext, kVoidFile, key, 0).code()) {
    const std::string& r = ctx.file(kVoidFile).RecordBuffer;
    if (text(r, kVoid.field("ReversalState")) != "W") continue;
    // The first character of a void record is its cash account digit.
    if (run.cash_selection && r[0] != run.cash_selection) continue;
    // A void dated on the cut-off day itself is still included.
    if (text(r, kVoid.field("VoidDate")) > run.cut_off) continue;
    waiting.push_back(r);
  }
  for (std::string r : waiting) {
    const std::string void_key = r.substr(0, records::kVoidKeyLength);
    const std::string check_no = text(r, kVoid.field("CheckNo"));
    const std::string date = zeroFilledDate(text(r, kVoid.field("VoidDate")));
    reversalOf(ctx, void_key, setup_account).each([&](const LedgerAccount& a, Cents amount) {
      // The reference drops the first character of the check number and the description keeps it
      // whole: "001234" gives "01234" and "Void check 001234". A void whose amounts are all left
      // out here is still marked below.
      if (records::worthPosting(amount))
        journal.write({date, check_no.substr(1), "Void check " + check_no, a.account, a.sub, amount});
    });
    // Later runs pass over the void, since they take only state "W".
    records::setText(r, kVoid.field("ReversalState"), "P");
    records::setText(r, kVoid.field("ReversalStamp"), run.run_stamp);
    // The void is read again to make it the current record for the update. The edited copy goes
    // into the buffer only afterwards, because this read fills the buffer with the old content.
    key = void_key;
    if (frame::CallRecordManager(ctx, Op::GetEqual, kVoidFile, key, 0) != st::kOk)
      frame::ShowRecordManagerError(ctx, frame::Status(st::kKeyNotFound), kVoidFile);
    ctx.file(kVoidFile).RecordBuffer = r;
    key = void_key;
    frame::WriteRecord(ctx, Op::Update, kVoidFile, key, 0);
  }
  return static_cast<long>(waiting.size());
}

}  // namespace glpost
