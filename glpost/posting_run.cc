#include "glpost/posting_run.h"

#include <tuple>

#include <array>
#include <map>
#include <vector>

#include "frame/call.h"
#include "frame/data_files.h"
#include "frame/dates.h"
#include "frame/loaders.h"
#include "frame/part_allocation.h"
#include "frame/menu_status.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/record_transaction.h"
#include "frame/report/print_using.h"
#include "frame/screen_text.h"
#include "glpost/journal.h"
#include "frame/voucher_number_set.h"
#include "glpost/run_values.h"
#include "glpost/void_reversals.h"
#include "records/company_layouts.h"
#include "records/ledger_layouts.h"
#include "records/numbers.h"
#include "records/posting_rules.h"
#include "records/voucher_layouts.h"

namespace glpost {

namespace {

using records::Cents;
using store::Op;
namespace st = store::status;

constexpr int kInvoiceFile = 1, kVendorFile = 2, kDistFile = 3, kLedgerFile = 4, kJournalFile = 6;
// Second positions on the distributions and the vouchers, so that looking at a
// voucher's other distributions and parts never moves the pass's own position.
constexpr int kOtherDistFile = 7, kOtherInvoiceFile = 8;
constexpr int kDescriptionFile = 13;

// The set-up accounts by entry: 1-4 cash, 5 A/P, 6 discount, 7 pre-paid expense.
struct SetupAccount {
  std::string account, sub, title;
};
constexpr int kApEntry = 5, kDiscountEntry = 6, kPrepaidEntry = 7;

struct Distribution {
  std::string record;  // as read, to find it again among its voucher's distributions
  std::string voucher_no, account, sub;
  Cents amount;
};

constexpr const records::Layout& kDist = records::kDistributionLayout;
constexpr const records::Layout& kLedger = records::kLedgerCompanyLayout;
constexpr const records::Layout& kInvoice = records::kInvoiceLayout;

std::string text(std::string_view record, const records::Field& f) { return std::string(records::getText(record, f)); }

Distribution readDistribution(const std::string& record) {
  Distribution d;
  d.record = record;
  d.voucher_no = text(record, kDist.field("VoucherNo"));
  d.account = text(record, kDist.field("DistAccount"));
  d.sub = text(record, kDist.field("DistSub"));
  d.amount = records::getAmount(record, kDist.field("DistAmount"));
  return d;
}

std::string runStamp(const frame::ProgramContext& ctx) { return frame::TimeOfDay(ctx); }

void clearMessageRows(frame::ProgramContext& ctx) {
  for (int r = 18; r <= 25; ++r) frame::WriteScreenText(ctx.screen(), std::string(80, ' '), r, 1, console::kNormal);
}

void showCentred(frame::ProgramContext& ctx, const std::string& line, int row) {
  frame::ShowOldMessage(ctx, {.text = line, .row = row, .column = frame::CentreColumn(line, 80)});
}

// An error message in its attention form; the program ends after the key.
[[noreturn]] void refuse(frame::ProgramContext& ctx, const std::string& message, int exit_code) {
  frame::ShowOldMessage(ctx, {.text = message, .attention = true});
  throw frame::EndOfProgram{exit_code};
}

class PostingRun {
 public:
  explicit PostingRun(frame::ProgramContext& ctx) : ctx_(ctx) {}

  RunSummary run() {
    startUp();
    std::string key(8, ' ');
    int status = frame::CallRecordManager(ctx_, Op::GetFirst, kDistFile, key, 1).code();
    if (status != st::kOk) refuse(ctx_, "No A/P Distribution Entries Found", frame::kExitNormal);
    // The one transaction of the run: after a crash at any moment the journal, the
    // vouchers, their distributions and the ledger flag are as before the run or as
    // after it, so a new run posts each amount exactly once.
    std::optional<frame::RecordTransaction> transaction(std::in_place, ctx_, kJournalFile);
    surveyVouchers();
    journal_.emplace(source_, firstEntryNumber(), run_.previous_period_end, run_.summary_date,
                     [this](const std::string& record) { return insertJournal(record); });
    try {
      for (; status == st::kOk; status = frame::CallRecordManager(ctx_, Op::GetNext, kDistFile, key, 1).code())
        postDistribution(readDistribution(ctx_.file(kDistFile).RecordBuffer));
      if (!run_.detail_expenses) writeSummaryExpense();
      if (!run_.payments_per_part) writeSummaryPayments();
      postVoidReversals(ctx_, run_, *journal_, [this](int entry) {
        return LedgerAccount{account(entry).account, account(entry).sub};
      });
    } catch (const NoFreeEntryNumber&) {
      transaction.reset();  // undone before the message waits for its key
      refuse(ctx_, "No Free Journal Entry Number Left - Nothing Posted.", frame::kExitFatal);
    }
    markVouchers();
    flagLedger();
    transaction->commit();
    summary_.entries = journal_->entries();
    summary_.debits = journal_->debits();
    summary_.credits = journal_->credits();
    return summary_;
  }

 private:
  // --- start-up -------------------------------------------------------------

  void startUp() {
    run_ = fromParameters(*ctx_.settings.glpost);
    checkOneStore();
    frame::OpenRecordFile(ctx_, kLedgerFile, "NAMEGL", 255);
    std::string key(records::kOneRecordKey);
    std::ignore = frame::CallRecordManager(ctx_, Op::GetEqual, kLedgerFile, key, 0);
    const std::string& ledger = ctx_.file(kLedgerFile).RecordBuffer;
    const auto previous = previousPeriodEnd(text(ledger, kLedger.field("PeriodEndDate")));
    if (!previous) refuse(ctx_, "Invalid Current Period Ending Date.", frame::kExitNormal);
    run_.previous_period_end = *previous;
    source_ = text(ledger, kLedger.field("JournalSource"));
    run_.method = methodOf(frame::LoadCompanyHeadings(ctx_, 0).AccountingMethod);
    readSetupAccounts();
    frame::OpenRecordFile(ctx_, kInvoiceFile, "INVOICE");
    frame::OpenRecordFile(ctx_, kVendorFile, "VENDOR");
    frame::OpenRecordFile(ctx_, kDistFile, "APDISTR");
    frame::OpenRecordFile(ctx_, kJournalFile, "JOURTRAN");
    frame::OpenRecordFile(ctx_, kDescriptionFile, "INVDESC");
    frame::OpenRecordFile(ctx_, kOtherDistFile, "APDISTR");
    frame::OpenRecordFile(ctx_, kOtherInvoiceFile, "INVOICE");
    openVoidFiles(ctx_);
    clearMessageRows(ctx_);
    showCentred(ctx_, "Property/Company " + ctx_.CurrentCompany + " Posting to Account #          ", 18);
  }

  // The run can be one transaction only when the files it changes share a store.
  void checkOneStore() {
    const auto dir = ctx_.installation.directoryOfRecordFile("JOURTRAN");
    for (const char* name : {"INVOICE", "APDISTR", "NAMEGL"})
      if (ctx_.installation.directoryOfRecordFile(name) != dir)
        refuse(ctx_, "Journal, Invoice, Distribution and Ledger Files Must Share One Drive.", frame::kExitFatal);
  }

  // One walk over the vouchers, inside the run's transaction so that what it finds
  // holds for the whole run: the seconds of the day their posting stamps already
  // hold, from which the run stamp is chosen, and, for a file of at most
  // VoucherNumberSet::kMaxNumbers records, the parts that another part of their
  // voucher follows, and a set for the parts the run will reach.
  void surveyVouchers() {
    std::vector<bool> taken(86400, false);
    frame::VoucherNumberSet followed(0);
    std::string previous;
    size_t records = 0;
    std::string key(6, ' ');
    for (int s = frame::CallRecordManager(ctx_, Op::GetFirst, kOtherInvoiceFile, key, 0).code(); s == st::kOk;
         s = frame::CallRecordManager(ctx_, Op::GetNext, kOtherInvoiceFile, key, 0).code(), ++records) {
      const std::string& record = ctx_.file(kOtherInvoiceFile).RecordBuffer;
      if (const auto second = secondOfDay(text(record, kInvoice.field("PostingStamp"))))
        taken[static_cast<size_t>(*second)] = true;
      if (records >= frame::VoucherNumberSet::kMaxNumbers) continue;  // the sets are not kept
      const std::string_view number = records::getText(record, kInvoice.field("VoucherNo"));
      if (records > 0 && previous.compare(0, 5, number.substr(0, 5)) == 0) followed.insert(previous);
      previous.assign(number);
    }
    run_.run_stamp = freeRunStamp(runStamp(ctx_), taken);
    if (records > frame::VoucherNumberSet::kMaxNumbers) return;
    reached_.emplace(records);
    followed_.emplace(std::move(followed));
  }

  void readSetupAccounts() {
    frame::OpenRecordFile(ctx_, 1, "APACCTS", 255);
    std::string key(records::kOneRecordKey);
    std::ignore = frame::CallRecordManager(ctx_, Op::GetEqual, 1, key, 0);
    const std::string record = ctx_.file(1).RecordBuffer;
    frame::CloseDataFile(ctx_, 1);
    for (int k = 1; k <= 7; ++k) {
      const records::AccountEntryFields& e = records::kAccountEntries[k - 1];
      accounts_[static_cast<size_t>(k)] = {text(record, e.number), text(record, e.sub), text(record, e.title)};
    }
  }

  long firstEntryNumber() {
    std::string key(4, ' ');
    if (frame::CallRecordManager(ctx_, Op::GetLast, kJournalFile, key, 0) != st::kOk) return nextEntryNumber(nullptr);
    return nextEntryNumber(&ctx_.file(kJournalFile).RecordBuffer);
  }

  int insertJournal(const std::string& record) {
    ctx_.file(kJournalFile).RecordBuffer = record;
    std::string key(4, ' ');
    return frame::CallRecordManager(ctx_, Op::Insert, kJournalFile, key, 0).code();
  }

  // --- distribution pass ----------------------------------------------------

  void postDistribution(const Distribution& d) {
    if (d.record.substr(6, 8) != identical_group_) {
      identical_group_ = d.record.substr(6, 8);
      identical_seen_.clear();
    }
    occurrence_ = -1;
    std::string key = d.voucher_no;
    records::Voucher v;
    int status = frame::LoadVoucher(ctx_, Op::GetEqual, 0, key, v, kInvoiceFile);
    if (status == st::kKeyNotFound) {
      std::string dist_key(8, ' ');
      frame::WriteRecord(ctx_, Op::Delete, kDistFile, dist_key, 1);
      ++summary_.distributions_deleted;
      return;
    }
    const std::string voucher = d.voucher_no.substr(0, 5);
    for (; status == st::kOk && v.VoucherNo.substr(0, 5) == voucher; status = readNextPart(key, v, voucher))
      postPart(d, v);
  }

  // Get Next to the voucher's next part (its number begins with the voucher's five
  // characters); a record of another voucher ends the parts with status 9 and is
  // not decoded, since most vouchers have no parts. Where the survey found no part
  // after this one, nothing is read.
  int readNextPart(std::string& key, records::Voucher& v, std::string_view voucher) {
    if (followed_ && !followed_->contains(frame::StoredVoucherNo(ctx_, kInvoiceFile))) return st::kEndOfFile;
    const int status = frame::CallRecordManager(ctx_, Op::GetNext, kInvoiceFile, key, 0).code();
    if (status != st::kOk) return status;
    if (frame::StoredVoucherNo(ctx_, kInvoiceFile).substr(0, 5) != voucher) return st::kEndOfFile;
    frame::DecodeVoucher(ctx_, kInvoiceFile, v);
    return status;
  }

  void postPart(const Distribution& d, const records::Voucher& v) {
    if (run_.cash_selection && v.CashAccount[0] != run_.cash_selection) return;
    frame::WriteScreenText(ctx_.screen(), d.account + "-" + d.sub, 18, 56, console::kNormal);
    records::PartAmounts part;
    const bool first_reach = !reachedBefore(v);
    if (first_reach && records::paymentReady(v, run_)) records::addPayment(v, run_, totals_, part);
    std::optional<Cents> allocated;
    if (run_.method == Method::Cash && records::isPartialPart(v) && records::paymentReady(v, run_) &&
        v.InvoicePosted != "D")
      allocated = allocationFor(d, v);
    const records::ExpenseOutcome e = records::expenseSide(v, d.amount, run_, allocated, first_reach, totals_, part);
    if (e.stamp) reach(v);
    if (!run_.detail_expenses && d.record.compare(6, 8, summed_raw_) != 0) {
      // Accounts are compared zero-filled: "12  " and "0012" are one account.
      summed_raw_ = d.record.substr(6, 8);
      const std::string summed = records::ZeroFill(d.account, 4) + records::ZeroFill(d.sub, 4);
      if (summed != summed_key_) {
        writeSummaryExpense();
        summed_key_ = summed;
        summed_account_ = d.account;
        summed_sub_ = d.sub;
      }
    }
    if (e.postable) {
      if (run_.detail_expenses) writeDetailExpense(d, v, e.amount);
      else expense_total_ += e.amount;
    }
    if (run_.payments_per_part && records::worthPosting(part.sum())) writePartPayments(v, part);
  }

  // A part holding the run stamp was reached by this run, or held it before (a run
  // stamp taken when no second of the day was free).
  bool reachedBefore(const records::Voucher& v) const {
    return v.PostingStamp == run_.run_stamp || (reached_ && reached_->contains(v.VoucherNo));
  }

  // The part is reached by this run: its stamp becomes the run stamp, written with
  // its marks in the marking pass, or at once when the file has too many parts to
  // keep the reached ones.
  void reach(const records::Voucher& v) {
    if (reached_) return reached_->insert(v.VoucherNo);
    std::string& record = ctx_.file(kInvoiceFile).RecordBuffer;
    records::setText(record, kInvoice.field("PostingStamp"), run_.run_stamp);
    std::string key = v.VoucherNo;
    frame::WriteRecord(ctx_, Op::Update, kInvoiceFile, key, 0);
  }

  // What distribution `d` receives from partial part `v` of its voucher.
  Cents allocationFor(const Distribution& d, const records::Voucher& v) {
    if (occurrence_ < 0) occurrence_ = identical_seen_[d.record]++;
    return frame::PartAllocation(ctx_, kOtherDistFile, kOtherInvoiceFile, d.record, occurrence_, v);
  }


  // --- entries ----------------------------------------------------------------

  // The vendor's name turned around at a "/", or "Vendor Not on File"; and the
  // description of entries about a voucher.
  std::string description(const records::Voucher& v) {
    std::string key = v.VoucherNo;
    if (frame::CallRecordManager(ctx_, Op::GetEqual, kDescriptionFile, key, 0) == st::kOk) {
      const std::string& record = ctx_.file(kDescriptionFile).RecordBuffer;
      if (record.compare(6, 4, "VCH#") == 0) return "V#" + record.substr(10, 18);
    }
    key = v.VendorKey;
    if (frame::CallRecordManager(ctx_, Op::GetEqual, kVendorFile, key, 0) != st::kOk) return "Vendor Not on File";
    return frame::LoadVendor(ctx_.file(kVendorFile).RecordBuffer).VendorPrintName.substr(0, 20);
  }

  void write(const std::string& date, const std::string& reference, const std::string& description,
             const SetupAccount& a, Cents amount) {
    journal_->write({date, reference, description, a.account, a.sub, amount});
  }
  const SetupAccount& account(int entry) const { return accounts_[static_cast<size_t>(entry)]; }

  void writeSummaryExpense() {
    if (records::worthPosting(expense_total_))
      write(run_.summary_date, "     ", "Summary A/P Post", {summed_account_, summed_sub_, ""}, expense_total_);
    expense_total_ = Cents(0);
  }

  void writeDetailExpense(const Distribution& d, const records::Voucher& v, Cents amount) {
    const bool accrual = run_.method == Method::Accrual;
    const std::string date = zeroFilledDate(accrual ? v.InvoiceDate : v.CheckDate);
    const std::string reference = accrual ? v.VoucherNo.substr(0, 5) : lastFive(v.CheckNo);
    write(date, reference, description(v), {d.account, d.sub, ""}, amount);
  }

  static std::string lastFive(const std::string& s) { return s.size() > 5 ? s.substr(s.size() - 5) : s; }

  void writePartPayments(const records::Voucher& v, records::PartAmounts& part) {
    const Cents ap = run_.method == Method::Accrual
                         ? part.ap - part.discount - part.cash - part.prepaid_out + part.prepaid_in
                         : Cents(0);
    const Cents cash = -part.cash, ap_credit = -ap, discount = -part.discount, prepaid_out = -part.prepaid_out;
    std::string date = zeroFilledDate(v.CheckDate), reference = lastFive(v.CheckNo);
    const std::string desc = description(v);
    if (records::worthPosting(discount)) write(date, reference, desc, account(kDiscountEntry), discount);
    if (records::worthPosting(part.prepaid_in)) write(date, reference, desc, account(kPrepaidEntry), part.prepaid_in);
    if (records::worthPosting(prepaid_out)) {
      date = zeroFilledDate(v.InvoiceDate);
      reference = v.VoucherNo.substr(0, 5);
      write(date, reference, desc, account(kPrepaidEntry), prepaid_out);
    }
    if (records::worthPosting(ap_credit)) {
      if (!records::worthPosting(cash)) {
        date = zeroFilledDate(v.InvoiceDate);
        reference = v.VoucherNo.substr(0, 5);
      }
      write(date, reference, desc, account(kApEntry), ap_credit);
    }
    if (records::worthPosting(cash)) write(date, reference, desc, account(records::cashIndex(v)), cash);
    part = records::PartAmounts{};
  }

  void writeSummaryPayments() {
    Cents ap(0);
    if (run_.method == Method::Accrual)
      ap = totals_.ap - totals_.cash[1] - totals_.cash[2] - totals_.cash[3] - totals_.cash[4] - totals_.discount -
           totals_.prepaid_out + totals_.prepaid_in;
    const std::string date = run_.summary_date, reference = "     ";
    for (int k = 1; k <= 4; ++k) {
      if (run_.cash_selection && run_.cash_selection != '0' + k) continue;
      const Cents cash = -totals_.cash[static_cast<size_t>(k)];
      if (records::worthPosting(cash)) write(date, reference, account(k).title, account(k), cash);
    }
    if (records::worthPosting(-ap)) write(date, reference, account(kApEntry).title, account(kApEntry), -ap);
    if (records::worthPosting(-totals_.discount))
      write(date, reference, account(kDiscountEntry).title, account(kDiscountEntry), -totals_.discount);
    const Cents prepaid = totals_.prepaid_in - totals_.prepaid_out;
    if (records::worthPosting(prepaid))
      write(date, reference, account(kPrepaidEntry).title, account(kPrepaidEntry), prepaid);
  }

  // --- marking pass -----------------------------------------------------------

  void markVouchers() {
    clearMessageRows(ctx_);
    showCentred(ctx_, "Posting being recorded in the Invoice file.", 18);
    std::string key(6, ' ');
    records::Voucher v;
    int status = frame::LoadVoucher(ctx_, Op::GetFirst, 0, key, v, kInvoiceFile);
    for (; status == st::kOk; status = frame::LoadVoucher(ctx_, Op::GetNext, 0, key, v, kInvoiceFile)) markPart(v);
    if (status != st::kEndOfFile) frame::ShowRecordManagerError(ctx_, frame::Status(status), kInvoiceFile);
  }

  // The part's marks and, when the distribution pass reached it, its run stamp, in
  // one Update.
  void markPart(const records::Voucher& v) {
    std::string payment = v.PaymentPosted, invoice = v.InvoicePosted;
    marks(v, payment, invoice);
    const bool marked = payment != v.PaymentPosted || invoice != v.InvoicePosted;
    const bool stamped = reached_ && reached_->contains(v.VoucherNo);
    if (!marked && !stamped) return;
    std::string& record = ctx_.file(kInvoiceFile).RecordBuffer;
    if (marked) {
      records::setText(record, kInvoice.field("PaymentPosted"), payment);
      records::setText(record, kInvoice.field("InvoicePosted"), invoice);
    }
    if (stamped) records::setText(record, kInvoice.field("PostingStamp"), run_.run_stamp);
    std::string key = v.VoucherNo;
    frame::WriteRecord(ctx_, Op::Update, kInvoiceFile, key, 0);
    if (marked) ++summary_.vouchers_marked;
  }

  // The flags a part gets: unchanged for a header, a part of another cash account
  // and a part posted on both sides.
  void marks(const records::Voucher& v, std::string& payment, std::string& invoice) {
    if (v.VoucherNo == records::kHeaderVoucherNo) return;
    if (run_.cash_selection && v.CashAccount[0] != run_.cash_selection) return;
    if (v.PaymentPosted == "P" && v.InvoicePosted == "D") return;
    if (run_.method == Method::Cash) {
      const bool paid_by_parts = records::paidInFull(v) && records::numericValue(v.CheckNo) == 0 &&
                                 records::numericValue(v.CheckDate) == 0;
      const bool posted = paid_by_parts ? lastPartPaidInCutOff(v) : records::paymentReady(v, run_);
      if (posted) payment = "P", invoice = "D";
    } else {
      if (records::paymentReady(v, run_)) payment = v.InvoiceDate <= run_.cut_off ? "P" : "C";
      if (invoice != "D" && v.InvoiceDate <= run_.cut_off) invoice = "D";
    }
  }

  // A voucher paid through its parts is posted once its last part's check is.
  bool lastPartPaidInCutOff(const records::Voucher& whole) {
    std::string key = whole.VoucherNo;
    records::Voucher p;
    std::optional<std::string> last_check_date;
    for (int s = frame::LoadVoucher(ctx_, Op::GetGreater, 0, key, p, kOtherInvoiceFile);
         s == st::kOk && p.VoucherNo.substr(0, 5) == whole.VoucherNo.substr(0, 5);
         s = frame::LoadVoucher(ctx_, Op::GetNext, 0, key, p, kOtherInvoiceFile))
      last_check_date = p.CheckDate;
    return last_check_date && *last_check_date <= run_.cut_off;
  }

  void flagLedger() {
    std::string key(records::kOneRecordKey);
    if (frame::CallRecordManager(ctx_, Op::GetEqual, kLedgerFile, key, 0) != st::kOk) return;
    records::setText(ctx_.file(kLedgerFile).RecordBuffer, kLedger.field("PayablesPosted"), "1");
    key = records::kOneRecordKey;
    frame::WriteRecord(ctx_, Op::Update, kLedgerFile, key, 0);
  }

  frame::ProgramContext& ctx_;
  RunValues run_;
  std::string source_;
  std::array<SetupAccount, 8> accounts_;
  std::optional<JournalWriter> journal_;
  // For a file small enough to keep them (VoucherNumberSet): the parts reached,
  // and the parts another part of their voucher follows. None: parts are stamped
  // as they are reached, and a part's next record is always read.
  std::optional<frame::VoucherNumberSet> reached_, followed_;
  records::RunTotals totals_;
  RunSummary summary_;
  // The expense account being summed (expense mode 0) and its total.
  std::string summed_key_ = "\x01";
  std::string summed_account_, summed_sub_;
  std::string summed_raw_;  // the last account and sub-account as read
  Cents expense_total_;
  // Which of several identical distributions of one account the pass is on: the
  // n-th one in account order is the n-th one in its voucher's order.
  std::string identical_group_;
  std::map<std::string, int> identical_seen_;
  int occurrence_ = -1;
};

}  // namespace

RunSummary runPosting(frame::ProgramContext& ctx) { return PostingRun(ctx).run(); }

std::string summaryLine(const RunSummary& s) {
  const auto money = [](Cents c) {
    std::string t = frame::printUsing("###,###,###.##", {c});
    return t.substr(t.find_first_not_of(' '));
  };
  return "GLPOST: entries " + std::to_string(s.entries) + ", debits " + money(s.debits) + ", credits " +
         money(-s.credits) + ", vouchers marked " + std::to_string(s.vouchers_marked);
}

std::optional<std::string> postToLedger(frame::ProgramContext& ctx) {
  frame::ShowMessage(ctx, {.title = true});
  const RunSummary s = runPosting(ctx);
  clearMessageRows(ctx);
  const auto count = [](long n) { return frame::printUsing("##,###,###,###", {static_cast<double>(n)}); };
  const auto money = [](Cents c) { return frame::printUsing("###,###,###.##", {c}); };
  showCentred(ctx, "Posting Complete", 18);
  const std::pair<const char*, std::string> lines[] = {
      {"Journal entries written ", count(s.entries)},
      {"Total debits            ", money(s.debits)},
      {"Total credits           ", money(-s.credits)},
      {"Vouchers marked posted  ", count(s.vouchers_marked)},
  };
  int row = 20;
  for (const auto& [caption, value] : lines)
    frame::ShowOldMessage(ctx, {.text = caption + value, .row = row++, .column = 21});
  // The run waits for no key, so that a script or a scheduler can start it: the menu
  // keeps the totals on its status line, and a run without the menu leaves them on
  // its standard output.
  const std::string line = summaryLine(s);
  if (frame::HandStatusToMenu(line)) return std::nullopt;
  return line;
}

}  // namespace glpost
