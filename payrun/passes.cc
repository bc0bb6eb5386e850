// The printing of the run's planned checks (payrun/check_plan.h): one check per
// vendor for the ordinary vouchers, then one per own-check voucher. Each entry's
// check number is written back as it prints and reaches the disk when its check is
// finished.

#include "frame/call.h"
#include "frame/keyboard.h"
#include "frame/loaders.h"
#include "frame/record_manager.h"
#include "frame/report/channel.h"
#include "frame/report/page_machine.h"
#include "frame/report/report_run.h"
#include "payrun/check_form.h"
#include "payrun/check_plan.h"
#include "payrun/check_run.h"
#include "payrun/files.h"
#include "payrun/form_printer.h"
#include "payrun/payee.h"
#include "payrun/payment.h"
#include "payrun/recording.h"
#include "records/work_layouts.h"

namespace payrun {

namespace {

using store::Op;

class Passes {
 public:
  explicit Passes(CheckRun& run)
      : run_(run), ctx_(run.ctx), setup_(runFormSetup(run)), printer_(ctx_.report),
        form_(setup_, printer_, [this](const OverflowLine& o) { writeOverflow(o); }, run.check_number) {}

  // The printing writes no record, so it reads from one snapshot (given up at every
  // wait for the operator): on a server store the vouchers, their descriptions and
  // the payees come a batch of rows a round trip instead of one each.
  void run() {
    const frame::SnapshotReadsScope snapshot(ctx_.record_manager);
    for (const PlannedCheck& check : run_.plan) {
      for (const int n : check.entries) {
        lookForEsc();
        auto r = readVoucher(ctx_, run_.batch->entry(n).voucher_no);
        if (!r) {
          run_.skipped.push_back({n, run_.batch->entry(n).voucher_no, "voucher not found"});
          continue;
        }
        if (!form_.checkOpen()) form_.start(payeeOf(check.vendor_key));
        detail(n, *r);
      }
      if (form_.checkOpen()) finish();
    }
    run_.check_number = form_.checkNumber();
  }

 private:
  // Esc typed ahead abandons the run; other keys typed ahead are dropped.
  void lookForEsc() {
    bool esc = false;
    while (auto k = frame::LookForKey(ctx_))
      if (*k == frame::key::kEsc) esc = true;
    if (esc) throw frame::ReportAbandoned{};
  }

  Payee payeeOf(const std::string& vendor_key) { return readPayee(ctx_, vendor_key); }

  void detail(int n, const VoucherRead& r) {
    const records::Voucher& v = r.voucher;
    form_.detail({v.InvoiceNo, v.InvoiceDate, v.VoucherNo, r.description, paymentOf(v, run_.check_date)});
    run_.batch->setCheckNo(n, form_.checkNumber());
  }

  void finish() {
    const FinishedCheck done = form_.finish();
    if (run_.check_book_link && !done.net.isZero()) {
      ctx_.file(files::kTransfer).WorkFile->write(++run_.transfers,
                                                  encodeTransfer(transferOf(done.check_number, done.print_name, done.net)));
    }
    run_.batch->sync();
  }

  void writeOverflow(const OverflowLine& o) {
    constexpr const auto& layout = records::kOverflowLayout;
    std::string r = layout.blankRecord();
    records::setReal(r, layout.field("CheckNo"), static_cast<double>(o.check_number));
    records::setText(r, layout.field("VendorKey"), o.vendor_key);
    records::setText(r, layout.field("InvoiceNo"), o.invoice_no);
    records::setText(r, layout.field("InvoiceDate"), o.invoice_date);
    records::setAmount(r, layout.field("PayAmount"), o.pay);
    records::setAmount(r, layout.field("DiscountAmount"), o.discount);
    records::setText(r, layout.field("VoucherText"), o.voucher_text);
    records::setAmount(r, layout.field("NetAmount"), o.net);
    records::setText(r, layout.field("PrintName"), o.print_name);
    records::setText(r, layout.field("VoucherDescription"), o.description);
    ctx_.file(files::kOverflow).WorkFile->write(++run_.overflows, r);
  }

  CheckRun& run_;
  frame::ProgramContext& ctx_;
  FormSetup setup_;
  ChannelFormPrinter printer_;
  CheckForm form_;
};

}  // namespace

bool printChecks(CheckRun& run) {
  run.transfers = 0;
  run.overflows = 0;
  const int form_lines = runFormSetup(run).formLines();
  return frame::RunReport(run.ctx, 'S', [&] { Passes(run).run(); }, form_lines) == frame::ReportOutcome::Finished;
}

}  // namespace payrun
