#pragma once
// Entering a voucher: the rules every way in applies (the voucher entry screen and
// the import of a spreadsheet), in one place. A voucher comes in as the texts the
// operator typed or the spreadsheet holds; reading them gives the values or names
// the field refused. The checks against the files (vendor, chart of accounts,
// company list, a vendor invoice entered twice) and the writes (voucher, description,
// lines) go through the caller's own record-manager call, inside the caller's
// transaction, so the screen and the import differ only in how they ask and answer.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "records/money.h"
#include "records/voucher.h"
#include "store/status.h"

namespace records {

// The fields of an entry in the order they are typed.
enum class EntryField {
  None, Vendor, InvoiceNo, InvoiceDate, Amount, DueDate, DiscountDate, DiscountAmount, CashAccount, Po,
  Description, Recurring, PayStatus, PartialAmount, PropertyCompany, Account, Sub, LineAmount,
};

struct TypedLine {
  std::string property_company, account, sub, amount;
  bool blank() const;
};

// Dates MMDDYY or MM/DD/YY, amounts as 1234.56.
struct TypedVoucher {
  std::string vendor, invoice_no, invoice_date, amount, due_date, discount_date, discount_amount, cash_account, po,
      description, recurring, pay_status, partial_amount;
  std::vector<TypedLine> lines;
};

struct EntryLine {
  std::string CompanyCode;  // single-fund lines only
  std::string DistAccount, DistSub;
  Cents DistAmount;
};

struct VoucherEntry {
  Voucher voucher;  // VoucherNo blank until the save gives one
  std::vector<EntryLine> lines;
};

// A refused entry: the field, the line for a line field (0 for the first), and a
// message that reads on its own.
struct Refusal {
  EntryField field = EntryField::None;
  int line = -1;
  std::string message;
  bool refused() const { return !message.empty(); }
};

// A typed amount: blank is 0; else an optional sign, digits and at most two decimals.
std::optional<Cents> readEntryAmount(std::string_view typed);
// A typed date as stored (YYMMDD), when it is a day of the calendar.
std::optional<std::string> readEntryDate(std::string_view typed);
// An amount as the entry shows it: "1234.56", "-0.50".
std::string amountText(Cents amount);

// Reads the typed voucher into values: every date a day (the discount date may be
// blank), every amount a number of cents, the cash account blank or 1 to 4, the pay
// status blank, S, H or U, a discount and a partial payment not above the amount, at
// least one line, each with an account, and the lines adding up to the amount to
// the cent. Blank lines are left out. The payment fields start as no check, not
// posted, "000000" for the check date.
Refusal readEntry(const TypedVoucher& typed, bool single_fund, VoucherEntry& entry);

// The shares of a discount over line amounts, in proportion to them, rounded to
// cents; the last line takes what the rounding leaves.
std::vector<Cents> discountShares(Cents discount, const std::vector<Cents>& line_amounts);

// The record files an entry reads and writes.
enum class EntryFile { Vouchers, Descriptions, Lines, Vendors, Chart, Companies };

// The caller's record-manager call on those files. Statuses 0, 4, 5, 8 and 9 come
// back; any other ends the caller's act (a fatal screen, a refused import), so
// the rules never see it.
class EntryFiles {
 public:
  virtual ~EntryFiles() = default;
  virtual int call(EntryFile file, store::Op op, std::string& data, std::string& key, int key_number) = 0;
};

// What the saves of one act have read of the files (one save on the screen, a whole
// import), so that an import of many vouchers reads each vendor, account and fact once
// and numbers its vouchers without a search each: inside its transaction nobody else
// writes them.
struct FileFacts {
  std::map<std::string, std::optional<std::string>> vendor_cash_account;  // nothing: not on file
  std::optional<bool> chart_holds_accounts, list_holds_companies;
  std::set<std::string> accounts, companies;  // found on file
  std::optional<int> last_number;             // the five digits of the last voucher added
};

// The files' part of the checks: the vendor on file (a blank cash account takes the
// vendor's own), each account and sub-account in CHART when CHART holds any
// account, and in a single-fund company each line's property/company in the company
// list when it holds any.
Refusal checkAgainstFiles(EntryFiles& files, FileFacts& facts, VoucherEntry& entry, bool single_fund);

// The invoice numbers each vendor has on file, read once a vendor by its key and
// kept up to date with the vouchers saved through it, so an import of many vouchers
// reads each vendor's vouchers once.
class InvoiceNumbers {
 public:
  // The voucher of `vendor` on file with `invoice_no` other than `own`, or nothing.
  std::optional<std::string> find(EntryFiles& files, bool single_fund, const std::string& vendor,
                                  const std::string& invoice_no, const std::string& own = "");
  void add(const std::string& vendor, const std::string& invoice_no, const std::string& voucher_no);

 private:
  std::map<std::string, std::multimap<std::string, std::string>> by_vendor_;  // vendor -> invoice -> voucher
};

// The next voucher number after the highest on file, found by key (the header record
// and the part digit left aside), with part "0": "000010" after "000005"; "000010"
// on an empty file. Nothing when 99999 is taken.
std::optional<std::string> nextVoucherNo(EntryFiles& files, bool single_fund);

// Gives the voucher the next number (the one after facts.last_number once the act has
// added one) and writes it with its description and lines; a number another
// workstation took meanwhile is passed over. Returns the number, or nothing when no
// number is left (nothing written).
std::optional<std::string> addVoucher(EntryFiles& files, FileFacts& facts, VoucherEntry& entry, bool single_fund);
// Rewrites the voucher on file under entry.voucher.VoucherNo (the current record of
// the voucher file is not needed), its description, and its lines: the old lines
// are deleted and the new inserted, each keeping the carried fields (DistFlag,
// DistReference, DistMark) of the old line in its place.
void changeVoucher(EntryFiles& files, const VoucherEntry& entry, bool single_fund);
// Rewrites the voucher record alone (the payment decisions of a selected or posted voucher).
void rewriteVoucherRecord(EntryFiles& files, const Voucher& voucher, bool single_fund);
// Deletes the voucher, its description and its lines.
void deleteVoucher(EntryFiles& files, const std::string& voucher_no, bool single_fund);

// The lines of a voucher on file, in their order.
std::vector<EntryLine> readVoucherLines(EntryFiles& files, const std::string& voucher_no, bool single_fund);
// The description of a normal voucher (INVDESC), blank when it has none.
std::string readDescription(EntryFiles& files, const std::string& voucher_no);

}  // namespace records
