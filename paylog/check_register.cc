#include "paylog/check_register.h"

#include <vector>

#include "frame/call.h"
#include "frame/dates.h"
#include "frame/keyboard.h"
#include "frame/message.h"
#include "frame/program_end.h"
#include "frame/report/channel.h"
#include "frame/report/page_machine.h"
#include "frame/report/print_using.h"
#include "frame/screen_text.h"
#include "frame/snapshot_memo.h"
#include "paylog/held_vouchers.h"
#include "records/void_layouts.h"
#include "records/voucher_layouts.h"

namespace paylog {

namespace {

using frame::PrintFromColumn;
using frame::PrintLine;
using frame::PrintText;
using records::Cents;

constexpr int kVoucherFile = 1;
constexpr int kVendorFile = 2;
constexpr int kVoidFile = 3;
constexpr const char* kTotalsMask = "####,###.## ####,###.## ####,###.##";
constexpr const char* kDetailMask =
    "        \\\\/\\\\/\\\\     \\    \\   \\        \\   ####,###.## ####,###.## ####,###.##";
const std::string kDashes(79, '-');

class Register {
 public:
  Register(frame::ProgramContext& ctx, const Setup& setup, const Selection& s)
      : ctx_(ctx), setup_(setup), sel_(s), pages_(ctx, [this](frame::PageMachine&) { heading(); }) {}

  AfterRegister run() {
    for (;;) {
      listCashAccount();
      if (const auto after = endCashAccount()) return *after;
      if (!sel_.all_cash_accounts || ctx_.SingleFund || sel_.cash_account == '4') return AfterRegister::EndProgram;
      ++sel_.cash_account;
    }
  }

 private:
  void heading() {
    started_ = true;
    PrintLine(ctx_.report, kDashes);
    PrintLine(ctx_.report, frame::CentredOn("A/P Check Register", 80));
    PrintLine(ctx_.report, frame::CentredOn(sel_.heading_line, 80));
    if (!pages_.onScreen()) {
      PrintLine(ctx_.report, setup_.headings.HeadingName);
      PrintLine(ctx_.report, setup_.headings.HeadingStreet);
      PrintLine(ctx_.report, setup_.headings.HeadingCityLine);
    }
    PrintText(ctx_.report, "Report Date: " + ctx_.WorkingDate);
    PrintFromColumn(ctx_.report, 27, "From: " + sel_.begin_date + " To: " + sel_.end_date);
    PrintFromColumn(ctx_.report, 72, "Page " + frame::printNumber(pages_.page()));
    PrintLine(ctx_.report);
    PrintLine(ctx_.report, kDashes);
    PrintLine(ctx_.report, "Check No. Date    Vendor");
    PrintLine(ctx_.report, "    Inv. Date        Voucher    Invoice        Inv Amt   Dsc't Amt    Paid Amt");
    PrintLine(ctx_.report, kDashes);
    // The register's layout counts its heading as 14 lines on paper and 9 on the
    // screen, three and one more than it prints.
    pages_.countHeadingAs(pages_.onScreen() ? 9 : 14);
  }

  void checkHeading(const records::Voucher& v) {
    pages_.makeRoom(2);
    PrintLine(ctx_.report,
              v.CheckNo + "  " + frame::storedToShown(v.CheckDate) + "  " + payeeOf(v.VendorKey) + " - " + v.VendorKey);
  }

  // A vendor has many checks in a period; the register reads from one snapshot
  // between waits, so a vendor read once is kept until the next wait.
  std::string payeeOf(const std::string& vendor_key) {
    if (const std::string* kept = payees_.find(vendor_key)) return *kept;
    std::string key = vendor_key;
    const int st = frame::CallRecordManager(ctx_, store::Op::GetEqual, kVendorFile, key, 0).code();
    std::string payee = st == store::status::kOk
                            ? frame::LoadVendorPrintName(ctx_.file(kVendorFile).RecordBuffer)
                            : "VENDOR NOT FOUND";
    payees_.keep(vendor_key, payee);
    return payee;
  }

  void detailLine(const records::Voucher& v) {
    pages_.makeRoom(3);
    // The discount is re-derived from the dates: taken when the check is dated on
    // or before the discount date.
    const Cents discount = v.CheckDate <= v.DiscountDate ? v.DiscountAmount : Cents(0);
    const Cents paid = v.InvoiceAmount - discount;
    PrintLine(ctx_.report, frame::printUsing(kDetailMask, {v.InvoiceDate.substr(2, 2), v.InvoiceDate.substr(4, 2),
                                                    v.InvoiceDate.substr(0, 2), v.VoucherNo.substr(0, 5), v.InvoiceNo,
                                                    v.InvoiceAmount, discount, paid}));
    check_.add(v.InvoiceAmount, discount, paid);
    account_.add(v.InvoiceAmount, discount, paid);
  }

  // A voucher whose amounts or dates cannot be read is named in its check's place and
  // counts in no total, so the totals stay those of the sound vouchers.
  void damagedLine(const records::Voucher& v, const frame::VoucherDamage& damage) {
    pages_.makeRoom(3);
    PrintLine(ctx_.report, "        *** Voucher " + v.VoucherNo + " is damaged (" + damage.named() +
                               "): left out of the totals");
  }

  // A voided check of the period in its place: its heading as the check printed it,
  // then VOID with the void date and the reason; its amount counts in no total.
  struct VoidedCheck {
    std::string check_no, check_date, vendor_key, payee, void_date, reason;
    Cents amount;
  };

  std::vector<VoidedCheck> voidedChecks(const std::string& begin, const std::string& end) {
    constexpr const auto& l = records::kVoidCheckLayout;
    std::vector<VoidedCheck> found;
    const std::string prefix(1, sel_.cash_account);
    std::string key = prefix;
    const auto text = [](const std::string& r, const records::Field& f) { return std::string(records::getText(r, f)); };
    for (int st = frame::CallRecordManager(ctx_, store::Op::GetGreaterOrEqual, kVoidFile, key, 0).code();
         st == store::status::kOk && key.compare(0, 1, prefix) == 0;
         st = frame::CallRecordManager(ctx_, store::Op::GetNext, kVoidFile, key, 0).code()) {
      const std::string& r = ctx_.file(kVoidFile).RecordBuffer;
      VoidedCheck v{text(r, l.field("CheckNo")),  text(r, l.field("CheckDate")),  text(r, l.field("VendorKey")),
                    text(r, l.field("Payee")),    text(r, l.field("VoidDate")),   text(r, l.field("VoidReason")),
                    records::getAmount(r, l.field("CheckAmount"))};
      if (v.check_date >= begin && v.check_date <= end) found.push_back(v);
    }
    return found;
  }

  void voidedCheck(const VoidedCheck& v) {
    if (!started_) pages_.newPage();
    else checkTotal();
    pages_.makeRoom(4);
    PrintLine(ctx_.report, v.check_no + "  " + frame::storedToShown(v.check_date) + "  " + v.payee + " - " + v.vendor_key);
    std::string reason = v.reason;
    reason.resize(30, ' ');
    PrintLine(ctx_.report, "        VOID " + frame::storedToShown(v.void_date) + "  " + reason + "  Check Amt " +
                               frame::printUsing("####,###.##", {v.amount}));
    PrintLine(ctx_.report, " ");
  }

  void checkTotal() {
    if (!check_.invoice.isZero()) {
      PrintFromColumn(ctx_.report, 44, "----------- ----------- -----------");
      PrintLine(ctx_.report);
      PrintFromColumn(ctx_.report, 28, "Check Total===> " + frame::printUsing(kTotalsMask, {check_.invoice, check_.discount, check_.paid}));
      PrintLine(ctx_.report);
      PrintLine(ctx_.report, " ");
    }
    check_ = Totals{};
  }

  // What a pass over the checks of one cash account carries from one voucher to the next.
  struct Pass {
    std::string begin, end;
    std::vector<VoidedCheck> voids;
    size_t next_void = 0;
    std::string previous_check, previous_vendor;
    records::Voucher v;
    frame::VoucherDamage damage;
  };

  // The first pass over all cash accounts holds the later accounts' vouchers; each
  // later account is listed from them when they still stand for a pass over the
  // checks, and from the checks again otherwise.
  void listCashAccount() {
    started_ = false;
    check_ = Totals{};
    pages_.startSection();
    Pass pass;
    pass.begin = frame::shownToStored(sel_.begin_date);
    pass.end = frame::shownToStored(sel_.end_date);
    pass.voids = voidedChecks(pass.begin, pass.end);
    const bool holds_later = sel_.all_cash_accounts && !ctx_.SingleFund && sel_.cash_account == '1';
    if (!holds_later && sel_.all_cash_accounts && held_.standForAPass()) {
      if (!any_check_ && pass.voids.empty()) noChecksAtAll();
      // A pass looks for an Esc typed ahead at its first check.
      if (any_check_) pages_.checkForEsc();
      held_.replay(sel_.cash_account, [&](const std::string& record) {
        pages_.checkForEsc();
        ctx_.file(kVoucherFile).RecordBuffer = record;
        voucherRead(pass);
      });
    } else {
      if (holds_later) held_.start();
      readChecks(pass, holds_later);
      if (holds_later) held_.passEnded();
    }
    for (; pass.next_void < pass.voids.size(); ++pass.next_void) voidedCheck(pass.voids[pass.next_void]);
    checkTotal();
  }

  void readChecks(Pass& pass, bool holds_later) {
    std::string key = "000000";
    int st = frame::CallRecordManager(ctx_, store::Op::GetGreaterOrEqual, kVoucherFile, key, 3).code();
    any_check_ = st == store::status::kOk;
    if (!any_check_ && pass.voids.empty()) noChecksAtAll();
    for (; st == store::status::kOk;
         st = frame::CallRecordManager(ctx_, store::Op::GetNext, kVoucherFile, key, 3).code()) {
      pages_.checkForEsc();
      // Every pass reads all checks: those of other cash accounts are left unread,
      // or held for their own pass.
      if (!ctx_.SingleFund && !frame::StoredUnderCashAccount(ctx_, kVoucherFile, sel_.cash_account)) {
        if (holds_later) holdForLaterAccount();
        continue;
      }
      voucherRead(pass);
    }
  }

  void holdForLaterAccount() {
    for (char account = '2'; account <= '4'; ++account)
      if (frame::StoredUnderCashAccount(ctx_, kVoucherFile, account))
        return held_.hold(account, ctx_.file(kVoucherFile).RecordBuffer);
  }

  // The voucher record just read, stored under the pass's cash account.
  void voucherRead(Pass& pass) {
    records::Voucher& v = pass.v;
    frame::DecodeVoucher(ctx_, kVoucherFile, v, pass.damage);
    if (ctx_.SingleFund) v.CashAccount = std::string(1, sel_.cash_account);
    if (v.CashAccount[0] != sel_.cash_account || v.CheckNo == "      " || v.VoucherNo == records::kHeaderVoucherNo)
      return;
    // A damaged voucher of the check is named whatever its check date says.
    if (!pass.damage.any() && (v.CheckDate < pass.begin || v.CheckDate > pass.end)) return;
    for (; pass.next_void < pass.voids.size() && pass.voids[pass.next_void].check_no < v.CheckNo; ++pass.next_void) {
      voidedCheck(pass.voids[pass.next_void]);
      pass.previous_check.clear();
    }
    if (!started_) {
      pages_.newPage();
      checkHeading(v);
    } else if (v.CheckNo != pass.previous_check || v.VendorKey != pass.previous_vendor) {
      checkTotal();
      checkHeading(v);
    }
    pass.previous_check = v.CheckNo;
    pass.previous_vendor = v.VendorKey;
    if (pass.damage.any()) damagedLine(v, pass.damage);
    else detailLine(v);
  }

  [[noreturn]] void noChecksAtAll() {
    frame::ShowMessage(ctx_, {.text = "No checks were found for any of the current vouchers.", .centre = true, .clear = true});
    frame::ShowMessage(ctx_, {.text = "Press ENTER to return to the menu.", .row = 15});
    while (frame::ReadKey(ctx_) != frame::key::kEnter) {
    }
    frame::EndProgram();
  }

  // Nothing when the register goes on with the next cash account or ends normally.
  std::optional<AfterRegister> endCashAccount() {
    // Whether any check was listed, not whether the amounts add up to something: a
    // check whose credit and invoice cancel out is still a check of the period.
    if (!started_) {
      if (sel_.all_cash_accounts && !ctx_.SingleFund) return std::nullopt;
      return noChecksScreen();
    }
    pages_.makeRoom(4);
    PrintFromColumn(ctx_.report, 44, "----------- ----------- -----------");
    PrintLine(ctx_.report);
    PrintFromColumn(ctx_.report, 26, "Company Total===> " + frame::printUsing(kTotalsMask, {account_.invoice, account_.discount, account_.paid}));
    PrintLine(ctx_.report);
    PrintFromColumn(ctx_.report, 44, "=========== =========== ===========");
    PrintLine(ctx_.report);
    account_ = Totals{};
    pages_.endSection();
    return std::nullopt;
  }

  AfterRegister noChecksScreen() {
    const std::string title =
        ctx_.SingleFund ? "SINGLE FUND" : setup_.accounts.CashAccountTitle[static_cast<size_t>(sel_.cash_account - '0')];
    frame::ShowMessage(ctx_, {.clear = true});
    frame::ShowMessage(ctx_, {.text = "No checks drawn on cash account " + title + " within specified dates",
                              .row = 12, .column = 5, .bright = true});
    frame::ShowMessage(ctx_, {.text = "Press <ESC> to return to menu or <F10> to select a new register", .row = 24, .column = 1});
    for (;;) {
      const uint8_t k = frame::ReadKey(ctx_);
      if (k == frame::key::kEsc) return AfterRegister::EndProgram;
      if (k == frame::key::kF10) return AfterRegister::NewRegister;
    }
  }

  frame::ProgramContext& ctx_;
  const Setup& setup_;
  Selection sel_;
  frame::PageMachine pages_;
  frame::SnapshotMemo payees_{ctx_.record_manager};
  HeldVouchers held_{ctx_.record_manager};
  bool any_check_ = false;  // the last pass over the checks found one
  bool started_ = false;
  Totals check_, account_;
};

}  // namespace

AfterRegister printRegister(frame::ProgramContext& ctx, const Setup& setup, Selection selection) {
  return Register(ctx, setup, selection).run();
}

}  // namespace paylog
