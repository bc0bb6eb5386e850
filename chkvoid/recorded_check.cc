/*
 * Works out what a check paid by reading the vouchers that carry its number, and tells whether it
 * can be voided. findCheck collects them through paidOn and turns to the void records only when it
 * finds none, so a number with vouchers on it counts as recorded even if a void of it is on file.
 * Nothing is written here.
 */
#include "chkvoid/recorded_check.h"

#include "chkvoid/files.h"
#include "frame/call.h"
#include "frame/loaders.h"
#include "payrun/payee.h"
#include "records/fields.h"
#include "records/voucher_layouts.h"
#include "records/void_layouts.h"

namespace chkvoid {

namespace {

using records::Cents;
using store::Op;
namespace status = store::status;

std::optional<VoidOnFile> voidOnFile(frame::ProgramContext& ctx, char cash_account, const std::string& check_no) {
  // The stored key starts with these characters, so the read takes the first key at or after them;
  // the comparison then rejects a record that belongs to a later check.
  const std::string prefix = std::string(1, cash_account) + check_no;
  std::string key = prefix;
  if (frame::CallRecordManager(ctx, Op::GetGreaterOrEqual, files::kVoids, key, 0) != status::kOk ||
      key.compare(0, prefix.size(), prefix) != 0)
    return std::nullopt;
  constexpr const auto& l = records::kVoidCheckLayout;
  const std::string& r = ctx.file(files::kVoids).RecordBuffer;
  return VoidOnFile{std::string(records::getText(r, l.field("CheckDate"))),
                    std::string(records::getText(r, l.field("VoidDate")))};
}

bool wholeVoucherOnFile(frame::ProgramContext& ctx, const std::string& part_no) {
  // The sixth character numbers the part, and 0 marks the whole voucher: 001233 leads to 001230.
  std::string key = part_no.substr(0, 5) + "0";
  records::Voucher w;
  return frame::LoadVoucher(ctx, Op::GetEqual, 0, key, w, files::kOtherVouchers) == status::kOk;
}

}  // namespace

PaidVoucher paidOn(const records::Voucher& v) {
  PaidVoucher p;
  p.voucher = v;
  p.part = v.VoucherNo.size() >= 6 && v.VoucherNo[5] != '0';
  p.pay = v.InvoiceAmount;
  // A part carries no discount; a whole voucher paid at once took its discount
  // when the check was dated on or before the discount date, as the stub printed it.
  if (!p.part && v.DiscountDate >= v.CheckDate) p.discount = v.DiscountAmount;
  // With 500.00 invoiced, a discount of 10.00 and a discount date of 240310, a check of 240310
  // nets 490.00 and one of 240311 nets 500.00.
  p.net = p.pay - p.discount;
  return p;
}

FindResult findCheck(frame::ProgramContext& ctx, char cash_account, const std::string& check_no) {
  FindResult result;
  RecordedCheck& c = result.check;
  c.cash_account = cash_account;
  c.check_no = check_no;
  std::string key = check_no;
  records::Voucher v;
  for (int st = frame::LoadVoucher(ctx, Op::GetEqual, 3, key, v, files::kVouchers); st == status::kOk && v.CheckNo == check_no;
       st = frame::LoadVoucher(ctx, Op::GetNext, 3, key, v, files::kVouchers)) {
    if (ctx.SingleFund) v.CashAccount = "1";
    // The same check number can occur on several cash accounts, so the others are skipped without
    // ending the loop.
    if (v.CashAccount[0] != cash_account || v.VoucherNo == records::kHeaderVoucherNo) continue;
    c.vouchers.push_back(paidOn(v));
  }
  if (c.vouchers.empty()) {
    result.void_on_file = voidOnFile(ctx, cash_account, check_no);
    result.outcome = result.void_on_file ? CheckFound::AlreadyVoid : CheckFound::NotRecorded;
    return result;
  }
  // An early return here leaves c.net incomplete; the check is fit for use only when the outcome
  // is Recorded.
  for (const PaidVoucher& p : c.vouchers) {
    if (p.part && !wholeVoucherOnFile(ctx, p.voucher.VoucherNo)) {
      result.outcome = CheckFound::WholeVoucherMissing;
      result.missing_voucher = p.voucher.VoucherNo.substr(0, 5) + "0";
      return result;
    }
    c.net += p.net;
  }
  const records::Voucher& first = c.vouchers.front().voucher;
  c.check_date = first.CheckDate;
  c.vendor_key = first.VendorKey;
  c.payee = payrun::readPayee(ctx, first.VendorKey).print_name;
  result.outcome = CheckFound::Recorded;
  return result;
}

}  // namespace chkvoid
