/*
 * Turns a printed check into paid vouchers. A voucher is first read with its description by
 * readVoucher; recordVoucher then stamps it with the check, takes the amount from paymentOf and
 * either rewrites the voucher or has a paid part split off it under a new number. The record
 * manager's file buffers and current record are shared by these steps, so a Get Equal has to come
 * before an Update of the same record. splitsAPart and partDigitLeft change no record, so they can
 * be asked ahead of recordVoucher.
 */
#include "payrun/recording.h"

#include <stdexcept>
#include <tuple>

#include "frame/call.h"
#include "frame/data_files.h"
#include "frame/loaders.h"
#include "frame/message.h"
#include "payrun/check_form.h"
#include "payrun/files.h"
#include "payrun/payment.h"
#include "records/fields.h"
#include "records/voucher_layouts.h"

namespace payrun {

namespace {

using records::Cents;
using store::Op;
namespace status = store::status;

std::string descriptionOf(frame::ProgramContext& ctx, const records::Voucher& v) {
  if (ctx.SingleFund) return v.VoucherDescription;
  std::string key = v.VoucherNo;
  if (frame::CallRecordManager(ctx, Op::GetEqual, files::kDescriptions, key, 0) != status::kOk)
    return std::string(25, ' ');
  return std::string(records::getText(ctx.file(files::kDescriptions).RecordBuffer,
                                      records::kVoucherDescriptionLayout.field("VoucherDescription")));
}

// A product of two amounts in cents overflows 64 bits; GCC's 128-bit integer holds it
// (an extension, so a pedantic build is told so here once).
__extension__ typedef __int128 WideCents;

// Cents of a x b / c, rounded half away from zero.
Cents scaled(Cents a, Cents b, Cents c) {
  const WideCents num = static_cast<WideCents>(a.value) * b.value;
  // Division cuts towards zero and leaves a remainder with the sign of num, so its size is
  // compared with half of c: 5000 x 3333 / 10000 is 1666 with 5000 left, and 2 x 5000 reaches
  // 10000, giving 1667. c must not be zero.
  WideCents q = num / c.value, r = num % c.value;
  if (r < 0) r = -r;
  const WideCents d = c.value < 0 ? -static_cast<WideCents>(c.value) : c.value;
  if (2 * r >= d) q += ((num < 0) != (c.value < 0)) ? -1 : 1;
  return Cents(static_cast<int64_t>(q));
}

void writeDescription(frame::ProgramContext& ctx, const std::string& voucher_no, const std::string& description) {
  frame::FileEntry& f = ctx.file(files::kDescriptions);
  constexpr const auto& layout = records::kVoucherDescriptionLayout;
  // Built apart from the file's RecordBuffer, which the lookup below fills with the old record
  // when it finds one.
  std::string record = layout.blankRecord();
  records::setText(record, layout.field("VoucherNo"), voucher_no);
  records::setText(record, layout.field("VoucherDescription"), description);
  std::string key = voucher_no;
  // A description left behind by a part that is gone is taken over.
  if (frame::CallRecordManager(ctx, Op::GetEqual, files::kDescriptions, key, 0) == status::kOk) {
    f.RecordBuffer = record;
    frame::WriteRecord(ctx, Op::Update, files::kDescriptions, key, 0);
    return;
  }
  f.RecordBuffer = record;
  frame::WriteRecord(ctx, Op::Insert, files::kDescriptions, key, 0);
}

// The part's lines: the whole voucher's lines copied to SFWORK.TMP, then a share
// of each inserted under the part's number.
void splitDistribution(frame::ProgramContext& ctx, const std::string& whole_no, const std::string& part_no, Cents part,
                       Cents whole) {
  frame::FileEntry& dist = ctx.file(files::kDistribution);
  if (!dist.isOpen()) frame::OpenRecordFile(ctx, files::kDistribution, "SFDISTR");
  frame::FileEntry& work_entry = ctx.file(files::kDistributionWork);
  if (!work_entry.WorkFile) {
    work_entry.FileName = "SFWORK.TMP";
    frame::OpenWorkFile(ctx, files::kDistributionWork, records::kSingleFundDistributionLayout.length);
  }
  store::WorkFile& work = *work_entry.WorkFile;
  constexpr const auto& layout = records::kSingleFundDistributionLayout;
  long n = 0;
  std::string key = whole_no;
  // All lines are collected before the first insert: the shares depend on which line is last, and
  // the inserts go into the very file this walk reads.
  for (int st = frame::CallRecordManager(ctx, Op::GetEqual, files::kDistribution, key, 0).code();
       st == status::kOk && records::getText(dist.RecordBuffer, layout.field("VoucherNo")) == whole_no;
       st = frame::CallRecordManager(ctx, Op::GetNext, files::kDistribution, key, 0).code()) {
    work.write(++n, dist.RecordBuffer);
  }
  std::vector<std::string> lines;
  std::vector<Cents> amounts;
  // Only the first n records count, since the open work file can still hold lines of an earlier,
  // longer voucher.
  for (long j = 1; j <= n; ++j) {
    lines.push_back(work.read(j).value_or(layout.blankRecord()));
    amounts.push_back(records::getAmount(lines.back(), layout.field("DistAmount")));
  }
  const std::vector<Cents> shares = distributionShares(amounts, part, whole);
  for (size_t j = 0; j < lines.size(); ++j) {
    std::string r = lines[j];
    records::setText(r, layout.field("VoucherNo"), part_no);
    records::setAmount(r, layout.field("DistAmount"), shares[j]);
    records::setText(r, layout.field("DistDiscount"), std::string(8, ' '));
    records::setText(r, layout.field("DistMark"), " ");
    dist.RecordBuffer = r;
    std::string insert_key = part_no;
    frame::WriteRecord(ctx, Op::Insert, files::kDistribution, insert_key, 0);
  }
}

// Splits the payment `part` off voucher `v` and returns the whole voucher as it is
// to be written back.
records::Voucher splitOffPart(frame::ProgramContext& ctx, const VoucherRead& r, Cents part) {
  const records::Voucher& v = r.voucher;
  const Cents whole_amount = v.InvoiceAmount, discount = v.DiscountAmount;
  // The part starts as a copy of v, so it carries the check number and date recordVoucher has just
  // set.
  records::Voucher p = v;
  p.InvoiceAmount = p.SplitAmount = p.PaidToDate = part;
  p.PartialPayAmount = p.DiscountAmount = Cents(0);
  p.DiscountDate = "000000";
  p.Recurring = "N";
  p.PostingStamp.clear();
  p.VoucherNo.resize(6, ' ');
  // The first try normally meets the whole voucher's own number and is refused as a duplicate, so
  // 123450 moves on to 123451, or to 123452 when that is taken.
  for (;;) {
    if (frame::SaveVoucher(ctx, Op::Insert, p, files::kVouchers) != status::kDuplicateKey) break;
    if (p.VoucherNo[5] >= kLastPartDigit)
      throw std::logic_error("no part digit left for voucher " + v.VoucherNo);  // refused before printing
    ++p.VoucherNo[5];
  }
  if (ctx.SingleFund)
    splitDistribution(ctx, v.VoucherNo, p.VoucherNo, part, whole_amount);
  else
    writeDescription(ctx, p.VoucherNo, r.description);

  // Read again rather than taken from v: recordVoucher has already raised v's PaidToDate, so
  // adding the part there would count it twice. This also makes the whole voucher current for the
  // caller's Update.
  records::Voucher w;
  std::string key = v.VoucherNo;
  if (frame::LoadVoucher(ctx, Op::GetEqual, 0, key, w, files::kVouchers) != status::kOk)
    frame::ShowRecordManagerError(ctx, frame::Status(status::kKeyNotFound), files::kVouchers);
  w.InvoiceAmount = w.SplitAmount = whole_amount;
  w.DiscountAmount = discount;
  w.PartialPayAmount = Cents(0);
  w.PaidToDate = w.PaidToDate + part;
  // The check number and date stay with the part; the whole voucher keeps the running total, 40.00
  // plus 25.00 making 65.00 of 100.00, and is marked "P" once that reaches the invoice.
  w.CheckNo = std::string(6, ' ');
  w.CheckDate = "000000";
  w.PayStatus = "U";
  if (w.PaidToDate >= w.InvoiceAmount) w.PaymentPosted = "P";
  return w;
}

}  // namespace

std::optional<VoucherRead> readVoucher(frame::ProgramContext& ctx, const std::string& voucher_no) {
  VoucherRead r;
  std::string key = voucher_no;
  if (frame::LoadVoucher(ctx, Op::GetEqual, 0, key, r.voucher, files::kVouchers) != status::kOk) return std::nullopt;
  if (ctx.SingleFund) r.voucher.CashAccount = "1";
  r.description = descriptionOf(ctx, r.voucher);
  r.description.resize(25, ' ');
  return r;
}

bool splitsAPart(const records::Voucher& v) {
  if (records::differsFromZero(v.PartialPayAmount)) return true;
  // Without a partial amount, only a number whose sixth character is 0 splits, and only with
  // something but not all of it paid, such as 40.00 of 100.00.
  return v.VoucherNo.size() >= 6 && v.VoucherNo[5] == '0' && records::differsFromZero(v.PaidToDate) &&
         v.PaidToDate != v.InvoiceAmount;
}

bool partDigitLeft(frame::ProgramContext& ctx, const std::string& voucher_no) {
  std::string no = voucher_no;
  no.resize(6, ' ');
  // Tries the characters after the present one; past '~' comes code 127, which still fits a char,
  // so the loop ends. Any status but kOk counts as a free number.
  for (char digit = static_cast<char>(no[5] + 1); digit <= kLastPartDigit; ++digit) {
    no[5] = digit;
    std::string key = no;
    if (frame::CallRecordManager(ctx, Op::GetEqual, files::kVouchers, key, 0) != status::kOk) return true;
  }
  return false;
}

void recordVoucher(frame::ProgramContext& ctx, VoucherRead& r, long check_no, const std::string& check_date) {
  records::Voucher& v = r.voucher;
  v.CheckNo = checkNumberText(check_no);
  v.CheckDate = check_date;
  frame::ShowMessage(ctx, {.text = "Recording Check Number " + v.CheckNo, .centre = true});
  // Taken before PaidToDate and PartialPayAmount change below, since paymentOf reads both.
  const Payment pay = paymentOf(v, check_date);
  if (v.PartialPayAmount.isZero() && splitsAPart(v)) {
    // The last payment of a partly paid voucher is split off like a partial one.
    v.PartialPayAmount = v.InvoiceAmount - v.PaidToDate;
    v.PaidToDate = v.InvoiceAmount;
  } else {
    // Net plus discount counts the discount as paid: 98.00 and 2.00 settle a 100.00 invoice.
    v.PaidToDate = v.PaidToDate + pay.net + pay.discount;
  }
  // A fully paid voucher is given its whole invoice again by paymentOf, so 100.00 plus 100.00 is
  // brought back to 100.00.
  if (v.PaidToDate > v.InvoiceAmount) v.PaidToDate = v.InvoiceAmount;
  records::Voucher whole = v;
  if (records::differsFromZero(v.PartialPayAmount)) {
    whole = splitOffPart(ctx, r, v.PartialPayAmount);
  } else {
    // The voucher's record is current again before it is rewritten.
    std::string key = v.VoucherNo;
    records::Voucher again;
    if (frame::LoadVoucher(ctx, Op::GetEqual, 0, key, again, files::kVouchers) != status::kOk)
      frame::ShowRecordManagerError(ctx, frame::Status(status::kKeyNotFound), files::kVouchers);
  }
  // The check run writes a voucher's fields up to its voucher code and leaves the
  // posting stamp blank: the stamp belongs to the ledger run or distribution report
  // that reaches the voucher next.
  whole.PostingStamp.clear();
  frame::SaveVoucher(ctx, Op::Update, whole, files::kVouchers);
}

std::vector<Cents> distributionShares(const std::vector<Cents>& lines, Cents part, Cents whole) {
  std::vector<Cents> shares;
  Cents given(0);
  for (size_t j = 0; j < lines.size(); ++j) {
    // The last line takes the remainder, so the shares add up to part exactly; a zero whole is
    // kept away from the division.
    Cents share = j + 1 == lines.size() ? part - given : whole.isZero() ? Cents(0) : scaled(lines[j], part, whole);
    given += share;
    shares.push_back(share);
  }
  return shares;
}

}  // namespace payrun
