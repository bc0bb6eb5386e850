#include "frame/loaders.h"

#include <tuple>

#include "frame/call.h"
#include "frame/data_files.h"
#include "frame/dates.h"
#include "frame/screen_text.h"
#include "records/company_layouts.h"
#include "records/numbers.h"
#include "records/vendor_layout.h"

namespace frame {

namespace {

std::string field(std::string_view record, const records::Layout& layout, std::string_view name) {
  return std::string(records::getText(record, *layout.find(name)));
}

// Reads a one-record file through file number 1 and closes it. The status is not
// tested: a missing record leaves the blank buffer of the fresh open.
std::string readOneRecord(ProgramContext& ctx, const std::string& name, int group, int record_length) {
  FileEntry& f = ctx.file(1);
  f.FileName = name;
  f.RecordLength = record_length;
  OpenDataFile(ctx, 1, DriveForGroup(ctx, group));
  std::string key(records::kOneRecordKey);
  std::ignore = CallRecordManager(ctx, store::Op::GetEqual, 1, key, 0);
  std::string record = f.RecordBuffer;
  CloseDataFile(ctx, 1);
  return record;
}

std::string centredOn(const std::string& text, int width) { return width > 0 ? CentredOn(text, width) : text; }

}  // namespace

CompanyHeadings LoadCompanyHeadings(ProgramContext& ctx, int width) {
  const std::string r = readOneRecord(ctx, "APNAME", 4, 0);
  using records::kCompanyLayout;
  CompanyHeadings h;
  h.HeadingName = TrimRight(field(r, kCompanyLayout, "CompanyName"));
  h.HeadingStreet = TrimRight(field(r, kCompanyLayout, "CompanyStreet"));
  h.HeadingCityLine = TrimRight(TrimRight(field(r, kCompanyLayout, "CompanyCity")) + ", " +
                                field(r, kCompanyLayout, "CompanyState") + "  " + field(r, kCompanyLayout, "CompanyZip"));
  h.HeadingName = centredOn(h.HeadingName, width);
  h.HeadingStreet = centredOn(h.HeadingStreet, width);
  h.HeadingCityLine = centredOn(h.HeadingCityLine, width);
  h.PayrollStubAttached = field(r, kCompanyLayout, "PayrollStubAttached");
  if (h.PayrollStubAttached == "y") h.PayrollStubAttached = "Y";
  h.AccountingMethod = field(r, kCompanyLayout, "AccountingMethod");
  h.GenerateHistory = field(r, kCompanyLayout, "GenerateHistory");
  h.CompanyCity = field(r, kCompanyLayout, "CompanyCity");
  h.CompanyPhone = field(r, kCompanyLayout, "CompanyPhoneArea") + field(r, kCompanyLayout, "CompanyPhoneExchange") +
                   field(r, kCompanyLayout, "CompanyPhoneNumber");
  h.AgingPeriod1Thru = static_cast<int>(records::numericValue(field(r, kCompanyLayout, "AgingPeriod1Thru")));
  h.AgingPeriod2Thru = static_cast<int>(records::numericValue(field(r, kCompanyLayout, "AgingPeriod2Thru")));
  h.AgingPeriod3Thru = static_cast<int>(records::numericValue(field(r, kCompanyLayout, "AgingPeriod3Thru")));
  return h;
}

CashAccounts LoadCashAccountTitles(ProgramContext& ctx) {
  const std::string r = readOneRecord(ctx, "APACCTS", 5, 255);
  CashAccounts c;
  c.CashAccountTitle[0] = "UNKNOWN        ";
  for (int k = 1; k <= 4; ++k) {
    const std::string n = std::to_string(k);
    c.CashAccountTitle[static_cast<size_t>(k)] = field(r, records::kAccountSetupLayout, "AccountTitle" + n);
    c.AccountNumber[static_cast<size_t>(k)] =
        records::ZeroFill(field(r, records::kAccountSetupLayout, "AccountNo" + n), 4) +
        records::ZeroFill(field(r, records::kAccountSetupLayout, "AccountSub" + n), 4);
  }
  return c;
}

std::string vendorPrintName(std::string_view name) {
  const size_t slash = name.find('/');
  if (slash == std::string_view::npos) return std::string(name);
  const size_t last = name.find_last_not_of(' ');
  const std::string given(name.substr(slash + 1, last == std::string_view::npos || last < slash ? 0 : last - slash));
  return given + " " + std::string(name.substr(0, slash));
}

VendorValues LoadVendor(std::string_view r) {
  using records::kVendorLayout;
  VendorValues v;
  v.VendorKey = field(r, kVendorLayout, "VendorKey");
  v.VendorName = field(r, kVendorLayout, "VendorName");
  v.VendorAddress1 = field(r, kVendorLayout, "VendorAddress1");
  v.VendorAddress2 = field(r, kVendorLayout, "VendorAddress2");
  v.VendorCity = field(r, kVendorLayout, "VendorCity");
  v.VendorState = field(r, kVendorLayout, "VendorState");
  v.VendorZip = field(r, kVendorLayout, "VendorZip");
  v.VendorPhone = std::string(r.substr(114, 10));
  v.VendorYtdPaid = records::getAmount(r, *kVendorLayout.find("VendorYtdPaid"));
  v.VendorExpenseAccount = field(r, kVendorLayout, "VendorExpenseAccount");
  v.VendorExpenseSub = field(r, kVendorLayout, "VendorExpenseSub");
  v.VendorCashAccount = field(r, kVendorLayout, "VendorCashAccount");
  v.VendorType = field(r, kVendorLayout, "VendorType");
  v.VendorTaxId = field(r, kVendorLayout, "VendorTaxId");
  v.VendorPrintName = vendorPrintName(v.VendorName);
  // City and state are read as one 25-character field; the city ends at its last
  // non-blank character within the first 23.
  const std::string city_state(r.substr(80, 25));
  const size_t last = city_state.substr(0, 23).find_last_not_of(' ');
  v.VendorCityOnly = last == std::string::npos ? city_state.substr(0, 23) : city_state.substr(0, last + 1);
  v.VendorStateOnly = city_state.substr(23, 2);
  const size_t blank = v.VendorZip.find(' ');
  v.CheckZip = (blank == std::string::npos || blank >= 6) ? v.VendorZip.substr(0, 5) + "-" + v.VendorZip.substr(5, 4)
                                                          : v.VendorZip;
  return v;
}

int LoadVoucher(ProgramContext& ctx, store::Op op, int key_number, std::string& key, records::Voucher& voucher,
                int file_number) {
  FileEntry& f = ctx.file(file_number);
  const int status = CallRecordManager(ctx, op, file_number, key, key_number).code();
  if (status != store::status::kOk) {
    f.RecordBuffer.assign(f.RecordBuffer.size(), ' ');
    return status;
  }
  voucher = records::readVoucher(f.RecordBuffer, ctx.SingleFund);
  const std::string& c = voucher.CashAccount;
  if (c.empty() || c[0] < '1' || c[0] > '4') voucher.CashAccount = "1";
  voucher.InvoiceDate = FixStoredDate(voucher.InvoiceDate);
  voucher.DueDate = FixStoredDate(voucher.DueDate);
  voucher.DiscountDate = FixStoredDate(voucher.DiscountDate);
  voucher.CheckDate = FixStoredDate(voucher.CheckDate);
  return status;
}

int SaveVoucher(ProgramContext& ctx, store::Op op, const records::Voucher& voucher, int file_number) {
  FileEntry& f = ctx.file(file_number);
  const std::string record = records::writeVoucher(voucher, ctx.SingleFund);
  f.RecordBuffer.assign(f.RecordBuffer.size(), ' ');
  f.RecordBuffer.replace(0, std::min(record.size(), f.RecordBuffer.size()), record, 0,
                         std::min(record.size(), f.RecordBuffer.size()));
  std::string key = voucher.VoucherNo;
  return CallRecordManager(ctx, op, file_number, key, 0).code();
}

}  // namespace frame
