/*
 * Converts between fixed-width voucher records and Voucher values, in either of two layouts chosen
 * by single_fund. The fields are looked up by name at compile time, so reading and writing only
 * follow ready references. Both readVoucher overloads end in readVoucherInto, which fills a
 * Voucher the caller may reuse from record to record, and writeVoucher builds a new record from
 * one. A reader can either let an unreadable amount throw or have its field name collected.
 */
#include "records/voucher.h"

#include <cstring>

#include "records/mbf.h"
#include "records/voucher_layouts.h"

namespace records {

namespace {

// The fields of both voucher layouts, found when the code is built.
struct VoucherFields {
  // These are references into the layout, not copies, so the layout must outlive the struct; the
  // constexpr tables below can only refer to objects with static storage.
  const Layout& layout;
  const Field &VendorKey, &VoucherNo, &DueDate, &InvoiceNo, &InvoiceAmount, &InvoiceDate, &DiscountDate,
      &DiscountAmount, &PartialPayAmount, &CashAccount, &CheckNo, &CheckDate, &PoNumber, &InvoicePosted, &PayStatus,
      &SplitAmount, &PaymentPosted, &PaidToDate, &Recurring;
  const Field* PostingStamp;        // INVOICE only
  const Field* VoucherDescription;  // SFINV only
};

// The values are matched to the members by position alone. Nearly all are Field references, so
// swapping two here or in the struct still compiles and sends values to the wrong fields.
consteval VoucherFields fieldsOf(const Layout& l) {
  return {l,
          l.field("VendorKey"), l.field("VoucherNo"), l.field("DueDate"), l.field("InvoiceNo"),
          l.field("InvoiceAmount"), l.field("InvoiceDate"), l.field("DiscountDate"), l.field("DiscountAmount"),
          l.field("PartialPayAmount"), l.field("CashAccount"), l.field("CheckNo"), l.field("CheckDate"),
          l.field("PoNumber"), l.field("InvoicePosted"), l.field("PayStatus"), l.field("SplitAmount"),
          l.field("PaymentPosted"), l.field("PaidToDate"), l.field("Recurring"),
          l.fieldIfAny("PostingStamp"), l.fieldIfAny("VoucherDescription")};
}

constexpr VoucherFields kInvoiceVoucherFields = fieldsOf(kInvoiceLayout);
constexpr VoucherFields kSingleFundVoucherFields = fieldsOf(kSingleFundVoucherLayout);
// Ties each optional field to its one layout: a renamed field stops the build here instead of
// becoming a null pointer that reading and writing skip.
static_assert(kInvoiceLayout.hasField("PostingStamp") &&
              !kInvoiceLayout.hasField("VoucherDescription"));
static_assert(!kSingleFundVoucherLayout.hasField("PostingStamp") &&
              kSingleFundVoucherLayout.hasField("VoucherDescription"));

const VoucherFields& fields(bool single_fund) { return single_fund ? kSingleFundVoucherFields : kInvoiceVoucherFields; }

// An amount of the record, or, when the caller keeps a list of unreadable fields, 0
// with the field's name on that list.
Cents amount(std::string_view record, const Field& f, std::vector<std::string>* unreadable) {
  // Without a list the MbfRangeError reaches the caller.
  if (unreadable == nullptr) return getAmount(record, f);
  try {
    return getAmount(record, f);
  } catch (const MbfRangeError&) {
    // Names are appended and the list is not cleared, so one list used for several records gathers
    // them all. The list is also the only sign that a 0 was not a real amount.
    unreadable->emplace_back(f.name);
    return Cents(0);
  }
}

}  // namespace

Voucher readVoucher(std::string_view record, bool single_fund) { return readVoucher(record, single_fund, nullptr); }

Voucher readVoucher(std::string_view record, bool single_fund, std::vector<std::string>* unreadable) {
  Voucher v;
  readVoucherInto(record, single_fund, v, unreadable);
  return v;
}

void readVoucherInto(std::string_view record, bool single_fund, Voucher& v, std::vector<std::string>* unreadable) {
  const VoucherFields& f = fields(single_fund);
  // A field is as wide in every record: its bytes are copied over the last
  // voucher's in place.
  const auto text = [&](std::string& to, const Field& field) {
    const std::string_view from = getText(record, field);
    if (to.size() == from.size()) std::memcpy(to.data(), from.data(), from.size());
    else to.assign(from);
  };
  text(v.VendorKey, f.VendorKey);
  text(v.VoucherNo, f.VoucherNo);
  text(v.DueDate, f.DueDate);
  text(v.InvoiceNo, f.InvoiceNo);
  // If an amount throws here or below, v is left half filled: a bad DiscountAmount leaves the new
  // InvoiceAmount beside the previous CheckNo. The voucher must not be used after that.
  v.InvoiceAmount = amount(record, f.InvoiceAmount, unreadable);
  text(v.InvoiceDate, f.InvoiceDate);
  text(v.DiscountDate, f.DiscountDate);
  v.DiscountAmount = amount(record, f.DiscountAmount, unreadable);
  v.PartialPayAmount = amount(record, f.PartialPayAmount, unreadable);
  text(v.CashAccount, f.CashAccount);
  text(v.CheckNo, f.CheckNo);
  text(v.CheckDate, f.CheckDate);
  text(v.PoNumber, f.PoNumber);
  text(v.InvoicePosted, f.InvoicePosted);
  text(v.PayStatus, f.PayStatus);
  v.SplitAmount = amount(record, f.SplitAmount, unreadable);
  text(v.PaymentPosted, f.PaymentPosted);
  v.PaidToDate = amount(record, f.PaidToDate, unreadable);
  text(v.Recurring, f.Recurring);
  // A layout without the field clears the member, otherwise a reused voucher would keep the value
  // of an earlier record from the other layout.
  if (f.PostingStamp) text(v.PostingStamp, *f.PostingStamp);
  else v.PostingStamp.clear();
  if (f.VoucherDescription) text(v.VoucherDescription, *f.VoucherDescription);
  else v.VoucherDescription.clear();
}

std::string writeVoucher(const Voucher& v, bool single_fund) {
  const VoucherFields& f = fields(single_fund);
  // The record starts blank, not from the one that was read, so bytes outside the fields set below
  // do not survive a read and a write.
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
  // A value whose field the layout lacks is dropped silently: a VoucherDescription is lost when
  // the voucher is written with single_fund false.
  if (f.PostingStamp) setText(r, *f.PostingStamp, v.PostingStamp);
  if (f.VoucherDescription) setText(r, *f.VoucherDescription, v.VoucherDescription);
  return r;
}

}  // namespace records
