/*
 * Turns the stored company, account, vendor and voucher records into values the programs can use,
 * and writes vouchers back. The set-up loaders open file number 1, copy the one record and close
 * the file again; the voucher functions work on a file the caller has already opened, and share
 * its RecordBuffer. A voucher read fills that buffer and decodeVoucher turns it into a Voucher, in
 * the layout the file's name selects. The Stored functions answer from the raw buffer and so need
 * a record read just before. Their rules must agree with those of the decoding, or a scan would
 * skip the wrong vouchers.
 */
#include "frame/loaders.h"

#include <tuple>

#include "frame/call.h"
#include "frame/data_files.h"
#include "frame/dates.h"
#include "frame/screen_text.h"
#include "records/catalogue.h"
#include "records/company_layouts.h"
#include "records/mbf.h"
#include "records/numbers.h"
#include "records/vendor_layout.h"
#include "records/voucher_layouts.h"

namespace frame {

namespace {

using records::kAccountSetupLayout;
using records::kCompanyLayout;
using records::kVendorLayout;

std::string text(std::string_view record, const records::Field& f) { return std::string(records::getText(record, f)); }

// Reads a one-record file through file number 1 and closes it. The status is not
// tested: a missing record leaves the blank buffer of the fresh open.
std::string readOneRecord(ProgramContext& ctx, const std::string& name, int group, int record_length) {
  // The open is given only the file number and the drive, so the name and record length must be in
  // the file entry before it.
  FileEntry& f = ctx.file(1);
  f.FileName = name;
  f.RecordLength = record_length;
  OpenDataFile(ctx, 1, DriveForGroup(ctx, group));
  std::string key(records::kOneRecordKey);
  std::ignore = CallRecordManager(ctx, store::Op::GetEqual, 1, key, 0);
  // Copied before the close, so the result does not depend on what closing does to the file's
  // buffer.
  std::string record = f.RecordBuffer;
  CloseDataFile(ctx, 1);
  return record;
}

std::string centredOn(const std::string& text, int width) { return width > 0 ? CentredOn(text, width) : text; }

// The voucher layout belongs to the file, not to the company: a single-fund company
// keeps its vouchers in SFINV, but its APHIST and INVOICE hold the multi-fund layout.
bool holdsSingleFundVouchers(const FileEntry& f) {
  const records::RecordFileInfo* info = records::findRecordFile(f.FileName);
  return info != nullptr && info->layout == &records::kSingleFundVoucherLayout;
}

}  // namespace

CompanyHeadings LoadCompanyHeadings(ProgramContext& ctx, int width) {
  const std::string r = readOneRecord(ctx, "APNAME", 4, 0);
  CompanyHeadings h;
  h.HeadingName = TrimRight(text(r, kCompanyLayout.field("CompanyName")));
  h.HeadingStreet = TrimRight(text(r, kCompanyLayout.field("CompanyStreet")));
  // The city is trimmed before the comma is added, so a padded "DOVER" gives "DOVER, " and then
  // the state. A blank city leaves a line that begins with the comma; CompanyCity is returned as
  // stored so that a caller can tell.
  h.HeadingCityLine = TrimRight(TrimRight(text(r, kCompanyLayout.field("CompanyCity"))) + ", " +
                                text(r, kCompanyLayout.field("CompanyState")) + "  " +
                                text(r, kCompanyLayout.field("CompanyZip")));
  // Centred only after trimming: trailing blanks of the stored fields would otherwise count as
  // text and push the headings to the left.
  h.HeadingName = centredOn(h.HeadingName, width);
  h.HeadingStreet = centredOn(h.HeadingStreet, width);
  h.HeadingCityLine = centredOn(h.HeadingCityLine, width);
  h.PayrollStubAttached = text(r, kCompanyLayout.field("PayrollStubAttached"));
  if (h.PayrollStubAttached == "y") h.PayrollStubAttached = "Y";
  h.AccountingMethod = text(r, kCompanyLayout.field("AccountingMethod"));
  h.GenerateHistory = text(r, kCompanyLayout.field("GenerateHistory"));
  h.CompanyCity = text(r, kCompanyLayout.field("CompanyCity"));
  h.CompanyPhone = text(r, kCompanyLayout.field("CompanyPhoneArea")) +
                   text(r, kCompanyLayout.field("CompanyPhoneExchange")) +
                   text(r, kCompanyLayout.field("CompanyPhoneNumber"));
  // The cast to int drops any fraction of the stored number.
  h.AgingPeriod1Thru = static_cast<int>(records::numericValue(text(r, kCompanyLayout.field("AgingPeriod1Thru"))));
  h.AgingPeriod2Thru = static_cast<int>(records::numericValue(text(r, kCompanyLayout.field("AgingPeriod2Thru"))));
  h.AgingPeriod3Thru = static_cast<int>(records::numericValue(text(r, kCompanyLayout.field("AgingPeriod3Thru"))));
  return h;
}

CashAccounts LoadCashAccountTitles(ProgramContext& ctx) {
  const std::string r = readOneRecord(ctx, "APACCTS", 5, 255);
  CashAccounts c;
  // Entry 0 has a title but no account number: AccountNumber[0] stays an empty string.
  c.CashAccountTitle[0] = "UNKNOWN        ";
  for (size_t k = 1; k <= 4; ++k) {
    // Cash accounts count from 1 and the field table from 0, hence k - 1.
    const records::AccountEntryFields& e = records::kAccountEntries[k - 1];
    c.CashAccountTitle[k] = text(r, e.title);
    // Both halves are filled separately so that the sub-account starts at the fifth character:
    // account "20" with a blank sub gives "00200000".
    c.AccountNumber[k] = records::ZeroFill(text(r, e.number), 4) + records::ZeroFill(text(r, e.sub), 4);
  }
  return c;
}

// Without a slash the name comes back whole, trailing blanks included. With one, the part after
// the first slash goes in front of the part before it.
std::string vendorPrintName(std::string_view name) {
  const size_t slash = name.find('/');
  if (slash == std::string_view::npos) return std::string(name);
  const size_t last = name.find_last_not_of(' ');
  // For "SURNAME/GIVEN  " the slash is at 7 and the last non-blank at 12, so 5 characters are
  // taken from position 8: "GIVEN". When nothing follows the slash the count is 0, and the printed
  // name begins with the joining blank.
  const std::string given(name.substr(slash + 1, last == std::string_view::npos || last < slash ? 0 : last - slash));
  return given + " " + std::string(name.substr(0, slash));
}

std::string LoadVendorPrintName(std::string_view record) {
  return vendorPrintName(records::getText(record, kVendorLayout.field("VendorName")));
}

// Works on the record's bytes alone, with no open file or context. Text fields keep their stored
// padding; the derived values at the end are built from those padded fields.
VendorValues LoadVendor(std::string_view r) {
  VendorValues v;
  v.VendorKey = text(r, kVendorLayout.field("VendorKey"));
  v.VendorName = text(r, kVendorLayout.field("VendorName"));
  v.VendorAddress1 = text(r, kVendorLayout.field("VendorAddress1"));
  v.VendorAddress2 = text(r, kVendorLayout.field("VendorAddress2"));
  v.VendorCity = text(r, kVendorLayout.field("VendorCity"));
  v.VendorState = text(r, kVendorLayout.field("VendorState"));
  v.VendorZip = text(r, kVendorLayout.field("VendorZip"));
  v.VendorPhone = text(r, kVendorLayout.field("VendorPhoneArea")) +
                  text(r, kVendorLayout.field("VendorPhoneExchange")) +
                  text(r, kVendorLayout.field("VendorPhoneNumber"));
  v.VendorYtdPaid = records::getAmount(r, kVendorLayout.field("VendorYtdPaid"));
  v.VendorExpenseAccount = text(r, kVendorLayout.field("VendorExpenseAccount"));
  v.VendorExpenseSub = text(r, kVendorLayout.field("VendorExpenseSub"));
  v.VendorCashAccount = text(r, kVendorLayout.field("VendorCashAccount"));
  v.VendorType = text(r, kVendorLayout.field("VendorType"));
  v.VendorTaxId = text(r, kVendorLayout.field("VendorTaxId"));
  v.VendorPrintName = vendorPrintName(v.VendorName);
  // The city ends at its last non-blank character; a blank city stays 23 blanks.
  const size_t last = v.VendorCity.find_last_not_of(' ');
  v.VendorCityOnly = last == std::string::npos ? v.VendorCity : v.VendorCity.substr(0, last + 1);
  v.VendorStateOnly = v.VendorState;
  const size_t blank = v.VendorZip.find(' ');
  // A first blank at index 6 or later, or none at all, means something follows the five-digit
  // part: "123456789" becomes "12345-6789". With "12345    " the first blank is at index 5 and the
  // zip stays as stored, with no dangling dash.
  v.CheckZip = (blank == std::string::npos || blank >= 6) ? v.VendorZip.substr(0, 5) + "-" + v.VendorZip.substr(5, 4)
                                                          : v.VendorZip;
  return v;
}

namespace {

// A stored date that is a day: YYMMDD digits with a month of 1-12 and a day of 1-31,
// where the voucher entry may leave a blank in the tens of the day; "000000" and
// blanks stand for no date.
bool isSoundDate(std::string_view d) {
  if (d == "000000" || d.find_first_not_of(' ') == std::string_view::npos) return true;
  if (d.size() != 6) return false;
  // A blank counts as 0 only at index 4, the tens of the day, so "8912 5" is the 5th. A blank
  // elsewhere gives a negative value, which the loop below rejects.
  const auto digit = [&](size_t i) { return d[i] == ' ' && i == 4 ? 0 : d[i] - '0'; };
  for (size_t i = 0; i < 6; ++i)
    if (digit(i) < 0 || digit(i) > 9) return false;
  const int month = digit(2) * 10 + digit(3), day = digit(4) * 10 + digit(5);
  // The length of the month is not looked at: "890231" passes.
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The one place where a record buffer becomes a Voucher, so every decoding load gives the same
// cash account and the same fixed dates.
void decodeVoucher(FileEntry& f, records::Voucher& voucher, std::vector<std::string>* unreadable) {
  // With the list of unreadable fields nothing throws, so the walk's voucher is
  // decoded in place; without it a throw leaves the voucher as it was.
  if (unreadable) records::readVoucherInto(f.RecordBuffer, holdsSingleFundVouchers(f), voucher, unreadable);
  else voucher = records::readVoucher(f.RecordBuffer, holdsSingleFundVouchers(f), nullptr);
  const std::string& c = voucher.CashAccount;
  // StoredUnderCashAccount applies this rule to the raw byte; the two must change together, or a
  // scan of account 1 would miss vouchers that decode to it.
  if (c.empty() || c[0] < '1' || c[0] > '4') voucher.CashAccount = "1";
  // The dates are fixed before nameDamagedDates looks at them. "89 105" becomes "890105" here and
  // is not named as damaged.
  FixStoredDateInPlace(voucher.InvoiceDate);
  FixStoredDateInPlace(voucher.DueDate);
  FixStoredDateInPlace(voucher.DiscountDate);
  FixStoredDateInPlace(voucher.CheckDate);
}

int loadVoucher(ProgramContext& ctx, store::Op op, int key_number, std::string& key, records::Voucher& voucher,
                int file_number, std::vector<std::string>* unreadable) {
  FileEntry& f = ctx.file(file_number);
  const int status = CallRecordManager(ctx, op, file_number, key, key_number).code();
  if (status != store::status::kOk) {
    // Blanks at the buffer's own length replace whatever it held, so a later look at the buffer
    // cannot take an old record for the one asked for. The caller's voucher is left as it was.
    f.RecordBuffer.assign(f.RecordBuffer.size(), ' ');
    return status;
  }
  decodeVoucher(f, voucher, unreadable);
  return status;
}

// The damage a decoded voucher's dates show, after the amounts the decoding named.
void nameDamagedDates(const records::Voucher& voucher, VoucherDamage& damage) {
  // The order of this table is the order in which damaged dates are named in messages: DueDate
  // comes first.
  const std::pair<const char*, const std::string*> dates[] = {{"DueDate", &voucher.DueDate},
                                                               {"InvoiceDate", &voucher.InvoiceDate},
                                                               {"DiscountDate", &voucher.DiscountDate},
                                                               {"CheckDate", &voucher.CheckDate}};
  for (const auto& [name, date] : dates)
    if (!isSoundDate(*date)) damage.fields.emplace_back(name);
}

}  // namespace

int LoadVoucher(ProgramContext& ctx, store::Op op, int key_number, std::string& key, records::Voucher& voucher,
                int file_number) {
  return loadVoucher(ctx, op, key_number, key, voucher, file_number, nullptr);
}

int LoadVoucher(ProgramContext& ctx, store::Op op, int key_number, std::string& key, records::Voucher& voucher,
                int file_number, VoucherDamage& damage) {
  // The decoding adds to this list, so names left from an earlier voucher have to go first.
  damage.fields.clear();
  const int status = loadVoucher(ctx, op, key_number, key, voucher, file_number, &damage.fields);
  // Counted before any date is added: the first `amounts` entries of the list are the amounts and
  // the rest are dates.
  damage.amounts = damage.fields.size();
  // After a failed read the voucher still holds what the caller had in it, so its dates say
  // nothing about this record.
  if (status == store::status::kOk) nameDamagedDates(voucher, damage);
  return status;
}

bool StoredUnderCashAccount(ProgramContext& ctx, int file_number, char cash_account) {
  const FileEntry& f = ctx.file(file_number);
  if (holdsSingleFundVouchers(f)) return true;
  const char stored = records::getText(f.RecordBuffer, records::kInvoiceLayout.field("CashAccount"))[0];
  // A stored "0", "9" or blank counts as '1', as in decodeVoucher.
  return (stored >= '1' && stored <= '4' ? stored : '1') == cash_account;
}

namespace {

// The fields of one voucher layout that a settled voucher's soundness looks at.
struct SettledFields {
  const records::Field& invoice_amount;
  const records::Field& paid_to_date;
  const records::Field* amounts[3];
  const records::Field* dates[4];
};

// The layout is a template argument so that its fields are looked up by name at compile time; a
// walk over many records then pays for no name lookups.
template <const records::Layout& l>
constexpr SettledFields settledFields() {
  return {l.field("InvoiceAmount"),
          l.field("PaidToDate"),
          {&l.field("DiscountAmount"), &l.field("PartialPayAmount"), &l.field("SplitAmount")},
          {&l.field("DueDate"), &l.field("InvoiceDate"), &l.field("DiscountDate"), &l.field("CheckDate")}};
}

}  // namespace

// May answer false for a voucher that needs no attention, at the cost of one decoding, but must
// not answer true for a damaged one, which the walk would then pass over without naming it.
bool StoredVoucherSettled(ProgramContext& ctx, int file_number) {
  static constexpr SettledFields kInvoice = settledFields<records::kInvoiceLayout>();
  static constexpr SettledFields kSingleFund = settledFields<records::kSingleFundVoucherLayout>();
  const FileEntry& f = ctx.file(file_number);
  const SettledFields& l = holdsSingleFundVouchers(f) ? kSingleFund : kInvoice;
  const std::string_view r = f.RecordBuffer;
  try {
    if (records::getAmount(r, l.invoice_amount) != records::getAmount(r, l.paid_to_date)) return false;
    // Read only to see whether they throw; their values do not bear on whether the voucher is
    // paid.
    for (const records::Field* a : l.amounts) std::ignore = records::getAmount(r, *a);
  } catch (const records::MbfRangeError&) {
    return false;  // beyond reading: the decoding names it
  }
  for (const records::Field* d : l.dates) {
    const std::string_view stored = records::getText(r, *d);
    char date[6];
    if (stored.size() != sizeof date) return false;  // no date field is other than six wide: decode it
    // Worked on in a local copy, so the record buffer keeps the bytes as stored for a later
    // decoding.
    stored.copy(date, sizeof date);
    // As the decoding fixes it (FixStoredDateInPlace).
    if (date[2] == ' ' && date[0] != ' ') date[2] = '0';
    if (!isSoundDate({date, sizeof date})) return false;
  }
  return true;
}

void DecodeVoucher(ProgramContext& ctx, int file_number, records::Voucher& voucher, VoucherDamage& damage) {
  damage.fields.clear();
  decodeVoucher(ctx.file(file_number), voucher, &damage.fields);
  damage.amounts = damage.fields.size();
  nameDamagedDates(voucher, damage);
}

// With no list to collect names in, an amount beyond reading throws MbfRangeError and the caller's
// voucher stays unchanged.
void DecodeVoucher(ProgramContext& ctx, int file_number, records::Voucher& voucher) {
  decodeVoucher(ctx.file(file_number), voucher, nullptr);
}

// Both voucher layouts keep the number in the same place.
static_assert(records::kInvoiceLayout.field("VoucherNo").pos == records::kSingleFundVoucherLayout.field("VoucherNo").pos &&
              records::kInvoiceLayout.field("VoucherNo").width == records::kSingleFundVoucherLayout.field("VoucherNo").width);

// The view looks into the file's RecordBuffer: a caller that needs the number after the next read
// through this file must copy it first.
std::string_view StoredVoucherNo(ProgramContext& ctx, int file_number) {
  return records::getText(ctx.file(file_number).RecordBuffer, records::kInvoiceLayout.field("VoucherNo"));
}

std::string VoucherDamage::named() const {
  std::string names;
  for (const std::string& f : fields) names += (names.empty() ? "" : ", ") + f;
  return names;
}

int SaveVoucher(ProgramContext& ctx, store::Op op, const records::Voucher& voucher, int file_number) {
  FileEntry& f = ctx.file(file_number);
  const std::string record = records::writeVoucher(voucher, holdsSingleFundVouchers(f));
  // The buffer keeps its length: a shorter record leaves blanks behind it rather than the tail of
  // the previous one, and a longer record is cut at the buffer's end.
  f.RecordBuffer.assign(f.RecordBuffer.size(), ' ');
  f.RecordBuffer.replace(0, std::min(record.size(), f.RecordBuffer.size()), record, 0,
                         std::min(record.size(), f.RecordBuffer.size()));
  // The record manager takes the key as a string it may change, so it gets a copy and the caller's
  // voucher stays as it is.
  std::string key = voucher.VoucherNo;
  return CallRecordManager(ctx, op, file_number, key, 0).code();
}

}  // namespace frame
