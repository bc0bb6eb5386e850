#include "records/voucher.h"

#include "records/voucher_layouts.h"

namespace records {

namespace {

// The fields of both layouts by name, looked up once.
struct VoucherFields {
  explicit VoucherFields(const Layout& l)
      : layout(l),
        VendorKey(*l.find("VendorKey")), VoucherNo(*l.find("VoucherNo")), DueDate(*l.find("DueDate")),
        InvoiceNo(*l.find("InvoiceNo")), InvoiceAmount(*l.find("InvoiceAmount")), InvoiceDate(*l.find("InvoiceDate")),
        DiscountDate(*l.find("DiscountDate")), DiscountAmount(*l.find("DiscountAmount")),
        PartialPayAmount(*l.find("PartialPayAmount")), CashAccount(*l.find("CashAccount")), CheckNo(*l.find("CheckNo")),
        CheckDate(*l.find("CheckDate")), PoNumber(*l.find("PoNumber")), InvoicePosted(*l.find("InvoicePosted")),
        PayStatus(*l.find("PayStatus")), SplitAmount(*l.find("SplitAmount")), PaymentPosted(*l.find("PaymentPosted")),
        PaidToDate(*l.find("PaidToDate")), Recurring(*l.find("Recurring")), PostingStamp(l.find("PostingStamp")),
        VoucherDescription(l.find("VoucherDescription")) {}
  const Layout& layout;
  const Field &VendorKey, &VoucherNo, &DueDate, &InvoiceNo, &InvoiceAmount, &InvoiceDate, &DiscountDate,
      &DiscountAmount, &PartialPayAmount, &CashAccount, &CheckNo, &CheckDate, &PoNumber, &InvoicePosted, &PayStatus,
      &SplitAmount, &PaymentPosted, &PaidToDate, &Recurring;
  const Field* PostingStamp;
  const Field* VoucherDescription;
};

const VoucherFields& fields(bool single_fund) {
  static const VoucherFields invoice(kInvoiceLayout), single(kSingleFundVoucherLayout);
  return single_fund ? single : invoice;
}

std::string text(std::string_view record, const Field& f) { return std::string(getText(record, f)); }

}  // namespace

Voucher readVoucher(std::string_view record, bool single_fund) {
  const VoucherFields& f = fields(single_fund);
  Voucher v;
  v.VendorKey = text(record, f.VendorKey);
  v.VoucherNo = text(record, f.VoucherNo);
  v.DueDate = text(record, f.DueDate);
  v.InvoiceNo = text(record, f.InvoiceNo);
  v.InvoiceAmount = getAmount(record, f.InvoiceAmount);
  v.InvoiceDate = text(record, f.InvoiceDate);
  v.DiscountDate = text(record, f.DiscountDate);
  v.DiscountAmount = getAmount(record, f.DiscountAmount);
  v.PartialPayAmount = getAmount(record, f.PartialPayAmount);
  v.CashAccount = text(record, f.CashAccount);
  v.CheckNo = text(record, f.CheckNo);
  v.CheckDate = text(record, f.CheckDate);
  v.PoNumber = text(record, f.PoNumber);
  v.InvoicePosted = text(record, f.InvoicePosted);
  v.PayStatus = text(record, f.PayStatus);
  v.SplitAmount = getAmount(record, f.SplitAmount);
  v.PaymentPosted = text(record, f.PaymentPosted);
  v.PaidToDate = getAmount(record, f.PaidToDate);
  v.Recurring = text(record, f.Recurring);
  if (f.PostingStamp) v.PostingStamp = text(record, *f.PostingStamp);
  if (f.VoucherDescription) v.VoucherDescription = text(record, *f.VoucherDescription);
  return v;
}

std::string writeVoucher(const Voucher& v, bool single_fund) {
  const VoucherFields& f = fields(single_fund);
  std::string r = f.layout.blankRecord();
  setText(r, f.VendorKey, v.VendorKey);
  setText(r, f.VoucherNo, v.VoucherNo);
  setText(r, f.DueDate, v.DueDate);
  setText(r, f.InvoiceNo, v.InvoiceNo);
  setAmount(r, f.InvoiceAmount, v.InvoiceAmount);
  setText(r, f.InvoiceDate, v.InvoiceDate);
  setText(r, f.DiscountDate, v.DiscountDate);
  setAmount(r, f.DiscountAmount, v.DiscountAmount);
  setAmount(r, f.PartialPayAmount, v.PartialPayAmount);
  setText(r, f.CashAccount, v.CashAccount);
  setText(r, f.CheckNo, v.CheckNo);
  setText(r, f.CheckDate, v.CheckDate);
  setText(r, f.PoNumber, v.PoNumber);
  setText(r, f.InvoicePosted, v.InvoicePosted);
  setText(r, f.PayStatus, v.PayStatus);
  setAmount(r, f.SplitAmount, v.SplitAmount);
  setText(r, f.PaymentPosted, v.PaymentPosted);
  setAmount(r, f.PaidToDate, v.PaidToDate);
  setText(r, f.Recurring, v.Recurring);
  if (f.PostingStamp) setText(r, *f.PostingStamp, v.PostingStamp);
  if (f.VoucherDescription) setText(r, *f.VoucherDescription, v.VoucherDescription);
  return r;
}

}  // namespace records
