#include "preselect/voucher_reader.h"

#include <tuple>

#include "frame/call.h"
#include "frame/loaders.h"
#include "preselect/files.h"
#include "preselect/selection.h"
#include "records/mbf.h"
#include "records/voucher_layouts.h"

namespace preselect {

namespace {
// The fields read here without the voucher loader, in both voucher layouts.
struct ReaderFields {
  const records::Field &VendorKey, &VoucherNo, &PayStatus, &CashAccount;
};
consteval ReaderFields readerFieldsOf(const records::Layout& l) {
  return {l.field("VendorKey"), l.field("VoucherNo"), l.field("PayStatus"), l.field("CashAccount")};
}
constexpr ReaderFields kInvoiceFields = readerFieldsOf(records::kInvoiceLayout);
constexpr ReaderFields kSingleFundFields = readerFieldsOf(records::kSingleFundVoucherLayout);

const ReaderFields& fieldsOf(const frame::ProgramContext& ctx) {
  return ctx.SingleFund ? kSingleFundFields : kInvoiceFields;
}
std::string text(const std::string& record, const records::Field& f) { return std::string(records::getText(record, f)); }
}  // namespace

ReadVoucher readVoucher(frame::ProgramContext& ctx, store::Op op, int key_number, std::string& key) {
  ReadVoucher r;
  try {
    r.status = frame::LoadVoucher(ctx, op, key_number, key, r.voucher, kVoucherFileNumber);
    if (r.status == store::status::kOk) r.damage = damagedDate(r.voucher);
  } catch (const records::MbfRangeError&) {
    // The call succeeded and the record is in the buffer; only an amount is beyond reading.
    const std::string& record = ctx.file(kVoucherFileNumber).RecordBuffer;
    const ReaderFields& l = fieldsOf(ctx);
    r.status = store::status::kOk;
    r.voucher = records::Voucher{};
    r.voucher.VendorKey = text(record, l.VendorKey);
    r.voucher.VoucherNo = text(record, l.VoucherNo);
    r.voucher.PayStatus = text(record, l.PayStatus);
    const std::string c = text(record, l.CashAccount);
    r.voucher.CashAccount = (c[0] >= '1' && c[0] <= '4') ? c : "1";
    r.damage = "amount";
  }
  return r;
}

void markSelected(frame::ProgramContext& ctx) {
  frame::FileEntry& f = ctx.file(kVoucherFileNumber);
  const records::Field& status = fieldsOf(ctx).PayStatus;
  f.RecordBuffer[static_cast<size_t>(status.pos - 1)] = 'S';
  std::string key(5, ' ');
  frame::WriteRecord(ctx, store::Op::Update, kVoucherFileNumber, key, 1);
}

std::string damagedLine(const records::Voucher& v, const std::string& damage) {
  return "*** Voucher " + v.VoucherNo + " of vendor " + v.VendorKey + " not selected: damaged " + damage;
}

}  // namespace preselect
