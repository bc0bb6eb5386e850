#pragma once
// The shared loaders: the company headings and set-up values, the cash-account
// titles, a vendor with its printed name and address parts, and a voucher read or
// written through the record manager.

#include <array>
#include <string>
#include <vector>

#include "frame/context.h"
#include "records/money.h"
#include "records/voucher.h"
#include "store/status.h"

namespace frame {

struct CompanyHeadings {
  std::string HeadingName, HeadingStreet, HeadingCityLine;  // centred on the width by leading blanks
  std::string PayrollStubAttached;  // "y" read as "Y"
  std::string AccountingMethod;
  int AgingPeriod1Thru = 0, AgingPeriod2Thru = 0, AgingPeriod3Thru = 0;
  std::string GenerateHistory;
  std::string CompanyCity;   // as stored, 25 characters: the checks leave out a city line whose city is blank
  std::string CompanyPhone;  // the 10 telephone digits as stored
};

// Reads APNAME through file number 1 and closes it again. `width` is the report
// width the headings are centred on; 0 leaves them uncentred.
CompanyHeadings LoadCompanyHeadings(ProgramContext& ctx, int width);

struct CashAccounts {
  std::array<std::string, 5> CashAccountTitle;  // 0 is "UNKNOWN        "
  std::array<std::string, 5> AccountNumber;     // account + sub, each zero-filled to 4
};
// Reads APACCTS through file number 1 and closes it again.
CashAccounts LoadCashAccountTitles(ProgramContext& ctx);

struct VendorValues {
  std::string VendorKey, VendorName, VendorAddress1, VendorAddress2, VendorCity, VendorState, VendorZip;
  std::string VendorPhone;  // positions 115-124 as one field
  records::Cents VendorYtdPaid;
  std::string VendorExpenseAccount, VendorExpenseSub, VendorCashAccount, VendorType, VendorTaxId;
  std::string VendorPrintName;  // "SURNAME/GIVEN" printed as "GIVEN SURNAME"
  std::string VendorCityOnly, VendorStateOnly;
  std::string CheckZip;  // the zip as a check address shows it
};
// The vendor in a VENDOR record.
VendorValues LoadVendor(std::string_view record);
std::string vendorPrintName(std::string_view name);
// The vendor's printed name in a VENDOR record, as LoadVendor gives it, for a
// report that prints only the name of each vendor it looks up.
std::string LoadVendorPrintName(std::string_view record);

// Reads a voucher through file number `file_number` with the caller's operation,
// key number and key; on a status other than 0 the record buffer becomes blanks.
// The voucher comes back with the stored dates fixed and a cash account of 1..4.
// The layout is the one of the file open under `file_number` (SFINV, or INVOICE and
// APHIST), whatever the company's form. An amount the record cannot hold ends the
// program on the error trap.
int LoadVoucher(ProgramContext& ctx, store::Op op, int key_number, std::string& key, records::Voucher& voucher,
                int file_number = 1);

// What of a voucher record is beyond reading: an amount the record cannot hold, or a
// date that is no day of a month. Empty for a sound voucher.
struct VoucherDamage {
  std::vector<std::string> fields;  // the damaged fields' names, amounts first
  size_t amounts = 0;               // how many of them are amounts
  bool any() const { return !fields.empty(); }
  std::string named() const;  // "InvoiceAmount, DueDate"
};
// The same read for a program that names a damaged voucher instead of ending: the
// voucher comes back with status 0, its unreadable amounts as 0, and `damage` says
// which fields they are.
int LoadVoucher(ProgramContext& ctx, store::Op op, int key_number, std::string& key, records::Voucher& voucher,
                int file_number, VoucherDamage& damage);
// Whether the voucher record just read through `file_number` counts under cash
// account `cash_account` as LoadVoucher gives it (a stored account other than 1..4
// counts under 1), told from its one byte without reading the rest; true in a file
// of single-fund vouchers, which hold no cash account. A scan of one cash account
// reads the record with CallRecordManager, asks this, and reads the voucher whole
// with DecodeVoucher only when it counts.
bool StoredUnderCashAccount(ProgramContext& ctx, int file_number, char cash_account);
// Whether the voucher record just read through `file_number` is settled and sound:
// its invoice amount all paid to date, every amount readable and every date a day,
// as DecodeVoucher would find it. A walk that passes over settled vouchers asks
// this and decodes only the others (a damaged one among them, to name it).
bool StoredVoucherSettled(ProgramContext& ctx, int file_number);
// The voucher in the record just read through `file_number`, as the damage-naming
// LoadVoucher gives it after a read with status 0.
void DecodeVoucher(ProgramContext& ctx, int file_number, records::Voucher& voucher, VoucherDamage& damage);
// The same as the LoadVoucher that ends the program on an amount the record cannot hold.
void DecodeVoucher(ProgramContext& ctx, int file_number, records::Voucher& voucher);
// The voucher number in the voucher record just read through `file_number`, taken
// from the record without decoding it: a walk over a voucher's parts, which follow
// it in key order, decodes only the records that are parts.
std::string_view StoredVoucherNo(ProgramContext& ctx, int file_number);
// Writes the voucher whole with Update or Insert on key 0, in the file's layout.
int SaveVoucher(ProgramContext& ctx, store::Op op, const records::Voucher& voucher, int file_number = 1);

}  // namespace frame
