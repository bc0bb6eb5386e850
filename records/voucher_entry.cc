/*
 * Reads a voucher from typed texts, checks it against the record files, and adds, changes, deletes
 * or reads back the voucher with its description and lines. readEntry works on the texts alone and
 * fills a VoucherEntry; checkAgainstFiles then builds its keys from those values and may fill in
 * the cash account, so it belongs between an accepted readEntry and the write. File access goes
 * through EntryFiles::call, which takes the record buffer and the key by reference and may change
 * both. FileFacts and InvoiceNumbers carry what was found from one voucher to the next. A write
 * takes several calls and nothing here undoes the earlier ones when a later one throws: that is
 * left to the caller's transaction.
 */
#include "records/voucher_entry.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "records/calendar.h"
#include "records/ledger_layouts.h"
#include "records/company_layouts.h"
#include "records/numbers.h"
#include "records/vendor_layout.h"
#include "records/voucher_layouts.h"

namespace records {

namespace {

using store::Op;
namespace st = store::status;

// The result is a view into the caller's text and must not outlive it. Spaces alone are removed: a
// tab stays and makes a later digit check fail.
std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Leading spaces are kept. Fields come off a record padded with spaces, so both sides of a
// comparison go through this first.
std::string trimmedRight(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? "" : std::string(text.substr(0, last + 1));
}

std::string upper(std::string_view text) {
  std::string u(text);
  // toupper is undefined for a negative char, hence the step through unsigned char for letters
  // beyond ASCII.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool digitsOnly(std::string_view text) {
  // An empty text does not count as digits, so std::stoi is not reached with one; callers that
  // accept a blank test for it themselves.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// An account or sub-account of digits is kept zero-filled to four, as the chart keeps it.
std::string accountText(std::string_view typed) {
  const std::string_view t = trimmed(typed);
  // "12" becomes "0012", while "A1" is filled on the right to "A1  ". Both come out four wide
  // because account and sub-account are later joined into one chart key.
  if (t.empty() || digitsOnly(t)) return ZeroFill(t, 4);
  std::string kept(t);
  kept.resize(4, ' ');
  return kept;
}

// Gives exactly `width` characters, as a key of fixed width needs: "AB" at 6 is "AB" and four
// spaces.
std::string padded(std::string_view text, size_t width) {
  std::string p(text.substr(0, std::min(text.size(), width)));
  p.resize(width, ' ');
  return p;
}

// A zero part fits any whole, and a zero whole counts as positive. Comparing magnitudes alone
// would let a discount of -5.00 stand on an amount of 100.00.
bool sameSignOrZero(Cents part, Cents whole) {
  return part.isZero() || (part.value < 0) == (whole.value < 0);
}

// The message is what marks a refusal, so it must not be empty. Line -1 means the field belongs to
// the voucher and not to a line.
Refusal refuse(EntryField field, std::string message, int line = -1) { return {field, line, std::move(message)}; }

// Text fields longer than their place are refused rather than cut.
Refusal tooLong(EntryField field, std::string_view text, size_t width, const char* what, int line = -1) {
  // Trailing spaces are not counted but leading ones are: "  AB" has a length of 4.
  if (trimmedRight(text).size() <= width) return {};
  return refuse(field, std::string(what) + " is longer than " + std::to_string(width) + " characters.", line);
}

// The places of a line's fields in one of the two layouts. company, discount and vendor are null
// in the normal layout, so test them or single_fund before use.
struct LineFields {
  const Layout& layout;
  const Field *company, *voucher, *account, *sub, *amount, *discount, *vendor;
};

const LineFields& lineFields(bool single_fund) {
  // Looked up by name once, on the first call. The pointers share one type, so the initialisers
  // must follow the order of the members: two swapped ones would still compile and write to the
  // wrong place.
  static const LineFields normal{kDistributionLayout,
                                 nullptr,
                                 &kDistributionLayout.field("VoucherNo"),
                                 &kDistributionLayout.field("DistAccount"),
                                 &kDistributionLayout.field("DistSub"),
                                 &kDistributionLayout.field("DistAmount"),
                                 nullptr,
                                 nullptr};
  static const LineFields fund{kSingleFundDistributionLayout,
                               &kSingleFundDistributionLayout.field("CompanyCode"),
                               &kSingleFundDistributionLayout.field("VoucherNo"),
                               &kSingleFundDistributionLayout.field("DistAccount"),
                               &kSingleFundDistributionLayout.field("DistSub"),
                               &kSingleFundDistributionLayout.field("DistAmount"),
                               &kSingleFundDistributionLayout.field("DistDiscount"),
                               &kSingleFundDistributionLayout.field("VendorKey")};
  return single_fund ? fund : normal;
}

const Layout& voucherLayout(bool single_fund) { return single_fund ? kSingleFundVoucherLayout : kInvoiceLayout; }

[[noreturn]] void unexpected(const char* what, int status) {
  throw std::runtime_error(std::string(what) + ": the record manager returned status " + std::to_string(status));
}

// For steps where another status is no ordinary outcome. Where a missing or duplicate record is
// expected, the caller looks at the status itself.
void expectOk(int status, const char* what) {
  if (status != st::kOk) unexpected(what, status);
}

// The records of the lines of a voucher on file, in their order.
std::vector<std::string> lineRecords(EntryFiles& files, const std::string& voucher_no, bool single_fund) {
  const LineFields& f = lineFields(single_fund);
  std::vector<std::string> found;
  // The key is a copy because the calls may change it; the walk compares the record's own voucher
  // field with voucher_no. That is a comparison at full width, so voucher_no must be the whole
  // number with its part digit, such as "000010".
  std::string data = f.layout.blankRecord(), key = voucher_no;
  for (int status = files.call(EntryFile::Lines, Op::GetEqual, data, key, 0);
       status == st::kOk && getText(data, *f.voucher) == voucher_no;
       status = files.call(EntryFile::Lines, Op::GetNext, data, key, 0))
    found.push_back(data);
  return found;
}

void deleteLines(EntryFiles& files, const std::string& voucher_no, bool single_fund) {
  std::string data = lineFields(single_fund).layout.blankRecord();
  // Finds the first remaining line and deletes it until none is found, so no position has to
  // survive a delete. A voucher without lines ends on the first pass, and any other status throws
  // instead of looping.
  for (;;) {
    // Set afresh on each pass, since the calls may have changed it.
    std::string key = voucher_no;
    const int status = files.call(EntryFile::Lines, Op::GetEqual, data, key, 0);
    if (status == st::kKeyNotFound) return;
    expectOk(status, "reading a distribution line");
    expectOk(files.call(EntryFile::Lines, Op::Delete, data, key, 0), "deleting a distribution line");
  }
}

// Inserts the lines; a line takes the carried fields of the old record in its place.
void insertLines(EntryFiles& files, const VoucherEntry& entry, bool single_fund,
                 const std::vector<std::string>& old_records) {
  const LineFields& f = lineFields(single_fund);
  std::vector<Cents> amounts;
  for (const EntryLine& l : entry.lines) amounts.push_back(l.DistAmount);
  // The shares are worked out over the new line amounts, so a changed amount or discount moves
  // them on the other lines too. They are stored in the single-fund layout alone, which has a
  // place for them.
  const std::vector<Cents> shares = discountShares(entry.voucher.DiscountAmount, amounts);
  for (size_t i = 0; i < entry.lines.size(); ++i) {
    const EntryLine& l = entry.lines[i];
    // Old and new lines are matched by position, not by account. With three old records and two
    // new lines the third record is dropped; with two old and three new the third line starts from
    // a blank record. Whatever the fields set below do not cover stays as it was in the old
    // record.
    std::string r = i < old_records.size() ? old_records[i] : f.layout.blankRecord();
    setText(r, *f.voucher, entry.voucher.VoucherNo);
    setText(r, *f.account, l.DistAccount);
    setText(r, *f.sub, l.DistSub);
    setAmount(r, *f.amount, l.DistAmount);
    if (single_fund) {
      setText(r, *f.company, l.CompanyCode);
      setAmount(r, *f.discount, shares[i]);
      setText(r, *f.vendor, entry.voucher.VendorKey);
    }
    std::string key;
    expectOk(files.call(EntryFile::Lines, Op::Insert, r, key, 0), "writing a distribution line");
  }
}

// Built from a blank record, so an update with it replaces the whole description record and not
// just the text.
std::string descriptionRecord(const Voucher& v) {
  std::string r = kVoucherDescriptionLayout.blankRecord();
  setText(r, kVoucherDescriptionLayout.field("VoucherNo"), v.VoucherNo);
  setText(r, kVoucherDescriptionLayout.field("VoucherDescription"), v.VoucherDescription);
  return r;
}

// Some record of the file: a file that holds none checks nothing against it.
bool holdsAny(EntryFiles& files, EntryFile file, const Layout& layout) {
  // A status other than OK counts as an empty file, which switches off the check that depends on
  // it.
  std::string data = layout.blankRecord(), key;
  return files.call(file, Op::GetFirst, data, key, 0) == st::kOk;
}

// The key value must already have the width and padding of the stored key, as accountText and
// padded give it.
bool onFile(EntryFiles& files, EntryFile file, const Layout& layout, const std::string& key_value) {
  std::string data = layout.blankRecord(), key = key_value;
  return files.call(file, Op::GetEqual, data, key, 0) == st::kOk;
}

}  // namespace

// A line holding just an amount, even "0.00", is not blank: readEntry goes on to refuse it for its
// missing account.
bool TypedLine::blank() const {
  return trimmed(property_company).empty() && trimmed(account).empty() && trimmed(sub).empty() &&
         trimmed(amount).empty();
}

std::optional<Cents> readEntryAmount(std::string_view typed) {
  std::string_view t = trimmed(typed);
  // A blank is an amount of zero; nothing is returned for a text that is no amount, so callers
  // must keep the two apart.
  if (t.empty()) return Cents(0);
  std::string_view digits = t;
  if (digits[0] == '-' || digits[0] == '+') digits.remove_prefix(1);
  const size_t point = digits.find('.');
  // Without a point, find gives npos and the whole text is taken as the whole part.
  const std::string_view whole = digits.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
  // Catches a sign or a point standing alone.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  // Either part may be missing, so "5." and ".50" pass. "1,234.56" fails on the comma, and "1.2.3"
  // fails because its fraction is "2.3".
  if ((!whole.empty() && !digitsOnly(whole)) || (!fraction.empty() && !digitsOnly(fraction))) return std::nullopt;
  // Thirteen digits and two decimals make at most fifteen digits of cents, far inside 64 bits,
  // which leaves room for adding up lines.
  if (fraction.size() > 2 || whole.size() > 13) return std::nullopt;
  return parseTypedAmount(t);
}

std::optional<std::string> readEntryDate(std::string_view typed) {
  std::string t(trimmed(typed));
  // "03/15/24" becomes "031524". The slashes must stand at these two places: "3/5/24" is left as
  // it is and fails the digit test below.
  if (t.size() == 8 && t[2] == '/' && t[5] == '/') t = t.substr(0, 2) + t.substr(3, 2) + t.substr(6, 2);
  if (t.size() != 6 || !digitsOnly(t)) return std::nullopt;
  const int month = std::stoi(t.substr(0, 2)), day = std::stoi(t.substr(2, 2)), year = std::stoi(t.substr(4, 2));
  if (!isCalendarDay(month, day, year)) return std::nullopt;
  // From month, day, year to year, month, day: "031524" is returned as "240315".
  return t.substr(4, 2) + t.substr(0, 2) + t.substr(2, 2);
}

std::string amountText(Cents amount) {
  // The digits come from the magnitude and the sign from the amount itself. For -50 cents the
  // whole part is 0, which would lose the sign; this way it reads "-0.50".
  const int64_t m = amount.magnitude().value;
  std::string cents = std::to_string(m % 100);
  if (cents.size() < 2) cents = "0" + cents;
  return (amount.value < 0 ? "-" : "") + std::to_string(m / 100) + "." + cents;
}

std::vector<Cents> discountShares(Cents discount, const std::vector<Cents>& line_amounts) {
  std::vector<Cents> shares(line_amounts.size());
  if (shares.empty()) return shares;
  Cents total, given;
  for (Cents a : line_amounts) total += a;
  for (size_t i = 0; i + 1 < shares.size(); ++i) {
    // Lines of 5.00 and -5.00 add up to zero and give no proportion to divide by. The earlier
    // shares then stay zero and the last line takes the whole discount.
    if (total.isZero()) continue;
    // discount * line / total, rounded half away from zero (long double holds the
    // product of two amounts exactly enough for whole cents).
    const long double share = static_cast<long double>(discount.value) * line_amounts[i].value / total.value;
    shares[i] = Cents(std::llround(share));
    given += shares[i];
  }
  // Taking the remainder makes the shares add up to the discount exactly. A discount of 1.00 over
  // three equal lines gives 0.33, 0.33 and 0.34.
  shares.back() = discount - given;
  return shares;
}

// Stops at the first refusal and leaves the entry partly filled, so its values count only when the
// result is not refused.
Refusal readEntry(const TypedVoucher& t, bool single_fund, VoucherEntry& entry) {
  using F = EntryField;
  // Lengths come before values, so a text that is too long is refused whatever it holds; if
  // several are, the first in this list is reported.
  for (const Refusal& r : {tooLong(F::Vendor, t.vendor, 5, "The vendor key"),
                           tooLong(F::InvoiceNo, t.invoice_no, 10, "The invoice number"),
                           tooLong(F::CashAccount, t.cash_account, 1, "The cash account"),
                           tooLong(F::Po, t.po, 15, "The PO number"),
                           tooLong(F::Description, t.description, 25, "The description"),
                           tooLong(F::Recurring, t.recurring, 1, "The recurring code"),
                           tooLong(F::PayStatus, t.pay_status, 1, "The pay status")})
    if (r.refused()) return r;
  Voucher& v = entry.voucher;
  // This clears the voucher number and the payment fields as well. To change a voucher on file,
  // the caller has to put its number and the payment values to be kept back in after this call, as
  // changeVoucher finds and writes the record from them.
  v = Voucher{};
  v.VendorKey = normaliseVendorKey(std::string(trimmed(t.vendor)));
  if (trimmed(v.VendorKey).empty()) return refuse(F::Vendor, "The vendor key is blank.");
  v.InvoiceNo = padded(trimmedRight(t.invoice_no), 10);

  const auto invoice_date = readEntryDate(t.invoice_date);
  if (!invoice_date) return refuse(F::InvoiceDate, "The invoice date is not a day of the calendar.");
  v.InvoiceDate = *invoice_date;
  const auto due_date = readEntryDate(t.due_date);
  if (!due_date) return refuse(F::DueDate, "The due date is not a day of the calendar.");
  v.DueDate = *due_date;
  // A blank has to be caught here, because readEntryDate refuses it like any other text that is
  // not a date.
  if (trimmed(t.discount_date).empty()) {
    v.DiscountDate = "000000";
  } else {
    const auto discount_date = readEntryDate(t.discount_date);
    if (!discount_date) return refuse(F::DiscountDate, "The discount date is not a day of the calendar.");
    v.DiscountDate = *discount_date;
  }

  const auto amount = readEntryAmount(t.amount);
  if (!amount) return refuse(F::Amount, "The invoice amount is not an amount (1234.56).");
  v.InvoiceAmount = *amount;
  const auto discount = readEntryAmount(t.discount_amount);
  if (!discount) return refuse(F::DiscountAmount, "The discount amount is not an amount (1234.56).");
  v.DiscountAmount = *discount;
  // Magnitudes are compared so that credits work: on an amount of -100.00 a discount of -2.00
  // passes, while 2.00 is refused for its sign. The partial payment below follows the same rule.
  if (discount->magnitude() > amount->magnitude() || !sameSignOrZero(*discount, *amount))
    return refuse(F::DiscountAmount, "The discount is more than the invoice amount.");
  const auto partial = readEntryAmount(t.partial_amount);
  if (!partial) return refuse(F::PartialAmount, "The partial payment is not an amount (1234.56).");
  v.PartialPayAmount = *partial;
  if (partial->magnitude() > amount->magnitude() || !sameSignOrZero(*partial, *amount))
    return refuse(F::PartialAmount, "The partial payment is more than the invoice amount.");

  // At most one character is left after the length check, so testing the first one tests the
  // whole. A blank is kept for checkAgainstFiles to fill in.
  v.CashAccount = std::string(trimmed(t.cash_account));
  if (!v.CashAccount.empty() && (v.CashAccount[0] < '1' || v.CashAccount[0] > '4'))
    return refuse(F::CashAccount, "The cash account is not 1 to 4.");
  v.PayStatus = upper(trimmed(t.pay_status));
  if (!v.PayStatus.empty() && v.PayStatus != "S" && v.PayStatus != "H" && v.PayStatus != "U")
    return refuse(F::PayStatus, "The pay status is not blank, S or H.");
  v.Recurring = upper(trimmed(t.recurring));
  v.PoNumber = trimmedRight(t.po);
  v.VoucherDescription = trimmedRight(t.description);
  v.CheckDate = "000000";

  // The caller may pass an entry that was used before; its old lines must not add to the new ones.
  entry.lines.clear();
  Cents total;
  int n = 0;
  for (size_t i = 0; i < t.lines.size(); ++i) {
    const TypedLine& typed = t.lines[i];
    const int at = static_cast<int>(i);
    if (typed.blank()) continue;
    ++n;
    const std::string number = "Line " + std::to_string(n);
    for (const Refusal& r : {tooLong(F::PropertyCompany, typed.property_company, 6, "The property/company", at),
                             tooLong(F::Account, typed.account, 4, "The account", at),
                             tooLong(F::Sub, typed.sub, 4, "The sub-account", at)})
      if (r.refused()) return r;
    EntryLine line;
    if (single_fund) {
      line.CompanyCode = upper(trimmed(typed.property_company));
      if (line.CompanyCode.empty()) return refuse(F::PropertyCompany, number + " has no property/company.", at);
    } else if (!trimmed(typed.property_company).empty()) {
      return refuse(F::PropertyCompany, "The lines of this company have no property/company.", at);
    }
    if (trimmed(typed.account).empty()) return refuse(F::Account, number + " has no account.", at);
    line.DistAccount = accountText(typed.account);
    // Unlike the account, the sub-account may be left blank.
    line.DistSub = accountText(typed.sub);
    const auto line_amount = readEntryAmount(typed.amount);
    if (!line_amount) return refuse(F::LineAmount, number + ": the amount is not an amount (1234.56).", at);
    line.DistAmount = *line_amount;
    total += *line_amount;
    entry.lines.push_back(std::move(line));
  }
  if (entry.lines.empty()) return refuse(F::Account, "The voucher has no distribution lines.", 0);
  // Compared in whole cents, with no tolerance. An amount of 100.00 with lines of 60.00 and 30.00
  // is refused with 10.00 still to distribute; lines above the amount show a negative rest.
  if (total != v.InvoiceAmount)
    return refuse(F::Amount, "The lines add up to " + amountText(total) + ", not " + amountText(v.InvoiceAmount) +
                                 ": " + amountText(v.InvoiceAmount - total) + " still to distribute.");
  return {};
}

Refusal checkAgainstFiles(EntryFiles& files, FileFacts& facts, VoucherEntry& entry, bool single_fund) {
  Voucher& v = entry.voucher;
  // A vendor that is not on file is remembered too, as an entry without a value, so later vouchers
  // of the same vendor are refused without another read.
  auto vendor = facts.vendor_cash_account.find(v.VendorKey);
  if (vendor == facts.vendor_cash_account.end()) {
    std::string record = kVendorLayout.blankRecord(), key = v.VendorKey;
    std::optional<std::string> cash;
    if (files.call(EntryFile::Vendors, Op::GetEqual, record, key, 0) == st::kOk)
      cash = std::string(trimmed(getText(record, kVendorLayout.field("VendorCashAccount"))));
    vendor = facts.vendor_cash_account.emplace(v.VendorKey, cash).first;
  }
  if (!vendor->second) return refuse(EntryField::Vendor, "Vendor " + trimmedRight(v.VendorKey) + " is not on file.");
  // Changes the entry, so this has to run before the voucher is written. The vendor's own cash
  // account may be blank as well, and then the voucher's stays blank.
  if (trimmed(v.CashAccount).empty()) v.CashAccount = *vendor->second;
  // The optional tells "not looked yet" from "looked and found none", so an empty chart is not
  // searched again for the next voucher.
  if (!facts.chart_holds_accounts) facts.chart_holds_accounts = holdsAny(files, EntryFile::Chart, kChartLayout);
  if (*facts.chart_holds_accounts)
    for (size_t i = 0; i < entry.lines.size(); ++i) {
      const EntryLine& l = entry.lines[i];
      // The chart key is both parts in a row, each four wide: "4010" and "0020" give "40100020".
      const std::string account = l.DistAccount + l.DistSub;
      if (facts.accounts.contains(account)) continue;
      if (!onFile(files, EntryFile::Chart, kChartLayout, account))
        return refuse(EntryField::Account,
                      "Account " + l.DistAccount + "-" + l.DistSub + " is not in the chart of accounts.",
                      static_cast<int>(i));
      // Accounts go in only once found. A missing one ends the check, and is looked up again next
      // time.
      facts.accounts.insert(account);
    }
  if (!single_fund) return {};
  if (!facts.list_holds_companies) facts.list_holds_companies = holdsAny(files, EntryFile::Companies, kCompanyListLayout);
  if (*facts.list_holds_companies)
    for (size_t i = 0; i < entry.lines.size(); ++i) {
      // The entry keeps the code without padding; the key of the company list needs all six
      // characters.
      const std::string code = padded(entry.lines[i].CompanyCode, 6);
      if (facts.companies.contains(code)) continue;
      if (!onFile(files, EntryFile::Companies, kCompanyListLayout, code))
        return refuse(EntryField::PropertyCompany,
                      "Property/company " + entry.lines[i].CompanyCode + " is not in the company list.",
                      static_cast<int>(i));
      facts.companies.insert(code);
    }
  return {};
}

std::optional<std::string> InvoiceNumbers::find(EntryFiles& files, bool single_fund, const std::string& vendor,
                                                const std::string& invoice_no, const std::string& own) {
  // Stored numbers are trimmed the same way below, so padding makes no difference to the match.
  const std::string wanted = trimmedRight(invoice_no);
  if (wanted.empty()) return std::nullopt;  // nothing to compare a blank invoice number with
  // The vendor gets an entry even when it has no vouchers, and the file is then not read for it
  // again.
  auto [known, fresh] = by_vendor_.try_emplace(vendor);
  if (fresh) {
    // Positions 1-110 are the same in both layouts.
    constexpr const Field& vendor_field = kInvoiceLayout.field("VendorKey");
    constexpr const Field& voucher_field = kInvoiceLayout.field("VoucherNo");
    constexpr const Field& invoice_field = kInvoiceLayout.field("InvoiceNo");
    // Walks the vouchers by key 1, the vendor key, from the vendor's first one until another
    // vendor's record comes up. `vendor` must have the full stored width, or the comparison ends
    // the walk at once.
    std::string data = voucherLayout(single_fund).blankRecord(), key = vendor;
    for (int status = files.call(EntryFile::Vouchers, Op::GetEqual, data, key, 1);
         status == st::kOk && getText(data, vendor_field) == vendor;
         status = files.call(EntryFile::Vouchers, Op::GetNext, data, key, 1)) {
      const std::string no(getText(data, voucher_field));
      // The header record and numbers beginning with "-" do not count as earlier uses of an
      // invoice number.
      if (no == kHeaderVoucherNo || no[0] == '-') continue;
      known->second.emplace(trimmedRight(getText(data, invoice_field)), no);
    }
  }
  // The parts split off a voucher carry its invoice number: they are the voucher itself.
  const auto [first, last] = known->second.equal_range(wanted);
  // The first five digits name the voucher and the sixth its part: with own "000010", a match on
  // "000011" is passed over and one on "000020" is returned. With `own` empty the first match is
  // returned.
  for (auto it = first; it != last; ++it)
    if (own.empty() || it->second.substr(0, 5) != own.substr(0, 5)) return it->second;
  return std::nullopt;
}

void InvoiceNumbers::add(const std::string& vendor, const std::string& invoice_no, const std::string& voucher_no) {
  auto known = by_vendor_.find(vendor);
  // A vendor not read yet is left out on purpose. An entry made here would look complete to find,
  // which would then skip the file and miss the vendor's older vouchers; find will read the new
  // one from the file anyway.
  if (known != by_vendor_.end()) known->second.emplace(trimmedRight(invoice_no), voucher_no);
}

std::optional<std::string> nextVoucherNo(EntryFiles& files, bool single_fund) {
  // The numbered vouchers sort before ":" (the character after "9") and the header
  // record after it: the highest number is the record just before ":".
  std::string data = voucherLayout(single_fund).blankRecord(), key = ":";
  int status = files.call(EntryFile::Vouchers, Op::GetGreaterOrEqual, data, key, 0);
  // When some key is at or after ":", the record before it is the candidate; when there is none,
  // the last record of the file is.
  if (status == st::kOk) status = files.call(EntryFile::Vouchers, Op::GetPrevious, data, key, 0);
  else if (status == st::kEndOfFile) status = files.call(EntryFile::Vouchers, Op::GetLast, data, key, 0);
  // A number with other characters among its first five is passed over.
  while (status == st::kOk && key[0] >= '0' && !digitsOnly(std::string_view(key).substr(0, 5)))
    status = files.call(EntryFile::Vouchers, Op::GetPrevious, data, key, 0);
  // Stays 0 when the walk ran out of records or stopped at a key sorting before "0", such as one
  // starting with "-"; numbering then begins at 1.
  int highest = 0;
  if (status == st::kOk && digitsOnly(std::string_view(key).substr(0, 5))) highest = std::stoi(key.substr(0, 5));
  if (highest >= 99999) return std::nullopt;
  std::string number = std::to_string(highest + 1);
  // With "000413" as the highest key, the first five digits give 41, the next is 42, and the
  // result is "000420".
  return std::string(5 - number.size(), '0') + number + "0";
}

std::optional<std::string> addVoucher(EntryFiles& files, FileFacts& facts, VoucherEntry& entry, bool single_fund) {
  for (;;) {
    std::optional<std::string> number;
    // The file is searched for the first voucher of an act, and again after a duplicate; otherwise
    // the number follows from the last one added. At 99999 neither branch gives a number and
    // nothing is written.
    if (!facts.last_number) {
      number = nextVoucherNo(files, single_fund);
    } else if (*facts.last_number < 99999) {
      const std::string digits = std::to_string(*facts.last_number + 1);
      number = std::string(5 - digits.size(), '0') + digits + "0";
    }
    if (!number) return std::nullopt;
    entry.voucher.VoucherNo = *number;
    // Built inside the loop because the number is part of the record, and a new try needs a new
    // record.
    std::string record = writeVoucher(entry.voucher, single_fund), key = *number;
    // The voucher goes in before its description and lines, so a number already taken shows up
    // while there is nothing else to take back.
    const int status = files.call(EntryFile::Vouchers, Op::Insert, record, key, 0);
    if (status == st::kDuplicateKey) {
      facts.last_number.reset();  // another workstation has just taken it: look again
      continue;
    }
    expectOk(status, "writing the voucher");
    facts.last_number = std::stoi(number->substr(0, 5));
    break;
  }
  // In a single-fund company the description is part of the voucher record itself.
  if (!single_fund) {
    std::string description = descriptionRecord(entry.voucher), key;
    expectOk(files.call(EntryFile::Descriptions, Op::Insert, description, key, 0), "writing the description");
  }
  insertLines(files, entry, single_fund, {});
  return entry.voucher.VoucherNo;
}

void rewriteVoucherRecord(EntryFiles& files, const Voucher& voucher, bool single_fund) {
  std::string data = voucherLayout(single_fund).blankRecord(), key = voucher.VoucherNo;
  // The read makes the record current for the update; its contents are not used. The new record
  // comes wholly from `voucher`, so a field the caller left empty is overwritten on file.
  expectOk(files.call(EntryFile::Vouchers, Op::GetEqual, data, key, 0), "reading the voucher");
  std::string record = writeVoucher(voucher, single_fund);
  expectOk(files.call(EntryFile::Vouchers, Op::Update, record, key, 0), "rewriting the voucher");
}

void changeVoucher(EntryFiles& files, const VoucherEntry& entry, bool single_fund) {
  const std::string& no = entry.voucher.VoucherNo;
  rewriteVoucherRecord(files, entry.voucher, single_fund);
  if (!single_fund) {
    std::string data = kVoucherDescriptionLayout.blankRecord(), key = no;
    // A voucher may have no description record yet, so the read decides between update and insert.
    const int found = files.call(EntryFile::Descriptions, Op::GetEqual, data, key, 0);
    std::string description = descriptionRecord(entry.voucher);
    if (found == st::kOk) expectOk(files.call(EntryFile::Descriptions, Op::Update, description, key, 0), "rewriting the description");
    else expectOk(files.call(EntryFile::Descriptions, Op::Insert, description, key, 0), "writing the description");
  }
  // Has to come before the delete: these records are the one source of the carried fields that
  // insertLines puts back.
  const std::vector<std::string> old = lineRecords(files, no, single_fund);
  deleteLines(files, no, single_fund);
  insertLines(files, entry, single_fund, old);
}

void deleteVoucher(EntryFiles& files, const std::string& voucher_no, bool single_fund) {
  std::string data = voucherLayout(single_fund).blankRecord(), key = voucher_no;
  // Makes the voucher the current record, which the delete then acts on. A voucher that is not on
  // file throws here, before anything is deleted.
  expectOk(files.call(EntryFile::Vouchers, Op::GetEqual, data, key, 0), "reading the voucher");
  expectOk(files.call(EntryFile::Vouchers, Op::Delete, data, key, 0), "deleting the voucher");
  if (!single_fund) {
    std::string description = kVoucherDescriptionLayout.blankRecord();
    // Set again, as the calls on the voucher file may have changed it.
    key = voucher_no;
    if (files.call(EntryFile::Descriptions, Op::GetEqual, description, key, 0) == st::kOk)
      expectOk(files.call(EntryFile::Descriptions, Op::Delete, description, key, 0), "deleting the description");
  }
  deleteLines(files, voucher_no, single_fund);
}

std::vector<EntryLine> readVoucherLines(EntryFiles& files, const std::string& voucher_no, bool single_fund) {
  const LineFields& f = lineFields(single_fund);
  std::vector<EntryLine> lines;
  for (const std::string& r : lineRecords(files, voucher_no, single_fund)) {
    EntryLine l;
    // The company comes back trimmed, as readEntry leaves it, while account and sub-account keep
    // their stored width, so together they still form a chart key.
    if (f.company) l.CompanyCode = trimmedRight(getText(r, *f.company));
    l.DistAccount = std::string(getText(r, *f.account));
    l.DistSub = std::string(getText(r, *f.sub));
    l.DistAmount = getAmount(r, *f.amount);
    lines.push_back(std::move(l));
  }
  return lines;
}

std::string readDescription(EntryFiles& files, const std::string& voucher_no) {
  std::string data = kVoucherDescriptionLayout.blankRecord(), key = voucher_no;
  // A missing record and a blank description look the same to the caller.
  if (files.call(EntryFile::Descriptions, Op::GetEqual, data, key, 0) != st::kOk) return "";
  return trimmedRight(getText(data, kVoucherDescriptionLayout.field("VoucherDescription")));
}

}  // namespace records
