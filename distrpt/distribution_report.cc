#include "distrpt/distribution_report.h"

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "distrpt/reached_vouchers.h"
#include "frame/call.h"
#include "frame/data_files.h"
#include "frame/dates.h"
#include "frame/loaders.h"
#include "frame/part_allocation.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/record_manager.h"
#include "frame/record_transaction.h"
#include "frame/report/channel.h"
#include "frame/report/page_machine.h"
#include "frame/report/print_using.h"
#include "frame/snapshot_memo.h"
#include "frame/voucher_number_set.h"
#include "records/fields.h"
#include "records/numbers.h"
#include "records/payment_allocation.h"
#include "records/voucher_layouts.h"
#include "records/work_layouts.h"

namespace distrpt {

namespace {

using frame::PrintFromColumn;
using frame::PrintLine;
using frame::PrintText;
using records::Cents;
using records::Method;
using store::Op;
namespace st = store::status;

constexpr int kInvoiceFile = 1, kVendorFile = 2, kDistFile = 3, kChartFile = 4, kWorkFile = 6;
// Second positions on the distributions and vouchers, for a voucher's partial
// payments, so that the scan's own positions never move.
constexpr int kOtherDistFile = 7, kOtherInvoiceFile = 8;
constexpr int kDescriptionFile = 13;
// Distributions whose record changes are committed together: a durable commit costs
// a sync and writes every page the batch changed, a page stamped twice in one batch
// once. The stamps fall all over the voucher file, so a batch of a few thousand
// changes most of its pages and the file was written again at every batch; the
// lines held for a batch take a few hundred bytes each, at most about 16 MiB.
constexpr int kBatch = 65536;

// A distribution line to print, as the scan found it.
struct Line {
  std::string account, sub;  // as stored
  std::string voucher_no, vendor_key, invoice_no, check;  // check: as shown
  records::Cents amount;
  std::string description;
};

constexpr const char* kAmountMask = "##,###,###.##";
constexpr const char* kDetailMask =
    "\\   \\   \\   \\  \\                       \\   \\        \\   \\    \\  ##,###,###.##";
constexpr const char* kSummaryMask = "           \\  \\ - \\  \\        \\             \\     ";
const std::string kDashes(79, '-');

constexpr const records::Layout& kDist = records::kDistributionLayout;
constexpr const records::Layout& kWork = records::kExpenseTotalLayout;

struct Distribution {
  std::string record;  // as read, to find it again among its voucher's distributions
  std::string voucher_no, account, sub;
  Cents amount;
};

Distribution readDistribution(const std::string& record) {
  Distribution d;
  d.record = record;
  d.voucher_no = std::string(records::getText(record, kDist.field("VoucherNo")));
  d.account = std::string(records::getText(record, kDist.field("DistAccount")));
  d.sub = std::string(records::getText(record, kDist.field("DistSub")));
  d.amount = records::getAmount(record, kDist.field("DistAmount"));
  return d;
}

bool markedDeleted(std::string_view voucher_no) { return !voucher_no.empty() && voucher_no[0] == '-'; }

// The seconds of the time of day, the two characters every voucher reached gets.
std::string runStamp(const frame::ProgramContext& ctx) { return frame::TimeOfDay(ctx).substr(6, 2); }

bool exceeds(Cents amount) { return amount.value > 0; }  // more than 0.005 in whole cents

class DistributionReport {
 public:
  DistributionReport(frame::ProgramContext& ctx, const Setup& setup, const Selection& s)
      : ctx_(ctx),
        setup_(setup),
        sel_(s),
        pages_(ctx, [this](frame::PageMachine& m) { heading(m); }),
        stamp_(runStamp(ctx)),
        reached_(stamp_) {}

  void run() {
    std::string key(8, ' ');
    int status = readDistribution(Op::GetFirst, key);
    if (status != st::kOk) {
      frame::ShowMessage(ctx_, {.text = "No Invoices Found in File", .row = 13, .centre = true, .clear = true});
      ctx_.console.pause(200);
      frame::EndProgram();
    }
    listEarlierStamps();
    pages_.newPage();
    // The record changes of a batch of distributions are one transaction, made
    // durable before the batch's lines are printed: a commit per batch, not per
    // voucher, and never a transaction open while a page or a printer waits for
    // the operator. A crash undoes the batch whole.
    while (status == st::kOk) {
      {
        frame::RecordTransaction transaction(ctx_, kInvoiceFile);
        for (int n = 0; status == st::kOk && n < kBatch; ++n, status = readDistribution(Op::GetNext, key))
          reportDistribution(::distrpt::readDistribution(ctx_.file(kDistFile).RecordBuffer));
        transaction.commit();
      }
      printPending();
    }
    if (started_account_) accountTotal();
    pages_.makeRoom(3);
    PrintFromColumn(ctx_.report, 67, "-------------");
    PrintLine(ctx_.report);
    PrintFromColumn(ctx_.report, 44, "Distribution Total ==> " + frame::printUsing(kAmountMask, {distribution_total_}));
    PrintLine(ctx_.report);
    PrintFromColumn(ctx_.report, 67, "=============");
    PrintLine(ctx_.report);
    summaryPage();
    endOfReport();
  }

 private:
  // --- reading with clean-up ----------------------------------------------------

  // A distribution marked deleted goes, with its voucher of the same mark, and the
  // read is repeated.
  int readDistribution(Op op, std::string& key) {
    for (;;) {
      const int status = frame::CallRecordManager(ctx_, op, kDistFile, key, 1).code();
      if (status != st::kOk) return status;
      const std::string voucher_no(records::getText(ctx_.file(kDistFile).RecordBuffer, kDist.field("VoucherNo")));
      if (!markedDeleted(voucher_no)) return status;
      // The voucher first: a crash between the two leaves the marked distribution,
      // which the next run meets again and which brings it to its voucher.
      deleteMarkedVoucher(voucher_no);
      std::string delete_key(8, ' ');
      std::ignore = frame::CallRecordManager(ctx_, Op::Delete, kDistFile, delete_key, 1);
      if (op == Op::GetFirst) continue;
      op = Op::GetNext;
    }
  }

  // The voucher a deleted distribution belonged to, marked deleted as well.
  void deleteMarkedVoucher(const std::string& voucher_no) {
    std::string key = voucher_no;
    if (frame::CallRecordManager(ctx_, Op::GetEqual, kOtherInvoiceFile, key, 0) == st::kOk)
      std::ignore = frame::CallRecordManager(ctx_, Op::Delete, kOtherInvoiceFile, key, 0);
  }

  // A voucher read; one marked deleted is removed and the read repeated (as Get
  // Next from where it stood).
  int readVoucher(Op op, std::string& key, records::Voucher& v) {
    for (;;) {
      const int status = frame::LoadVoucher(ctx_, op, 0, key, v, kInvoiceFile);
      if (status != st::kOk || !markedDeleted(v.VoucherNo)) return status;
      std::string delete_key = v.VoucherNo;
      std::ignore = frame::CallRecordManager(ctx_, Op::Delete, kInvoiceFile, delete_key, 0);
      op = Op::GetNext;
    }
  }

  // --- the scan -----------------------------------------------------------------

  // The vouchers that hold this run's stamp before it begins, read on the second
  // position so that the scan's own stays where it is; and, for a file of at most
  // VoucherNumberSet::kMaxNumbers records, the vouchers after which the next record
  // is another part of the same voucher or one marked deleted, the only ones whose
  // next record the scan reads. The walk writes nothing, so it reads from one
  // snapshot: one state of the file, and on a server store a batch of vouchers a
  // round trip instead of one each.
  void listEarlierStamps() {
    constexpr const records::Layout& kInvoice = records::kInvoiceLayout;
    const frame::SnapshotReadsScope snapshot(ctx_.record_manager);
    frame::VoucherNumberSet followed(0);
    std::string previous;
    size_t records = 0;
    std::string key;
    for (Op op = Op::GetFirst; frame::CallRecordManager(ctx_, op, kOtherInvoiceFile, key, 0) == st::kOk;
         op = Op::GetNext, ++records) {
      const std::string& record = ctx_.file(kOtherInvoiceFile).RecordBuffer;
      const std::string_view number = records::getText(record, kInvoice.field("VoucherNo"));
      reached_.onFile(number, records::getText(record, kInvoice.field("PostingStamp")));
      if (records >= frame::VoucherNumberSet::kMaxNumbers) continue;  // the set is not kept
      if (records > 0 && (markedDeleted(number) || previous.compare(0, 5, number.substr(0, 5)) == 0))
        followed.insert(previous);
      previous.assign(number);
    }
    if (records <= frame::VoucherNumberSet::kMaxNumbers) followed_.emplace(std::move(followed));
  }

  void reportDistribution(const Distribution& d) {
    if (d.record.compare(6, 8, identical_group_) != 0) {
      identical_group_ = d.record.substr(6, 8);
      identical_seen_.clear();
    }
    occurrence_ = -1;
    description_.reset();
    std::string key = d.voucher_no;
    records::Voucher v;
    int status = readVoucher(Op::GetEqual, key, v);
    if (status == st::kKeyNotFound) {
      std::string dist_key(8, ' ');
      std::ignore = frame::CallRecordManager(ctx_, Op::Delete, kDistFile, dist_key, 1);
      return;
    }
    const std::string voucher = d.voucher_no.substr(0, 5);
    for (; status == st::kOk && v.VoucherNo.compare(0, 5, voucher) == 0; status = readNextPart(key, v, voucher))
      reportPart(d, v);
  }

  // Get Next to the voucher's next part (its number begins with the voucher's five
  // characters), as readVoucher reads it; a record of another voucher ends the parts
  // with status 9 and is not decoded, since most vouchers have no parts. Where the
  // walk before the scan found neither a part nor a deleted record after this one,
  // nothing is read.
  int readNextPart(std::string& key, records::Voucher& v, std::string_view voucher) {
    if (followed_ && !followed_->contains(frame::StoredVoucherNo(ctx_, kInvoiceFile))) return st::kEndOfFile;
    for (;;) {
      const int status = frame::CallRecordManager(ctx_, Op::GetNext, kInvoiceFile, key, 0).code();
      if (status != st::kOk) return status;
      const std::string_view number = frame::StoredVoucherNo(ctx_, kInvoiceFile);
      if (!markedDeleted(number)) {
        if (number.substr(0, 5) != voucher) return st::kEndOfFile;
        frame::DecodeVoucher(ctx_, kInvoiceFile, v);
        return status;
      }
      std::string delete_key(number);
      std::ignore = frame::CallRecordManager(ctx_, Op::Delete, kInvoiceFile, delete_key, 0);
    }
  }

  void reportPart(const Distribution& d, records::Voucher& v) {
    pages_.checkForEsc();
    if (sel_.cash_account && v.CashAccount[0] != sel_.cash_account) return;
    const records::PostingPeriod& period = sel_.period;
    const bool first_reach = !reached_.reached(v.VoucherNo, v.PostingStamp);
    records::PartAmounts part;  // the ledger posting's per-part amounts; the report needs the run's only
    if (first_reach && records::paymentReady(v, period)) records::addPayment(v, period, totals_, part);
    std::optional<Cents> allocated;
    if (period.method == Method::Cash && records::isPartialPart(v) && records::paymentReady(v, period) &&
        v.InvoicePosted != "D")
      allocated = allocationFor(d, v);
    const records::ExpenseOutcome e = records::expenseSide(v, d.amount, period, allocated, first_reach, totals_, part);
    if (e.stamp) {
      stamp(v);
      reached_.reach(v.VoucherNo);
    }
    if (e.postable) {
      const bool check_shown = v.CheckDate <= period.cut_off && records::numericValue(v.CheckDate) != 0;
      pending_.push_back({d.account, d.sub, v.VoucherNo, v.VendorKey, v.InvoiceNo,
                          check_shown ? v.CheckNo.substr(0, 6) : "     ", e.amount, description(d)});
    }
  }

  // The voucher rebuilt from its fields as read, this run's stamp in the first two
  // characters of its posting stamp and blanks after it: one Update, so a crash
  // leaves it either as it was or whole.
  void stamp(records::Voucher& v) {
    v.PostingStamp = stamp_;
    // A stamp the store refuses would leave the voucher to be counted again.
    if (const int s = frame::SaveVoucher(ctx_, Op::Update, v, kInvoiceFile); s != st::kOk)
      frame::ShowRecordManagerError(ctx_, frame::Status(s), kInvoiceFile);
  }

  // What distribution `d` receives from partial voucher `v` (cash method).
  Cents allocationFor(const Distribution& d, const records::Voucher& v) {
    if (occurrence_ < 0) occurrence_ = identical_seen_[d.record]++;
    return frame::PartAllocation(ctx_, kOtherDistFile, kOtherInvoiceFile, d.record, occurrence_, v);
  }


  // --- the listing --------------------------------------------------------------

  // The batch's lines, their vendors and accounts read from one snapshot taken
  // after the batch's commit (given up while a page or a printer waits for the
  // operator): one read transaction for the batch instead of one a line.
  void printPending() {
    const frame::SnapshotReadsScope snapshot(ctx_.record_manager);
    for (const Line& line : pending_) printDistribution(line);
    pending_.clear();
  }

  void printDistribution(const Line& d) {
    const std::string account = records::ZeroFill(d.account, 4), sub = records::ZeroFill(d.sub, 4);
    if (!started_account_ || account + sub != account_key_) {
      if (started_account_) accountTotal();
      accountHeading(account, sub);
    }
    pages_.makeRoom(1);
    const std::string vendor = vendorName(d.vendor_key);
    PrintFromColumn(ctx_.report, 3,
                    frame::printUsing(kDetailMask, {d.voucher_no.substr(0, 5), d.vendor_key, vendor, d.invoice_no,
                                                    d.check, d.amount}));
    PrintLine(ctx_.report);
    PrintFromColumn(ctx_.report, 22, d.description);
    PrintLine(ctx_.report);
    account_total_ += d.amount;
    distribution_total_ += d.amount;
  }

  // The printed name of a line's vendor. Within the snapshot a batch is printed
  // from, a vendor read once stands for its later lines.
  std::string vendorName(const std::string& vendor_key) {
    if (const std::string* kept = vendors_.find(vendor_key)) return *kept;
    std::string key = vendor_key;
    std::string name = frame::CallRecordManager(ctx_, Op::GetEqual, kVendorFile, key, 0) == st::kOk
                           ? frame::LoadVendor(ctx_.file(kVendorFile).RecordBuffer).VendorPrintName
                           : "Vendor Not on File";
    vendors_.keep(vendor_key, name);
    return name;
  }

  std::string description(const Distribution& d) {
    if (!description_) {
      std::string key = d.voucher_no;
      description_ = frame::CallRecordManager(ctx_, Op::GetEqual, kDescriptionFile, key, 0) == st::kOk
                         ? ctx_.file(kDescriptionFile).RecordBuffer.substr(6, 25)
                         : std::string(25, ' ');
    }
    return *description_;
  }

  void accountHeading(const std::string& account, const std::string& sub) {
    pages_.makeRoom(1);
    std::string key = account + sub;
    std::string title = "NOT FOUND";
    if (frame::CallRecordManager(ctx_, Op::GetEqual, kChartFile, key, 0) == st::kOk)
      title = ctx_.file(kChartFile).RecordBuffer.substr(8, 20);
    PrintText(ctx_.report, account + "-" + sub);
    PrintFromColumn(ctx_.report, 16, title);
    PrintLine(ctx_.report);
    started_account_ = true;
    account_key_ = account + sub;
    account_title_ = title.substr(0, 15);
  }

  // On the screen the account total and the summary's closing lines ask for every
  // line they print: past row 24 the screen scrolls and the page's heading would
  // go. On paper the layout asks no room for the total and four lines for the
  // closing block, the rest falling in the margin below line 60.
  void accountTotal() {
    pages_.keepOnScreen(3);
    PrintFromColumn(ctx_.report, 67, "-------------");
    PrintLine(ctx_.report);
    PrintFromColumn(ctx_.report, 55, "Acct Total");
    PrintFromColumn(ctx_.report, 67, frame::printUsing(kAmountMask, {account_total_}));
    PrintLine(ctx_.report);
    PrintLine(ctx_.report);
    std::string record = kWork.blankRecord();
    records::setText(record, kWork.field("Account"), account_key_.substr(0, 4));
    records::setText(record, kWork.field("Sub"), account_key_.substr(4, 4));
    records::setText(record, kWork.field("AccountTitle"), account_title_);
    records::setAmount(record, kWork.field("Amount"), account_total_);
    ctx_.file(kWorkFile).WorkFile->write(++work_count_, record);
    account_total_ = Cents(0);
  }

  // --- the summary page ---------------------------------------------------------

  void summaryPage() {
    summary_ = true;
    pages_.newPage();
    const bool accrual = sel_.period.method == Method::Accrual;
    Cents payables(0);
    if (accrual)
      payables = totals_.ap - totals_.cash[1] - totals_.cash[2] - totals_.cash[3] - totals_.cash[4] -
                 totals_.discount - totals_.prepaid_out + totals_.prepaid_in;
    for (long n = 1; n <= work_count_; ++n) {
      pages_.makeRoom(0);
      const std::string record = *ctx_.file(kWorkFile).WorkFile->read(n);
      const Cents total = records::getAmount(record, kWork.field("Amount"));
      PrintText(ctx_.report, summaryPrefix(std::string(records::getText(record, kWork.field("Account"))),
                                    std::string(records::getText(record, kWork.field("Sub"))),
                                    std::string(records::getText(record, kWork.field("AccountTitle")))));
      amountColumns(total, " ##,###,###.##");
    }
    PrintLine(ctx_.report);
    struct SetupFigure {
      int entry;
      Cents figure;
      const char* debit_mask;
    };
    std::vector<SetupFigure> figures;
    for (int k = 1; k <= 4; ++k)
      if (!sel_.cash_account || sel_.cash_account == '0' + k)
        figures.push_back({k, -totals_.cash[static_cast<size_t>(k)], kAmountMask});
    figures.push_back({kPayablesEntry, -payables, " ##,###,###.##"});
    figures.push_back({kDiscountEntry, -totals_.discount, " ##,###,###.##"});
    std::erase_if(figures, [](const SetupFigure& f) { return f.figure.isZero(); });
    const Cents prepaid_debits = totals_.prepaid_in, prepaid_credits = -totals_.prepaid_out;
    // Shown whenever either side holds an amount: a payment moving into pre-paid
    // and another moving out of it in one run cancel in the sum, not in the books.
    const bool prepaid_shown = !prepaid_debits.isZero() || !prepaid_credits.isZero();
    pages_.makeRoom(4);
    pages_.keepOnScreen(static_cast<int>(figures.size()) + (prepaid_shown ? 1 : 0) + 3);
    for (const SetupFigure& f : figures) setupLine(f.entry, f.figure, f.debit_mask);
    if (prepaid_shown) {
      const SetupAccount& a = setup_.accounts[kPrepaidEntry];
      PrintText(ctx_.report, summaryPrefix(a.account, a.sub, a.title));
      const Cents debit(std::llabs(prepaid_debits.value)), credit(std::llabs(prepaid_credits.value));
      PrintText(ctx_.report, frame::printUsing(" ##,###,###.##  ##,###,###.##", {debit, credit}));
      PrintLine(ctx_.report);
      debit_total_ += debit;
      credit_total_ += credit;
    }
    PrintFromColumn(ctx_.report, 52, "-------------  -------------");
    PrintLine(ctx_.report);
    PrintFromColumn(ctx_.report, 39, "Totals ===> ");
    PrintFromColumn(ctx_.report, 52, frame::printUsing("##,###,###.##  ##,###,###.##", {debit_total_, credit_total_}));
    PrintLine(ctx_.report);
    PrintFromColumn(ctx_.report, 52, "=============  =============");
    PrintLine(ctx_.report);
  }

  static std::string summaryPrefix(const std::string& account, const std::string& sub, const std::string& title) {
    return frame::printUsing(kSummaryMask, {account, sub, title});
  }

  // A debit when above zero (right after the prefix with `debit_mask`), else a
  // credit of its magnitude from column 67; one line.
  void amountColumns(Cents amount, const char* debit_mask) {
    if (exceeds(amount)) {
      PrintText(ctx_.report, frame::printUsing(debit_mask, {amount}));
      debit_total_ += amount;
    } else {
      const Cents credit(std::llabs(amount.value));
      PrintFromColumn(ctx_.report, 67, frame::printUsing(kAmountMask, {credit}));
      credit_total_ += credit;
    }
    PrintLine(ctx_.report);
  }

  void setupLine(int entry, Cents figure, const char* debit_mask) {
    const SetupAccount& a = setup_.accounts[static_cast<size_t>(entry)];
    PrintText(ctx_.report, summaryPrefix(a.account, a.sub, a.title));
    amountColumns(figure, debit_mask);
  }

  // --- pages --------------------------------------------------------------------

  void heading(frame::PageMachine& m) {
    const std::string title = "Accounts Payable Expense Distribution Report";
    PrintLine(ctx_.report, kDashes);
    centred(title);
    centred(sel_.heading_line);
    if (!m.onScreen()) {
      PrintLine(ctx_.report, setup_.headings.HeadingName);
      PrintLine(ctx_.report, setup_.headings.HeadingStreet);
      PrintLine(ctx_.report, setup_.headings.HeadingCityLine);
    }
    PrintText(ctx_.report, "Date: " + ctx_.WorkingDate);
    PrintFromColumn(ctx_.report, 27, "For Period Ending " + sel_.period_shown);
    PrintFromColumn(ctx_.report, 69, "Page " + frame::printNumber(m.page()));
    PrintLine(ctx_.report);
    PrintLine(ctx_.report, kDashes);
    if (summary_) {
      PrintLine(ctx_.report, "            G/L Acct.        Account Name               Debit        Credit");
      PrintLine(ctx_.report, kDashes);
    } else {
      PrintLine(ctx_.report, "-------- G/L Account -------- ");
      PrintFromColumn(ctx_.report, 13, "--------------------------- Invoice -------------------------------");
      PrintLine(ctx_.report);
      PrintFromColumn(ctx_.report, 2, "Voucher     Vendor                           Invoice #   Check#       Amount");
      PrintLine(ctx_.report);
      PrintLine(ctx_.report, kDashes);
    }
    // The layout counts the heading one line longer than it prints: 9 lines to the
    // company headings on paper, 6 on the screen, then the column headings.
    m.countHeadingAs((m.onScreen() ? 6 : 9) + (summary_ ? 2 : 4));
  }

  void centred(const std::string& text) {
    PrintFromColumn(ctx_.report, std::max(1, (80 - static_cast<int>(text.size())) / 2), text);
    PrintLine(ctx_.report);
  }

  void endOfReport() {
    switch (ctx_.report.OutputKind) {
      case 2: pages_.waitAtEndOfScreen(); break;
      case 3:
        while (pages_.lineCount() < ctx_.report.PageLength) PrintLine(ctx_.report);
        break;
      default: frame::PrintFormFeed(ctx_.report);
    }
  }

  frame::ProgramContext& ctx_;
  const Setup& setup_;
  const Selection& sel_;
  frame::PageMachine pages_;
  std::string stamp_;  // taken as the destination was chosen
  ReachedVouchers reached_;
  records::RunTotals totals_;  // ap: the new payables of the printed whole vouchers
  bool summary_ = false, started_account_ = false;
  std::string account_key_, account_title_;
  Cents account_total_, distribution_total_, debit_total_, credit_total_;
  long work_count_ = 0;
  std::optional<std::string> description_;
  std::vector<Line> pending_;
  frame::SnapshotMemo vendors_{ctx_.record_manager};
  // None: a file too large to keep it, where a voucher's next record is always read.
  std::optional<frame::VoucherNumberSet> followed_;
  std::string identical_group_;
  std::map<std::string, int> identical_seen_;
  int occurrence_ = -1;
};

}  // namespace

void openReportFiles(frame::ProgramContext& ctx) {
  frame::OpenRecordFile(ctx, kInvoiceFile, "INVOICE");
  frame::OpenRecordFile(ctx, kVendorFile, "VENDOR");
  frame::OpenRecordFile(ctx, kDistFile, "APDISTR");
  frame::OpenRecordFile(ctx, kChartFile, "CHART");
  frame::OpenRecordFile(ctx, kDescriptionFile, "INVDESC");
  frame::OpenRecordFile(ctx, kOtherDistFile, "APDISTR");
  frame::OpenRecordFile(ctx, kOtherInvoiceFile, "INVOICE");
  ctx.file(kWorkFile).FileName = "EXPRPT.TMP";
  frame::OpenWorkFile(ctx, kWorkFile, records::kExpenseTotalLayout.length);
  ctx.deleteWorkFiles = [](frame::ProgramContext& c) { frame::DeleteWorkFile(c, kWorkFile); };
}

void printDistributionReport(frame::ProgramContext& ctx, const Setup& setup, const Selection& selection) {
  DistributionReport(ctx, setup, selection).run();
}

}  // namespace distrpt
