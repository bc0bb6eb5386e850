/*
 * Checks how a typed voucher is read, from single fields up to the whole entry. Amounts and dates
 * are tried alone first, then the split of a discount over lines, and last readEntry, which fills
 * a VoucherEntry from a TypedVoucher or gives back a Refusal. The readEntry tests start from
 * goodVoucher, which is accepted as it stands when the single-fund flag is false. Amounts are
 * compared in whole cents.
 */
#include "records/voucher_entry.h"

#include <gtest/gtest.h>

namespace records {
namespace {

TEST(EntryAmount, ReadsTwoDecimalsAtMostAndNothingElse) {
  struct Case {
    const char* typed;
    // Empty means the text must be refused, while blank input is a valid zero: "" gives 0, but a
    // lone "-" or "." has no digit and gives nothing.
    std::optional<int64_t> cents;
  } cases[] = {
      {"", 0},          {"  ", 0},        {"1234.56", 123456}, {"12.5", 1250},  {"-0.50", -50},
      {"+7", 700},      {".25", 25},      {"7.", 700},         {"1.234", {}},   {"12AB", {}},
      {"1 2", {}},      {"-", {}},        {".", {}},           {"1.2.3", {}},
  };
  for (const Case& c : cases) {
    const auto read = readEntryAmount(c.typed);
    // Ends the test at the first mismatch, because the comparison below reads *c.cents, which must
    // hold a value whenever read does.
    ASSERT_EQ(read.has_value(), c.cents.has_value()) << c.typed;
    if (read) {
      EXPECT_EQ(read->value, *c.cents) << c.typed;
    }
  }
}

TEST(EntryDate, ReadsDaysOfTheCalendarInBothForms) {
  EXPECT_EQ(readEntryDate("071589"), "890715");
  EXPECT_EQ(readEntryDate("07/15/89"), "890715");
  EXPECT_EQ(readEntryDate("022988"), "880229");  // 1988 is a leap year
  // 1989 has no 29 February, 13 and 00 are not months, and 1979 lies before 1980, the calendar's
  // first year. The others fail by their form: dashes, or not exactly six digits.
  for (const char* bad : {"022989", "133189", "000089", "0715", "07-15-89", "071579", "", "0715891"})
    EXPECT_FALSE(readEntryDate(bad)) << bad;
}

TEST(DiscountShares, FollowTheLinesAndTheLastTakesWhatRoundingLeaves) {
  auto shares = [](int64_t discount, std::vector<int64_t> lines) {
    std::vector<Cents> amounts;
    for (int64_t l : lines) amounts.push_back(Cents(l));
    std::vector<int64_t> out;
    for (Cents c : discountShares(Cents(discount), amounts)) out.push_back(c.value);
    return out;
  };
  EXPECT_EQ(shares(1000, {30000, 10000}), (std::vector<int64_t>{750, 250}));
  // Each exact share is 33.33 and rounds to 33; the last line takes 100 - 33 - 33 = 34, so the
  // shares still add up to the discount.
  EXPECT_EQ(shares(100, {10000, 10000, 10000}), (std::vector<int64_t>{33, 33, 34}));
  EXPECT_EQ(shares(5, {1000, 1000}), (std::vector<int64_t>{3, 2}));  // 2.5 rounds away from zero
  EXPECT_EQ(shares(0, {100}), (std::vector<int64_t>{0}));
}

TypedVoucher goodVoucher() {
  TypedVoucher t;
  t.vendor = "100";
  t.invoice_no = "A-1";
  t.invoice_date = "070189";
  t.amount = "150.00";
  t.due_date = "073189";
  t.discount_amount = "3";
  // 100 + 50.00 makes the 150.00 of the invoice. The blank row in the middle sets typed and kept
  // positions apart: the third row is index 2 as typed, but the second of those kept.
  t.lines = {{"", "5010", "1", "100"}, {"", "", "", ""}, {"", "6000", "", "50.00"}};
  return t;
}

TEST(ReadEntry, GivesTheValuesAsTheFilesKeepThem) {
  VoucherEntry e;
  ASSERT_FALSE(readEntry(goodVoucher(), false, e).refused());
  EXPECT_EQ(e.voucher.VendorKey, "00100");
  EXPECT_EQ(e.voucher.InvoiceDate, "890701");
  EXPECT_EQ(e.voucher.DiscountDate, "000000");
  EXPECT_EQ(e.voucher.CheckDate, "000000");
  EXPECT_EQ(e.voucher.InvoiceAmount.value, 15000);
  ASSERT_EQ(e.lines.size(), 2u);  // the blank line is left out
  EXPECT_EQ(e.lines[0].DistSub, "0001");
  EXPECT_EQ(e.lines[1].DistSub, "0000");
}

TEST(ReadEntry, NamesTheFieldAndTheLineItRefuses) {
  struct Case {
    void (*change)(TypedVoucher&);
    EntryField field;
    int line;
    const char* message;
  } cases[] = {
      {[](TypedVoucher& t) { t.vendor = ""; }, EntryField::Vendor, -1, "The vendor key is blank."},
      {[](TypedVoucher& t) { t.due_date = "023189"; }, EntryField::DueDate, -1, "The due date is not a day of the calendar."},
      {[](TypedVoucher& t) { t.discount_amount = "151"; }, EntryField::DiscountAmount, -1,
       "The discount is more than the invoice amount."},
      {[](TypedVoucher& t) { t.cash_account = "7"; }, EntryField::CashAccount, -1, "The cash account is not 1 to 4."},
      {[](TypedVoucher& t) { t.pay_status = "x"; }, EntryField::PayStatus, -1, "The pay status is not blank, S or H."},
      {[](TypedVoucher& t) { t.lines[2].account = ""; }, EntryField::Account, 2, "Line 2 has no account."},
      {[](TypedVoucher& t) { t.lines[2].amount = "49.99"; }, EntryField::Amount, -1,
       "The lines add up to 149.99, not 150.00: 0.01 still to distribute."},
      {[](TypedVoucher& t) { t.lines[0].property_company = "F01"; }, EntryField::PropertyCompany, 0,
       "The lines of this company have no property/company."},
      {[](TypedVoucher& t) { t.po = "1234567890123456"; }, EntryField::Po, -1,
       "The PO number is longer than 15 characters."},
  };
  for (const Case& c : cases) {
    TypedVoucher t = goodVoucher();
    c.change(t);
    VoucherEntry e;
    const Refusal r = readEntry(t, false, e);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.field, c.field) << c.message;
    EXPECT_EQ(r.line, c.line) << c.message;
  }
}

TEST(ReadEntry, SingleFundLinesNeedTheirPropertyCompany) {
  TypedVoucher t = goodVoucher();
  VoucherEntry e;
  EXPECT_EQ(readEntry(t, true, e).message, "Line 1 has no property/company.");
  // Lower case is accepted and kept as "F01"; the blank second row needs no company.
  t.lines[0].property_company = "f01";
  t.lines[2].property_company = "F02";
  ASSERT_FALSE(readEntry(t, true, e).refused());
  EXPECT_EQ(e.lines[0].CompanyCode, "F01");
}

}  // namespace
}  // namespace records
