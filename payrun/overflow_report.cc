// The check detail overflow print: the stub lines that did not fit on their stubs,
// a page per check, and at its end the checks and entries the run left out.

#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/report/channel.h"
#include "frame/report/print_using.h"
#include "frame/report/report_run.h"
#include "payrun/check_form.h"
#include "payrun/check_run.h"
#include "payrun/files.h"
#include "payrun/stored_check_number.h"
#include "records/fields.h"
#include "records/work_layouts.h"

namespace payrun {

namespace {

// The answer to the question in printOverflow comes back as text, so Esc is kept as a
// one-character string to compare it with.
const std::string kEsc(1, static_cast<char>(frame::key::kEsc));

// One record of the overflow work file, taken apart. The invoice date stays in its stored form
// until it is printed.
struct OverflowRecord {
  std::optional<long> check_number;  // nothing: the stored number is out of range
  std::string vendor_key, invoice_no, invoice_date, voucher_text, print_name, description;
  records::Cents pay, discount, net;
};

// The values are given by position, so their order here must follow the members of OverflowRecord;
// two strings exchanged would still compile and print in the wrong columns.
OverflowRecord decode(const std::string& r) {
  constexpr const auto& l = records::kOverflowLayout;
  auto t = [&](const records::Field& f) { return std::string(records::getText(r, f)); };
  return {storedCheckNumber(r, l.field("CheckNo")), t(l.field("VendorKey")), t(l.field("InvoiceNo")),
          t(l.field("InvoiceDate")), t(l.field("VoucherText")), t(l.field("PrintName")),
          t(l.field("VoucherDescription")), records::getAmount(r, l.field("PayAmount")),
          records::getAmount(r, l.field("DiscountAmount")), records::getAmount(r, l.field("NetAmount"))};
}

// Decides about the form feeds in printBody: with output kind 2 the pages follow one another
// without any.
bool onScreen(const frame::ProgramContext& ctx) { return ctx.report.OutputKind == 2; }

// Goes through records 1 to run.overflows in file order and compares each check number with the
// one before, so the records of one check must stand together in the file.
void printBody(CheckRun& run, const PostingOutcome& posting) {
  frame::ProgramContext& ctx = run.ctx;
  store::WorkFile& file = *ctx.file(files::kOverflow).WorkFile;
  bool first = true;
  std::optional<long> previous;
  int lines = 0;
  for (int i = 1; i <= run.overflows; ++i) {
    // A record that cannot be read is replaced by a blank one, so the records after it still
    // print.
    const OverflowRecord o = decode(file.read(i).value_or(records::kOverflowLayout.blankRecord()));
    // A heading starts at a new check number, at each record without a valid number, and once more
    // than 60 lines are counted. From the 6 of the heading, records of two lines each reach 62
    // after the 28th, so the 29th opens a new page. For the first record `previous` is empty,
    // which brings the first heading.
    if (!o.check_number || o.check_number != previous || lines > 60) {
      // The feed closes the page before, so the first heading goes without it; otherwise a blank
      // sheet would come out first.
      if (!first && !onScreen(ctx)) frame::PrintFormFeed(ctx.report);
      first = false;
      frame::PrintLine(ctx.report, std::string(79, '-'));
      frame::PrintLine(ctx.report, "Check #    Check Date   Vendor");
      frame::PrintLine(ctx.report, kStubHeading);
      frame::PrintLine(ctx.report, std::string(79, '-'));
      frame::PrintLine(ctx.report);
      // A damaged record names its fault instead of printing a wrong number.
      frame::PrintText(ctx.report, o.check_number ? frame::printNumber(static_cast<double>(*o.check_number)) : "******");
      frame::PrintFromColumn(ctx.report, 12, ctx.WorkingDate);
      frame::PrintFromColumn(ctx.report, 25, o.vendor_key + " - " + o.print_name);
      frame::PrintLine(ctx.report);
      // Four heading lines, the blank one and the check's own line; the two blank lines further
      // down are not in the count.
      lines = 6;
      if (!o.check_number) {
        frame::PrintLine(ctx.report, "Check number out of range");
        ++lines;
      }
      frame::PrintLine(ctx.report);
      frame::PrintLine(ctx.report);
    }
    previous = o.check_number;
    frame::PrintText(ctx.report, "  " + o.invoice_no);
    frame::PrintFromColumn(ctx.report, 15, frame::storedToShown(o.invoice_date));
    frame::PrintFromColumn(ctx.report, 24, frame::printUsing("###,###.## ###,###.##", {o.pay, o.discount}));
    frame::PrintFromColumn(ctx.report, 52, o.voucher_text);
    frame::PrintFromColumn(ctx.report, 70, frame::printUsing("######.##", {o.net}));
    frame::PrintLine(ctx.report);
    ++lines;
    // A description of blanks alone gets no line; one that prints counts towards the page limit.
    if (o.description.find_first_not_of(' ') != std::string::npos) {
      frame::PrintFromColumn(ctx.report, 49, o.description);
      frame::PrintLine(ctx.report);
      ++lines;
    }
  }
  // What the run left out, so the paper says it as well as the screen.
  if (!posting.no_account.empty() || !run.skipped.empty()) {
    // If no overflow record was printed, `first` is still true and this section begins on the
    // first page.
    if (!first && !onScreen(ctx)) frame::PrintFormFeed(ctx.report);
    frame::PrintLine(ctx.report, std::string(79, '-'));
    frame::PrintLine(ctx.report, "Left out of this check run");
    frame::PrintLine(ctx.report, std::string(79, '-'));
    for (const NotPosted& n : posting.no_account) {
      frame::PrintText(ctx.report, "Check " + n.check.check_no);
      frame::PrintFromColumn(ctx.report, 20, frame::printUsing("###,###.##-", {n.check.net}));
      frame::PrintFromColumn(ctx.report, 34, "not posted: no check-book account");
      frame::PrintLine(ctx.report);
    }
    for (const SkippedEntry& s : run.skipped) {
      frame::PrintText(ctx.report, "Voucher " + s.voucher_no.substr(0, 5));
      frame::PrintFromColumn(ctx.report, 34, "not printed or recorded: " + s.reason);
      frame::PrintLine(ctx.report);
    }
  }
  if (!onScreen(ctx)) frame::PrintFormFeed(ctx.report);
}

}  // namespace

// Y and Esc before the printing both return, and printOverflowAndEnd then ends the step in either
// case. N starts again from the prompt; the records are still there because printBody only reads
// them.
void printOverflow(CheckRun& run, const PostingOutcome& posting) {
  frame::ProgramContext& ctx = run.ctx;
  for (;;) {
    frame::ShowMessage(ctx, {.clear = true});
    frame::ShowMessage(ctx, {.text = "Please prepare for printing Check Detail Overflow.", .centre = true});
    frame::ShowMessage(ctx, {.text = "Place blank forms In your printer.", .row = 15});
    frame::ShowMessage(ctx, {.text = "Press <ENTER> when ready or <ESC> to return to menu.", .row = 17});
    for (;;) {
      const uint8_t k = frame::ReadKey(ctx);
      if (k == frame::key::kEsc) return;
      if (k == frame::key::kEnter) break;
    }
    // The question below follows whatever outcome this call returns, so a report that was cut
    // short can be printed again with N.
    frame::RunReport(ctx, ' ', [&] { printBody(run, posting); });
    // An answer other than Y, N or Esc, an empty one included, brings the question back.
    for (;;) {
      frame::ShowMessage(ctx, {.clear = true});
      const std::string a = frame::ShowMessage(
          ctx, {.text = "Did the Check Detail Overflow print correctly? (Y/N)", .centre = true, .input_length = 1});
      if (a == kEsc) frame::EndProgram();
      if (a == "Y" || a == "y") return;
      if (a == "N" || a == "n") break;
    }
  }
}

}  // namespace payrun
