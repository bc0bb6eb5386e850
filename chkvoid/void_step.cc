#include "chkvoid/void_step.h"

#include <cstdio>

#include "bank/positive_pay.h"
#include "chkvoid/files.h"
#include "frame/call.h"
#include "frame/dates.h"
#include "frame/loaders.h"
#include "frame/record_transaction.h"
#include "payrun/checkbook.h"
#include "payrun/pay_step.h"
#include "records/fields.h"
#include "records/ledger_layouts.h"
#include "records/numbers.h"
#include "records/payment_allocation.h"
#include "records/posting_rules.h"
#include "records/voucher_layouts.h"
#include "records/void_layouts.h"

namespace chkvoid {

namespace {

using records::Cents;
using store::Op;
namespace status = store::status;

constexpr const auto& kVoid = records::kVoidCheckLayout;
constexpr const auto& kLine = records::kVoidVoucherLayout;
constexpr const auto& kExpense = records::kVoidExpenseLayout;
constexpr const auto& kTran = records::kCheckBookTransactionLayout;
// The reference of a void's CHKTRAN record; a check's own record has "XXXXXXXX".
constexpr std::string_view kVoidReference = "VOID    ";

std::string text(std::string_view record, const records::Field& f) { return std::string(records::getText(record, f)); }

std::string threeDigits(int n) {
  char s[16];
  std::snprintf(s, sizeof s, "%03d", n);
  return s;
}

std::string voidKey(char cash_account, const std::string& check_no, const std::string& check_date) {
  return std::string(1, cash_account) + check_no + check_date;
}

// The check number as the check book keeps it: right-aligned in 8 characters.
std::string checkBookNumber(const std::string& check_no) {
  return payrun::transferOf(static_cast<long>(records::numericValue(check_no)), "", Cents(0)).check_no;
}

// --- the company store: the vouchers opened again ---------------------------

// The expense a payment posted under the cash method put on each distribution of
// its voucher: a whole voucher's distributions in full, a part's share of them.
struct ExpenseEntry {
  std::string account, sub;
  Cents amount;
};

std::vector<ExpenseEntry> postedExpenses(frame::ProgramContext& ctx, const records::Voucher& v, bool part) {
  constexpr const auto& d = records::kDistributionLayout;
  const std::string whole = v.VoucherNo.substr(0, 5) + "0";
  std::vector<ExpenseEntry> lines;
  std::vector<Cents> amounts;
  std::string key = whole;
  for (int st = frame::CallRecordManager(ctx, Op::GetEqual, files::kDistributions, key, 0).code();
       st == status::kOk && text(ctx.file(files::kDistributions).RecordBuffer, d.field("VoucherNo")) == whole;
       st = frame::CallRecordManager(ctx, Op::GetNext, files::kDistributions, key, 0).code()) {
    const std::string& r = ctx.file(files::kDistributions).RecordBuffer;
    lines.push_back({text(r, d.field("DistAccount")), text(r, d.field("DistSub")), records::getAmount(r, d.field("DistAmount"))});
    amounts.push_back(lines.back().amount);
  }
  if (!part) return lines;
  std::vector<Cents> parts;
  size_t current = SIZE_MAX;
  key = whole;
  records::Voucher p;
  for (int st = frame::LoadVoucher(ctx, Op::GetGreater, 0, key, p, files::kOtherVouchers);
       st == status::kOk && p.VoucherNo.compare(0, 5, whole, 0, 5) == 0;
       st = frame::LoadVoucher(ctx, Op::GetNext, 0, key, p, files::kOtherVouchers)) {
    if (p.VoucherNo == v.VoucherNo) current = parts.size();
    parts.push_back(p.InvoiceAmount);
  }
  for (size_t j = 0; j < lines.size(); ++j)
    lines[j].amount = current == SIZE_MAX ? Cents(0) : records::allocate(amounts, parts, j, current);
  return lines;
}

// Reads voucher `voucher_no` on key 0, so that it is current for its Update or Delete.
records::Voucher currentVoucher(frame::ProgramContext& ctx, const std::string& voucher_no) {
  std::string key = voucher_no;
  records::Voucher v;
  if (frame::LoadVoucher(ctx, Op::GetEqual, 0, key, v, files::kVouchers) != status::kOk)
    frame::ShowRecordManagerError(ctx, frame::Status(status::kKeyNotFound), files::kVouchers);
  if (ctx.SingleFund) v.CashAccount = "1";
  return v;
}

void deleteCurrent(frame::ProgramContext& ctx, int file_number, const std::string& key_value) {
  std::string key = key_value;
  frame::WriteRecord(ctx, Op::Delete, file_number, key, 0);
}

// The part's description, or in the single-fund form its distribution lines, go
// with it.
void deletePartRecords(frame::ProgramContext& ctx, const std::string& part_no) {
  if (ctx.SingleFund) {
    constexpr const auto& l = records::kSingleFundDistributionLayout;
    for (;;) {
      std::string key = part_no;
      if (frame::CallRecordManager(ctx, Op::GetEqual, files::kSingleFundLines, key, 0) != status::kOk ||
          text(ctx.file(files::kSingleFundLines).RecordBuffer, l.field("VoucherNo")) != part_no)
        return;
      deleteCurrent(ctx, files::kSingleFundLines, part_no);
    }
  }
  std::string key = part_no;
  if (frame::CallRecordManager(ctx, Op::GetEqual, files::kDescriptions, key, 0) == status::kOk)
    deleteCurrent(ctx, files::kDescriptions, part_no);
}

bool anyPartLeft(frame::ProgramContext& ctx, const std::string& whole_no) {
  std::string key = whole_no;
  records::Voucher p;
  return frame::LoadVoucher(ctx, Op::GetGreater, 0, key, p, files::kOtherVouchers) == status::kOk &&
         p.VoucherNo.compare(0, 5, whole_no, 0, 5) == 0;
}

// A whole voucher paid at once gets back the fields the payment changed: no check,
// the paid-to-date less the payment, and the payment no longer posted (under the
// cash method its invoice neither, since the reversal takes its expense out again).
void reopenWhole(frame::ProgramContext& ctx, const PaidVoucher& p, bool cash_method) {
  records::Voucher v = currentVoucher(ctx, p.voucher.VoucherNo);
  const bool expense_reversed = cash_method && v.PaymentPosted == "P";
  v.CheckNo = std::string(6, ' ');
  v.CheckDate = "000000";
  v.PaidToDate = std::max(Cents(0), v.PaidToDate - p.pay);
  v.PaymentPosted = " ";
  if (expense_reversed) v.InvoicePosted = " ";
  frame::SaveVoucher(ctx, Op::Update, v, files::kVouchers);
}

// A part the payment split off is deleted and its whole voucher is as before the
// check run: the paid-to-date less the part, the part's amount to pay again (none
// when the part was the last payment of the balance, which the next check pays by
// itself), selected, and no longer paid in full.
void joinPartBack(frame::ProgramContext& ctx, const PaidVoucher& p, bool cash_method) {
  const std::string part_no = p.voucher.VoucherNo, whole_no = part_no.substr(0, 5) + "0";
  currentVoucher(ctx, part_no);
  deleteCurrent(ctx, files::kVouchers, part_no);
  deletePartRecords(ctx, part_no);
  const bool parts_left = anyPartLeft(ctx, whole_no);
  records::Voucher w = currentVoucher(ctx, whole_no);
  w.PaidToDate = std::max(Cents(0), w.PaidToDate - p.pay);
  const bool last_payment = !w.PaidToDate.isZero() && p.pay == w.InvoiceAmount - w.PaidToDate;
  w.PartialPayAmount = last_payment ? Cents(0) : p.pay;
  w.PayStatus = "S";
  if (!parts_left) w.SplitAmount = Cents(0);
  if (w.PaidToDate < w.InvoiceAmount && w.PaymentPosted == "P") {
    w.PaymentPosted = " ";
    if (cash_method) w.InvoicePosted = " ";
  }
  frame::SaveVoucher(ctx, Op::Update, w, files::kVouchers);
}

void insert(frame::ProgramContext& ctx, int file_number, const std::string& record, size_t key_length) {
  ctx.file(file_number).RecordBuffer = record;
  std::string key = record.substr(0, key_length);
  frame::WriteRecord(ctx, Op::Insert, file_number, key, 0);
}

// The voucher's line of the void, and its expense entries; true when the payment
// was posted to the ledger, so the void has a reversal to post.
bool recordVoucherLine(frame::ProgramContext& ctx, const std::string& void_key, int line, const PaidVoucher& p,
                       records::Method method) {
  const records::Voucher& v = p.voucher;
  // The single-fund vouchers are not posted to the ledger by this system.
  const records::PostedPayment posted =
      ctx.SingleFund ? records::PostedPayment{} : records::postedPayment(v, method);
  std::string r = kLine.blankRecord();
  records::setText(r, kLine.field("VoidCashAccount"), void_key.substr(0, 1));
  records::setText(r, kLine.field("CheckNo"), void_key.substr(1, 6));
  records::setText(r, kLine.field("CheckDate"), void_key.substr(7, 6));
  records::setText(r, kLine.field("VoidLine"), threeDigits(line));
  records::setText(r, kLine.field("VoucherNo"), v.VoucherNo);
  records::setText(r, kLine.field("ReopenedHow"), p.part ? "J" : "W");
  records::setText(r, kLine.field("ReopenedVoucherNo"), p.part ? v.VoucherNo.substr(0, 5) + "0" : v.VoucherNo);
  records::setText(r, kLine.field("VendorKey"), v.VendorKey);
  records::setText(r, kLine.field("InvoiceNo"), v.InvoiceNo);
  records::setText(r, kLine.field("InvoiceDate"), v.InvoiceDate);
  records::setAmount(r, kLine.field("AmountPaid"), p.pay);
  records::setAmount(r, kLine.field("DiscountTaken"), p.discount);
  records::setAmount(r, kLine.field("NetPaid"), p.net);
  records::setText(r, kLine.field("PaymentPosted"), v.PaymentPosted);
  records::setText(r, kLine.field("InvoicePosted"), v.InvoicePosted);
  records::setText(r, kLine.field("PostedCashIndex"), std::to_string(posted.cash_index));
  records::setAmount(r, kLine.field("PostedCash"), posted.cash);
  records::setAmount(r, kLine.field("PostedDiscount"), posted.discount);
  records::setAmount(r, kLine.field("PostedAp"), posted.ap);
  records::setAmount(r, kLine.field("PostedPrepaid"), posted.prepaid);
  insert(ctx, files::kVoidVouchers, r, 16);
  bool reversal = records::worthPosting(posted.cash) || records::worthPosting(posted.discount) ||
                  records::worthPosting(posted.ap) || records::worthPosting(posted.prepaid);
  if (!posted.expense) return reversal;
  int n = 0;
  for (const ExpenseEntry& e : postedExpenses(ctx, v, p.part)) {
    if (!records::worthPosting(e.amount)) continue;
    std::string x = kExpense.blankRecord();
    records::setText(x, kExpense.field("VoidCashAccount"), void_key.substr(0, 1));
    records::setText(x, kExpense.field("CheckNo"), void_key.substr(1, 6));
    records::setText(x, kExpense.field("CheckDate"), void_key.substr(7, 6));
    records::setText(x, kExpense.field("VoidLine"), threeDigits(line));
    records::setText(x, kExpense.field("ExpenseLine"), threeDigits(++n));
    records::setText(x, kExpense.field("DistAccount"), e.account);
    records::setText(x, kExpense.field("DistSub"), e.sub);
    records::setAmount(x, kExpense.field("PostedExpense"), e.amount);
    insert(ctx, files::kVoidExpenses, x, 19);
    reversal = true;
  }
  return reversal;
}

// The check-book state the void starts with.
char initialCheckBookState(frame::ProgramContext& ctx, const VoidRequest& request, const CheckBookAccess& access) {
  if (!access.linked || request.check.net.isZero()) return 'N';
  if (access.check_book_id.find_first_not_of(' ') == std::string::npos) return 'U';
  return checkInCheckBook(ctx, access.check_book_id, request.check.check_no) ? 'W' : 'U';
}

// Step 1, one transaction of the company store. Returns the void record written.
std::string recordVoid(frame::ProgramContext& ctx, const VoidRequest& request, char check_book_state,
                       char positive_pay_state, const std::string& check_book_id, bool& reversal) {
  const RecordedCheck& c = request.check;
  const records::Method method = request.method;
  const std::string key = voidKey(c.cash_account, c.check_no, c.check_date);
  frame::RecordTransaction act(ctx, files::kVouchers);
  reversal = false;
  int line = 0;
  for (const PaidVoucher& p : c.vouchers) {
    // The line keeps the voucher as the payment and its posting left it.
    PaidVoucher now = p;
    now.voucher = currentVoucher(ctx, p.voucher.VoucherNo);
    reversal = recordVoucherLine(ctx, key, ++line, now, method) || reversal;
    if (p.part) joinPartBack(ctx, now, method == records::Method::Cash);
    else reopenWhole(ctx, now, method == records::Method::Cash);
  }
  std::string r = kVoid.blankRecord();
  records::setText(r, kVoid.field("VoidCashAccount"), std::string(1, c.cash_account));
  records::setText(r, kVoid.field("CheckNo"), c.check_no);
  records::setText(r, kVoid.field("CheckDate"), c.check_date);
  records::setText(r, kVoid.field("VoidDate"), request.void_date);
  records::setText(r, kVoid.field("VendorKey"), c.vendor_key);
  records::setText(r, kVoid.field("Payee"), c.payee);
  records::setAmount(r, kVoid.field("CheckAmount"), c.net);
  records::setText(r, kVoid.field("VoidReason"), request.reason);
  records::setInt(r, kVoid.field("VoucherCount"), static_cast<int16_t>(line));
  records::setText(r, kVoid.field("CheckBookId"), check_book_id);
  records::setText(r, kVoid.field("CheckBookState"), std::string(1, check_book_state));
  records::setText(r, kVoid.field("ReversalState"), reversal ? "W" : "N");
  records::setText(r, kVoid.field("PositivePayState"), std::string(1, positive_pay_state));
  // The file's name is fixed with the void, so a restart writes the same file.
  if (positive_pay_state == 'W')
    records::setText(r, kVoid.field("PositivePayStamp"), bank::positivePayStamp(ctx.WorkingDate, frame::TimeOfDay(ctx)));
  insert(ctx, files::kVoids, r, records::kVoidKeyLength);
  act.commit();
  return r;
}

// --- the check book's store -------------------------------------------------

// The CHKTRAN records of one check number of a check book (key 1: check-book id and
// check number), the check's own and a void's.
std::vector<std::string> checkBookRecords(frame::ProgramContext& ctx, const std::string& check_book_id,
                                          const std::string& check_no) {
  std::vector<std::string> found;
  std::string id = check_book_id;
  id.resize(15, ' ');
  const std::string wanted = id + checkBookNumber(check_no);
  std::string key = wanted;
  for (int st = frame::CallRecordManager(ctx, Op::GetEqual, files::kCheckBookTransactions, key, 1).code();
       st == status::kOk && key == wanted;
       st = frame::CallRecordManager(ctx, Op::GetNext, files::kCheckBookTransactions, key, 1).code())
    found.push_back(ctx.file(files::kCheckBookTransactions).RecordBuffer);
  return found;
}

bool voidInCheckBook(frame::ProgramContext& ctx, const std::string& check_book_id, const std::string& check_no) {
  for (const std::string& r : checkBookRecords(ctx, check_book_id, check_no))
    if (text(r, kTran.field("TranReference")) == kVoidReference) return true;
  return false;
}

// The void's CHKTRAN record, with the next free sequence of its key.
void insertVoidTransaction(frame::ProgramContext& ctx, const std::string& void_record) {
  const std::string check_no = text(void_record, kVoid.field("CheckNo"));
  const payrun::TransferRecord t =
      payrun::transferOf(static_cast<long>(records::numericValue(check_no)), text(void_record, kVoid.field("Payee")),
                         -records::getAmount(void_record, kVoid.field("CheckAmount")));
  frame::FileEntry& f = ctx.file(files::kCheckBookTransactions);
  for (int sequence = 0;; ++sequence) {
    f.RecordBuffer = payrun::checkTransaction(t, text(void_record, kVoid.field("CheckBookId")),
                                              text(void_record, kVoid.field("VoidDate")), sequence,
                                              payrun::companyCode(ctx));
    records::setText(f.RecordBuffer, kTran.field("TranReference"), kVoidReference);
    std::string key(23, ' ');
    if (frame::CallRecordManager(ctx, Op::Insert, files::kCheckBookTransactions, key, 0) != status::kDuplicateKey)
      return;
  }
}

// Step 2, under the account lock the caller holds, one transaction of the check
// book's store whose CHKTRAN record of the void is its own mark: 'P' posted (now or
// before), 'M' no such account.
char postToCheckBook(frame::ProgramContext& ctx, const std::string& void_record) {
  const std::string id = text(void_record, kVoid.field("CheckBookId"));
  const std::string check_no = text(void_record, kVoid.field("CheckNo"));
  char result = 'M';
  frame::RecordTransaction act(ctx, files::kCheckBookTransactions);
  if (voidInCheckBook(ctx, id, check_no)) {
    result = 'P';
  } else {
    std::string key = id;
    if (frame::CallRecordManager(ctx, Op::GetEqual, files::kCheckBookAccounts, key, 0) == status::kOk) {
      constexpr const auto& balance = records::kCheckBookAccountLayout.field("CheckBookBalance");
      std::string& account = ctx.file(files::kCheckBookAccounts).RecordBuffer;
      records::setAmount(account, balance,
                         records::getAmount(account, balance) + records::getAmount(void_record, kVoid.field("CheckAmount")));
      frame::WriteRecord(ctx, Op::Update, files::kCheckBookAccounts, key, 0);
      insertVoidTransaction(ctx, void_record);
      result = 'P';
    }
  }
  act.commit();
  return result;
}

// The check-book account's lock, held while `f` runs; the refused-lock screen is
// the check run's, and waits before anything is written.
template <typename F>
auto underAccountLock(frame::ProgramContext& ctx, CheckBookAccess& access, const std::string& check_book_id, F&& f) {
  payrun::lockAccount(ctx, *access.locks, store::lockRequest(access.home, "CHKACCT", check_book_id));
  try {
    auto result = f();
    access.locks->unlock();
    return result;
  } catch (...) {
    access.locks->unlock();
    throw;
  }
}

// The void's row for the bank, as the check run's rows of issued checks.
std::string positivePayFile(const std::string& void_record) {
  bank::PositivePayRow row;
  const std::string id = frame::TrimRight(text(void_record, kVoid.field("CheckBookId")));
  row.account = id.find_first_not_of(' ') == std::string::npos ? void_record.substr(0, 1) : id;
  row.check_number = static_cast<long>(records::numericValue(text(void_record, kVoid.field("CheckNo"))));
  row.issue_date = text(void_record, kVoid.field("CheckDate"));
  row.amount = records::getAmount(void_record, kVoid.field("CheckAmount"));
  row.payee = frame::TrimRight(text(void_record, kVoid.field("Payee")));
  row.status = 'V';
  return bank::positivePayCsv({row});
}

// Steps 2 to 4 of a void written in the company store: the check book (under the
// account lock the caller holds), the positive pay file, and the void record's
// word of what became of them. Each is done once however often a restart repeats it.
CheckBookResult finishVoid(frame::ProgramContext& ctx, const std::string& void_record) {
  std::string check_book = text(void_record, kVoid.field("CheckBookState"));
  if (check_book == "W") check_book = std::string(1, postToCheckBook(ctx, void_record));
  const bool positive_pay = text(void_record, kVoid.field("PositivePayState")) == "W";
  if (positive_pay && ctx.settings.positive_pay_folder)
    bank::writePositivePayOnce(*ctx.settings.positive_pay_folder, void_record[0],
                               text(void_record, kVoid.field("PositivePayStamp")),
                               "VOID" + void_record.substr(0, records::kVoidKeyLength), positivePayFile(void_record));
  std::string key = void_record.substr(0, records::kVoidKeyLength);
  if (frame::CallRecordManager(ctx, Op::GetEqual, files::kVoids, key, 0) != status::kOk)
    frame::ShowRecordManagerError(ctx, frame::Status(status::kKeyNotFound), files::kVoids);
  std::string& r = ctx.file(files::kVoids).RecordBuffer;
  records::setText(r, kVoid.field("CheckBookState"), check_book);
  if (positive_pay && ctx.settings.positive_pay_folder) records::setText(r, kVoid.field("PositivePayState"), "P");
  key = void_record.substr(0, records::kVoidKeyLength);
  frame::WriteRecord(ctx, Op::Update, files::kVoids, key, 0);
  if (check_book == "P") return CheckBookResult::Posted;
  if (check_book == "M") return CheckBookResult::NoAccount;
  if (check_book == "U") return CheckBookResult::CheckNotInBook;
  return CheckBookResult::NotLinked;
}

bool waits(const std::string& void_record) {
  return text(void_record, kVoid.field("CheckBookState")) == "W" ||
         text(void_record, kVoid.field("PositivePayState")) == "W";
}

}  // namespace

bool checkInCheckBook(frame::ProgramContext& ctx, const std::string& check_book_id, const std::string& check_no) {
  for (const std::string& r : checkBookRecords(ctx, check_book_id, check_no))
    if (text(r, kTran.field("TranReference")) != kVoidReference) return true;
  return false;
}

VoidDone voidCheck(frame::ProgramContext& ctx, const VoidRequest& request, CheckBookAccess& access) {
  VoidDone done;
  const char state = initialCheckBookState(ctx, request, access);
  // The bank hears of the void of a check it was told of.
  const char positive_pay = ctx.settings.positive_pay_folder && bank::bankIsToldOf(request.check.net) ? 'W' : 'N';
  const std::string check_book_id = access.linked ? access.check_book_id : std::string(15, ' ');
  const auto all = [&] {
    return finishVoid(ctx, recordVoid(ctx, request, state, positive_pay, check_book_id, done.reversal_waits));
  };
  if (state != 'W') {
    if (positive_pay == 'W') {
      done.check_book = all();
    } else {
      recordVoid(ctx, request, state, positive_pay, check_book_id, done.reversal_waits);
      done.check_book = state == 'U' ? CheckBookResult::CheckNotInBook : CheckBookResult::NotLinked;
    }
    return done;
  }
  // The lock is taken before anything is written, so a refused lock leaves the
  // books as they were while the operator retries.
  done.check_book = underAccountLock(ctx, access, check_book_id, all);
  return done;
}

std::vector<FinishedVoid> finishInterruptedVoids(frame::ProgramContext& ctx, CheckBookAccess& access) {
  std::vector<std::string> waiting;
  std::string key(records::kVoidKeyLength, ' ');
  for (int st = frame::CallRecordManager(ctx, Op::GetFirst, files::kVoids, key, 0).code(); st == status::kOk;
       st = frame::CallRecordManager(ctx, Op::GetNext, files::kVoids, key, 0).code())
    if (waits(ctx.file(files::kVoids).RecordBuffer)) waiting.push_back(ctx.file(files::kVoids).RecordBuffer);
  std::vector<FinishedVoid> finished;
  for (const std::string& r : waiting) {
    const bool check_book = text(r, kVoid.field("CheckBookState")) == "W";
    // Without the link now the check book cannot be reached, and the void waits.
    if (check_book && !access.linked) continue;
    const CheckBookResult result =
        check_book ? underAccountLock(ctx, access, text(r, kVoid.field("CheckBookId")), [&] { return finishVoid(ctx, r); })
                   : finishVoid(ctx, r);
    finished.push_back({r[0], text(r, kVoid.field("CheckNo")), result});
  }
  return finished;
}

}  // namespace chkvoid
