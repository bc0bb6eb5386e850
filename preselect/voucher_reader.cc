#include "preselect/voucher_reader.h"

#include "frame/call.h"
#include "frame/loaders.h"
#include "preselect/files.h"
#include "preselect/selection.h"
#include "records/voucher_layouts.h"

namespace preselect {

namespace {
const records::Field& payStatusField(const frame::ProgramContext& ctx) {
  static constexpr const records::Field& kInvoice = records::kInvoiceLayout.field("PayStatus");
  static constexpr const records::Field& kSingleFund = records::kSingleFundVoucherLayout.field("PayStatus");
  return ctx.SingleFund ? kSingleFund : kInvoice;
}
}  // namespace

ReadVoucher readVoucher(frame::ProgramContext& ctx, store::Op op, int key_number, std::string& key) {
  ReadVoucher r;
  readVoucherInto(ctx, op, key_number, key, r);
  return r;
}

namespace {
// An amount beyond reading names the voucher before its dates do; the loader has
// checked the dates too, so the date that names it is looked for only when one is
// damaged (its check date alone names none here).
void nameDamage(ReadVoucher& r) {
  if (r.unreadable.amounts > 0) r.damage = "amount";
  else if (r.unreadable.fields.size() > r.unreadable.amounts) r.damage = damagedDate(r.voucher);
}
}  // namespace

void readVoucherInto(frame::ProgramContext& ctx, store::Op op, int key_number, std::string& key, ReadVoucher& r) {
  r.damage.reset();
  r.settled = false;
  r.status = frame::LoadVoucher(ctx, op, key_number, key, r.voucher, kVoucherFileNumber, r.unreadable);
  if (r.status == store::status::kOk) nameDamage(r);
}

void readVoucherUnlessSettled(frame::ProgramContext& ctx, store::Op op, int key_number, std::string& key, ReadVoucher& r) {
  r.damage.reset();
  r.settled = false;
  frame::FileEntry& f = ctx.file(kVoucherFileNumber);
  r.status = frame::CallRecordManager(ctx, op, kVoucherFileNumber, key, key_number).code();
  if (r.status != store::status::kOk) {
    f.RecordBuffer.assign(f.RecordBuffer.size(), ' ');  // as the loader leaves it
    return;
  }
  if (frame::StoredVoucherSettled(ctx, kVoucherFileNumber)) {
    r.settled = true;
    return;
  }
  frame::DecodeVoucher(ctx, kVoucherFileNumber, r.voucher, r.unreadable);
  nameDamage(r);
}

void markSelected(frame::ProgramContext& ctx) {
  frame::FileEntry& f = ctx.file(kVoucherFileNumber);
  const records::Field& status = payStatusField(ctx);
  f.RecordBuffer[static_cast<size_t>(status.pos - 1)] = 'S';
  std::string key(5, ' ');
  frame::WriteRecord(ctx, store::Op::Update, kVoucherFileNumber, key, 1);
}

std::string damagedLine(const records::Voucher& v, const std::string& damage) {
  return "*** Voucher " + v.VoucherNo + " of vendor " + v.VendorKey + " not selected: damaged " + damage;
}

}  // namespace preselect
