/*
 * Runs whole checks through the form into a printer that collects lines, then compares them by
 * line number and column. The cases cover a plain check, a full and an overflowing stub, the
 * payroll stub, the company heading, a void check and the alignment form. Line totals of 42 or 63
 * are checked again and again because one line too many would shift every later form. A line of
 * one blank comes from oneBlank() and an empty one from blankLine(), and the expected text keeps
 * them apart.
 */
#include "payrun/check_form.h"

#include <gtest/gtest.h>

#include "payrun/amount_words.h"
#include "payrun/form_test_printer.h"

namespace payrun {
namespace {

using records::Cents;
using testing::LinePrinter;
using testing::place;

// The company name is set but company_name_on_checks stays false, so only the code prints unless a
// test turns it on.
FormSetup plainSetup() {
  FormSetup s;
  s.company_code = "ACME";
  s.check_date = "07/15/89";
  s.name = "ACME WIDGET COMPANY";
  s.street = "100 MAIN STREET";
  s.city_line = "SPRINGFIELD, OH  45501";
  s.phone = "5135551234";
  return s;
}

// The second address line is blank on purpose, so the payee block has one line to leave out.
Payee supplier() {
  return {"00100", "ACME SUPPLY CO           ", "100 MAIN ST              ", std::string(25, ' '), "SPRINGFIELD",
          "OH", "45501"};
}

// Pads the invoice number to its 10 characters and takes the net as pay less discount.
StubLine stubLine(std::string invoice, std::string voucher_no, int64_t pay, int64_t discount,
                  std::string description = std::string(25, ' ')) {
  invoice.resize(10, ' ');
  return {invoice, "890701", voucher_no, description, {Cents(pay), Cents(discount), Cents(pay - discount)}};
}

// The form keeps references to setup and printer, so it is declared last and built after them. Its
// sink captures this, so a copied FormRun would still write to the first one's overflow.
struct FormRun {
  explicit FormRun(const FormSetup& s, long first = 1001)
      : setup(s), form(setup, printer, [this](const OverflowLine& o) { overflow.push_back(o); }, first) {}
  FormSetup setup;
  LinePrinter printer;
  std::vector<OverflowLine> overflow;
  CheckForm form;
  // Counts lines from 1 as on the paper; at() throws when the form came out too short.
  const std::string& line(int n) const { return printer.lines.at(static_cast<size_t>(n - 1)); }
};

const std::string kHeadLine = place(place(place(place("", 35, "(ACME)"), 48, "07/15/89"), 60, "001001"), 74, "00100");

TEST(CheckForm, APlainCheckIsFortyTwoLinesWithStubTotalsAmountAndWords) {
  FormRun r(plainSetup());
  r.form.start(supplier());
  r.form.detail(stubLine("A-100", "000120", 10000, 200));
  r.form.detail(stubLine("B-7", "000130", 125050, 0, "OFFICE CHAIRS            "));
  const FinishedCheck done = r.form.finish();

  std::vector<std::string> want = {" ", kHeadLine, " ",
      place(place(place(place("A-100     ", 14, "07/01/89"), 24, "     100.00        2.00 "), 52, " VOUCHER  00012"), 70, "     98.00"),
      place(place(place(place("B-7       ", 14, "07/01/89"), 24, "   1,250.50        0.00 "), 52, " VOUCHER  00013"), 70, "  1,250.50"),
      place("", 49, "OFFICE CHAIRS            ")};
  for (int i = 7; i <= 19; ++i) want.push_back(" ");
  // 100.00 + 1,250.50 is 1,350.50, and less the 2.00 discount the net is 1,348.50.
  want.push_back(place(place("", 24, "   1,350.50        2.00 "), 70, "  1,348.50"));
  want.push_back(" ");
  // The check: company block without the name, amount line, words, payee.
  want.insert(want.end(), {"", "", place("", 35, "(ACME)"), "", "", "", "", ""});
  want.push_back(place(place(place("", 45, "07/15/89"), 56, "001001"), 64, "****$1,348.50"));
  want.push_back("");
  // The words are 57 characters long: (80 - 57) / 2 is 11, and half of that is column 5.
  want.push_back(place("", 5, "ONE THOUSAND THREE HUNDRED FORTY-EIGHT AND 50/100 DOLLARS"));
  want.push_back("");
  want.push_back(place("", 9, "ACME SUPPLY CO           "));
  want.push_back(place("", 9, "100 MAIN ST              "));
  want.push_back(place("", 9, "SPRINGFIELD, OH 45501"));
  want.insert(want.end(), {"", "", "", "", "", ""});  // one, one for the left-out address, four
  EXPECT_EQ(r.printer.lines, want);
  EXPECT_EQ(done.check_number, 1001);
  EXPECT_EQ(done.net, Cents(134850));
  EXPECT_EQ(r.form.checkNumber(), 1002);
  EXPECT_TRUE(r.overflow.empty());
}

TEST(CheckForm, AFifteenthStubLineLeavesALineFreeSaysContinuedAndOverflows) {
  FormRun r(plainSetup());
  r.form.start(supplier());
  // Sixteen one-line vouchers against room for fourteen, so INV15 and INV16 overflow.
  for (int i = 1; i <= 16; ++i) r.form.detail(stubLine("INV" + std::to_string(i), "000" + std::to_string(100 + i), 1000, 0));
  r.form.finish();
  ASSERT_EQ(r.printer.lines.size(), 42u);
  EXPECT_EQ(r.line(17).substr(0, 5), "INV14");
  // Empty rather than one blank: this line comes from the continuation in detail(), not from the
  // fill in finish().
  EXPECT_EQ(r.line(18), "");
  EXPECT_EQ(r.line(19), place("", 13, "CHECK STUB DETAIL CONTINUED"));
  EXPECT_EQ(r.line(20), place(place("", 24, "     160.00        0.00 "), 70, "    160.00"));  // every voucher counts
  ASSERT_EQ(r.overflow.size(), 2u);
  const OverflowLine& o = r.overflow[0];
  EXPECT_EQ(o.check_number, 1001);
  EXPECT_EQ(o.vendor_key, "00100");
  EXPECT_EQ(o.invoice_no, "INV15     ");
  // Only the first five characters of voucher 000115 are shown.
  EXPECT_EQ(o.voucher_text, " VOUCHER  00011");
  EXPECT_EQ(o.net, Cents(1000));
  EXPECT_EQ(o.print_name, "ACME SUPPLY CO           ");
}

TEST(CheckForm, DescriptionsTakeALineAndFourteenLinesFillTheStubExactly) {
  FormRun r(plainSetup());
  r.form.start(supplier());
  for (int i = 1; i <= 7; ++i)
    r.form.detail(stubLine("INV" + std::to_string(i), "000100", 1000, 0, "DESCRIPTION              "));
  r.form.finish();
  EXPECT_EQ(r.line(17), place("", 49, "DESCRIPTION              "));
  EXPECT_EQ(r.line(18), " ");  // filled up to the limit, no continuation
  EXPECT_EQ(r.line(19), " ");
  EXPECT_TRUE(r.overflow.empty());
  EXPECT_EQ(r.printer.lines.size(), 42u);
}

TEST(CheckForm, ThePayrollStubMakesASixtyThreeLineForm) {
  FormSetup s = plainSetup();
  s.payroll_stub = true;
  FormRun r(s);
  r.form.start(supplier());
  r.form.detail(stubLine("A-100", "000120", 10000, 0));
  r.form.finish();
  ASSERT_EQ(r.printer.lines.size(), 63u);
  for (int i = 1; i <= 22; ++i) EXPECT_EQ(r.line(i), " ") << i;
  EXPECT_EQ(r.line(23), kHeadLine);
  EXPECT_EQ(r.line(24), kStubHeading);
  EXPECT_EQ(r.line(25).substr(0, 5), "A-100");
  EXPECT_EQ(r.line(40), " ");
  EXPECT_EQ(r.line(41), place(place("", 24, "     100.00        0.00 "), 70, "    100.00"));
}

TEST(CheckForm, TheCompanyNameBlockLeavesOutBlankLinesAtItsEnd) {
  FormSetup s = plainSetup();
  s.company_name_on_checks = true;
  s.street = "";
  FormRun r(s);
  r.form.start(supplier());
  r.form.detail(stubLine("A-100", "000120", 10000, 0));
  r.form.finish();
  const std::vector<std::string> block(r.printer.lines.begin() + 21, r.printer.lines.begin() + 29);
  EXPECT_EQ(block, (std::vector<std::string>{"", place("", 35, "(ACME)"), "", "", place("", 4, "ACME WIDGET COMPANY"),
                                             place("", 4, "SPRINGFIELD, OH  45501"), place("", 4, "(513) 555 - 1234"), ""}));
  EXPECT_EQ(r.printer.lines.size(), 42u);
}

// The invoice and the credit memo cancel out, so the net is zero: the words turn void while the
// figures print $0.00.
TEST(CheckForm, AVendorNotOnFileAndACheckOfNothingIsVoid) {
  FormRun r(plainSetup(), 999999);
  r.form.start(missingVendor("00999"));
  r.form.detail(stubLine("A-1", "000120", 5000, 0));
  r.form.detail(stubLine("CR-1", "000130", -5000, 0));
  const FinishedCheck done = r.form.finish();
  EXPECT_EQ(r.line(30), place(place(place("", 45, "07/15/89"), 56, "999999"), 64, "********$0.00"));
  EXPECT_EQ(r.line(32), place("", 5, kVoidText));
  EXPECT_EQ(r.line(34), place("", 9, "VENDOR NOT ON FILE       "));
  // Three payee lines left out plus the five blanks that close the block make these eight.
  for (int i = 35; i <= 42; ++i) EXPECT_EQ(r.line(i), "") << i;
  EXPECT_EQ(r.printer.lines.size(), 42u);
  EXPECT_TRUE(done.net.isZero());
  EXPECT_EQ(r.form.checkNumber(), 1);  // 999999 is followed by 1
}

TEST(CheckForm, TheAlignmentFormShowsWhereEverythingPrints) {
  FormRun r(plainSetup(), 0);
  r.form.alignment();
  // The same number 0 prints in two ways: as a plain number in the stub head, and as six digits on
  // the check below.
  std::vector<std::string> want = {"*", place(place(place("", 48, "07/15/89"), 60, " 0 "), 74, "      "), " "};
  for (int i = 4; i <= 19; ++i) want.push_back(" ");
  want.push_back(place(place("", 24, "       0.00        0.00 "), 70, "      0.00"));
  want.push_back(" ");
  // Without the company name the specimen leaves all eight lines of the company block empty, the
  // code included.
  for (int i = 0; i < 8; ++i) want.push_back("");
  want.push_back(place(place(place("", 45, "07/15/89"), 55, "000000"), 64, "********$0.00"));
  want.push_back("");
  want.push_back(place("", 15, kVoidText));
  want.push_back("VOID VOID VOID VOID VOID");
  for (int i = 0; i < 9; ++i) want.push_back("");
  EXPECT_EQ(r.printer.lines, want);
}

}  // namespace
}  // namespace payrun
