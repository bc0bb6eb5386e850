#pragma once
// The printing of an aged trial balance, whichever order feeds it: the page heading,
// a vendor's line, its vouchers in the column of their age, its total line and the
// company totals. The combined and the separated report hand it one voucher at a time.

#include <array>
#include <string>

#include "aging/options.h"
#include "frame/aging.h"
#include "frame/context.h"
#include "frame/loaders.h"
#include "frame/report/page_machine.h"
#include "records/money.h"
#include "records/voucher.h"

namespace aging {

inline constexpr int kVoucherFile = 1;
inline constexpr int kVendorFile = 2;
inline constexpr int kDistributionFile = 3;
inline constexpr int kCompanyListFile = 4;

// The vendor as its line prints it.
struct VendorLine {
  std::string key, print_name, phone;  // phone: the ten digits as stored
};
// The vendor of `key` from VENDOR, or `missing_name` in its place.
VendorLine ReadVendorLine(frame::ProgramContext& ctx, const std::string& key, const std::string& missing_name);

using Buckets = std::array<records::Cents, 4>;

class TrialBalance {
 public:
  TrialBalance(frame::ProgramContext& ctx, const frame::CompanyHeadings& company, const Options& options);

  // The voucher of the vendor in its place on the report, with the amounts it ages
  // by (in the separated report, a property/company's share of them). A voucher
  // with `damage` is named in its place and counted in no total.
  void take(const records::Voucher& v, const VendorLine& vendor, const frame::VoucherDamage& damage);
  // The vendor total of the last vendor printed, and the company totals after it.
  void endVendor();
  void companyTotals();
  bool started() const { return started_; }
  // A new trial balance (the next property/company) from page 1.
  void restart(const std::string& property_line);
  frame::PageMachine& pages() { return pages_; }

 private:
  void heading();
  void vendorLine(const VendorLine& vendor);
  void startVendor(const VendorLine& vendor);
  void damagedLine(const records::Voucher& v, const VendorLine& vendor, const frame::VoucherDamage& damage);
  void voucherLine(const records::Voucher& v, int bucket, records::Cents open, bool bad_date);

  frame::ProgramContext& ctx_;
  const frame::CompanyHeadings& company_;
  const Options& options_;
  frame::AgingLimits limits_;
  std::string column_headings_;  // buckets 1 to 3, each with " Days"
  std::string property_line_;
  frame::PageMachine pages_;
  bool started_ = false;
  bool vendor_has_vouchers_ = false;
  bool vendor_has_bad_date_ = false;
  std::string last_vendor_;
  Buckets vendor_{}, company_totals_{};
};

}  // namespace aging
