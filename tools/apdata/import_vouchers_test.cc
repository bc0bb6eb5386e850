// apdata import-vouchers on a real installation: the voucher entry's rules on a
// spreadsheet's rows, the whole file one transaction.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"
#include "tools/apdata/apdata_run.h"

namespace {

using testsupport::Installation;
using testsupport::runProcess;

using apdatatest::apdata;

// The 14 columns a plain import row fills, in this order, so the rows appended to it below can be
// counted off by position. pay_status and partial_amount are left out, and imports under this
// header still succeed, so those two are optional.
const std::string kHeader =
    "vendor,invoice_no,invoice_date,amount,due_date,discount_date,discount_amount,cash_account,po,description,"
    "property_company,account,sub,line_amount\r\n";

// Creates the record files and loads two vendors that differ on purpose: 00100 has cash account 2
// to fall back on, 00200 has none. The CSV rows write the vendor as 100 or 200, which the import
// has to pad to the five-digit key.
void prepare(const Installation& inst) {
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  ASSERT_EQ(apdata(inst, {"load", "VENDOR"},
                   "{\"VendorKey\":\"00100\",\"VendorName\":\"ACME SUPPLY CO\",\"VendorCashAccount\":\"2\"}\n"
                   "{\"VendorKey\":\"00200\",\"VendorName\":\"BAKER PAPER\"}\n")
                .exit_code,
            0);
}

TEST(ImportVouchers, ConsecutiveRowsOfOneInvoiceMakeOneVoucherNumberedInFileOrder) {
  Installation inst;
  prepare(inst);
  // Columns in an order of their own; a description quoted for its comma; the first
  // voucher's second row repeats only its vendor and invoice number; a blank cash account
  // takes the vendor's.
  const std::string csv =
      "account,sub,line_amount,vendor,invoice_no,invoice_date,amount,due_date,discount_date,discount_amount,"
      "cash_account,po,description,property_company,pay_status,partial_amount\r\n"
      "5010,0,60.00,100,A-1,07/01/89,100.00,07/31/89,07/10/89,2.00,,PO-1,\"PAPER, TON\u00c9R\",,H,\r\n"
      "6000,0,40.00,100,A-1,,,,,,,,,,,\r\n"
      "5010,,25.50,200,B-7,07/02/89,25.50,08/01/89,,0,1,,REAMS,,,10\r\n";
  // Columns are matched by header name, since this header's order differs from kHeader's. The
  // second row leaves the voucher's shared columns blank, which means "as in the first row" and
  // not a conflicting value.
  const auto r = apdata(inst, {"import-vouchers"}, csv);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "000010\n000020\n");
  // Values are compared in their stored form: 07/31/89 becomes 890731, a blank discount date
  // becomes 000000, and vendor 100 becomes 00100. Voucher 000010 shows cash account 2 taken from
  // its vendor, while 000020 keeps the 1 its row gave.
  EXPECT_EQ(apdata(inst, {"dump", "INVOICE"}).out,
            "{\"VendorKey\":\"00100\",\"VoucherNo\":\"000010\",\"DueDate\":\"890731\",\"InvoiceNo\":\"A-1\","
            "\"InvoiceAmount\":100.0,\"InvoiceDate\":\"890701\",\"DiscountDate\":\"890710\",\"DiscountAmount\":2.0,"
            "\"PartialPayAmount\":0.0,\"CashAccount\":\"2\",\"CheckNo\":\"\",\"CheckDate\":\"000000\",\"PoNumber\":\"PO-1\","
            "\"InvoicePosted\":\"\",\"PayStatus\":\"H\",\"SplitAmount\":0.0,\"PaymentPosted\":\"\",\"PaidToDate\":0.0,"
            "\"Recurring\":\"\",\"PostingStamp\":\"\"}\n"
            "{\"VendorKey\":\"00200\",\"VoucherNo\":\"000020\",\"DueDate\":\"890801\",\"InvoiceNo\":\"B-7\","
            "\"InvoiceAmount\":25.5,\"InvoiceDate\":\"890702\",\"DiscountDate\":\"000000\",\"DiscountAmount\":0.0,"
            "\"PartialPayAmount\":10.0,\"CashAccount\":\"1\",\"CheckNo\":\"\",\"CheckDate\":\"000000\",\"PoNumber\":\"\","
            "\"InvoicePosted\":\"\",\"PayStatus\":\"\",\"SplitAmount\":0.0,\"PaymentPosted\":\"\",\"PaidToDate\":0.0,"
            "\"Recurring\":\"\",\"PostingStamp\":\"\"}\n");
  EXPECT_EQ(apdata(inst, {"dump", "INVDESC"}).out,
            "{\"VoucherNo\":\"000010\",\"VoucherDescription\":\"PAPER, TON\u00c9R\"}\n"
            "{\"VoucherNo\":\"000020\",\"VoucherDescription\":\"REAMS\"}\n");
  // One distribution record per CSV row, in row order. A sub of 0 and a blank sub are both stored
  // as 0000, and the 60.00 and 40.00 lines together make up the 100.00 of invoice A-1.
  EXPECT_EQ(apdata(inst, {"dump", "APDISTR"}).out,
            "{\"VoucherNo\":\"000010\",\"DistAccount\":\"5010\",\"DistSub\":\"0000\",\"DistAmount\":60.0,\"DistFlag\":\"\"}\n"
            "{\"VoucherNo\":\"000010\",\"DistAccount\":\"6000\",\"DistSub\":\"0000\",\"DistAmount\":40.0,\"DistFlag\":\"\"}\n"
            "{\"VoucherNo\":\"000020\",\"DistAccount\":\"5010\",\"DistSub\":\"0000\",\"DistAmount\":25.5,\"DistFlag\":\"\"}\n");
}

// New numbers are multiples of ten above the highest on file. With 000121 the next is 000130;
// adding ten would give 000131, which is why the fixture does not stop at 000120. The "HEADR "
// record has letters where a number belongs and sorts after the digits in ASCII, so it must not
// count as the highest.
TEST(ImportVouchers, NumbersFollowTheHighestOnFileAndTheHeaderRecordIsLeftAside) {
  Installation inst;
  prepare(inst);
  ASSERT_EQ(apdata(inst, {"load", "INVOICE"},
                   "{\"VendorKey\":\"00200\",\"VoucherNo\":\"000120\",\"InvoiceNo\":\"OLD\"}\n"
                   "{\"VendorKey\":\"00200\",\"VoucherNo\":\"000121\",\"InvoiceNo\":\"OLD\"}\n"
                   "{\"VoucherNo\":\"HEADR \"}\n")
                .exit_code,
            0);
  const auto r = apdata(inst, {"import-vouchers"},
                        kHeader + "100,X-1,07/01/89,10,07/31/89,,0,,,,,5010,0,10\r\n"
                                  "100,X-2,07/01/89,20,07/31/89,,0,,,,,5010,0,20\r\n"
                                  "100,X-3,07/01/89,30,07/31/89,,0,,,,,5010,0,30\r\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "000130\n000140\n000150\n");
}

// A file of 3000 vouchers of two lines each with a bad row in the middle: the
// message names its row and column, and not one record is written.
TEST(ImportVouchers, ABadRowInTheMiddleOfALargeFileWritesNothing) {
  // The 1499 good vouchers before the bad one are what make this a test of the transaction: an
  // import that wrote as it went would leave them behind.
  Installation inst;
  prepare(inst);
  std::string csv = kHeader;
  for (int v = 1; v <= 3000; ++v) {
    // Both rows of voucher 1500 carry the impossible date, yet the message names row 3000 and not
    // 3001, because a voucher's shared values are reported at its first row.
    const std::string date = v == 1500 ? "02/30/89" : "07/01/89";
    // Each row repeats all the shared columns, which is allowed as long as they agree. The lines
    // of 10.00 and 20.00 add up to the 30.00 amount, so the date is the only thing wrong.
    const std::string head = "100,INV-" + std::to_string(v) + "," + date + ",30.00,07/31/89,,0,1,,";
    csv += head + ",,5010,0000,10.00\r\n" + head + ",,6000,0000,20.00\r\n";
  }
  const auto r = apdata(inst, {"import-vouchers"}, csv);
  EXPECT_EQ(r.exit_code, 1);
  // Voucher v begins at row 2v, after the header row and two rows of each voucher before it.
  EXPECT_EQ(r.err, "apdata: row 3000, column invoice_date: The invoice date is not a day of the calendar. "
                   "Nothing was written.\n");
  // Voucher numbers must not be printed for vouchers that were not kept.
  EXPECT_EQ(r.out, "");
  for (const char* file : {"INVOICE", "INVDESC", "APDISTR"}) EXPECT_EQ(apdata(inst, {"dump", file}).out, "") << file;
}

TEST(ImportVouchers, RefusedRowsAreNamedByRowAndColumn) {
  // Each case holds the rows after the header and the message without its prefix and closing
  // sentence. A wrong total is reported at the voucher's first row (6 + 3 = 9 against 10 leaves
  // 1.00), a wrong line at its own row. X-1 returning after Y-1 is not consecutive, so it starts a
  // new voucher and is refused against 000010, which exists only within this same import. The
  // unclosed quote is named by column position, 2, instead of by column name.
  struct Case {
    std::string rows;
    std::string message;
  } cases[] = {
      {"999,X-1,07/01/89,10,07/31/89,,0,,,,,5010,0,10\r\n",
       "row 2, column vendor: Vendor 00999 is not on file."},
      {"100,X-1,07/01/89,10,07/31/89,,0,,,,,5010,0,6\r\n100,X-1,,,,,,,,,,6000,0,3\r\n",
       "row 2, column amount: The lines add up to 9.00, not 10.00: 1.00 still to distribute."},
      {"100,X-1,07/01/89,10,07/31/89,,0,,,,,5010,0,6\r\n100,X-1,,,,,,,,,,6000,0,4x\r\n",
       "row 3, column line_amount: Line 2: the amount is not an amount (1234.56)."},
      {"100,X-1,07/01/89,10,07/31/89,,0,,,,,5010,0,6\r\n100,X-1,07/02/89,,,,,,,,,6000,0,4\r\n",
       "row 3, column invoice_date: differs from row 2 of the same voucher."},
      {"100,X-1,07/01/89,10,07/31/89,,0,,,,,5010,0,10\r\n200,Y-1,07/01/89,5,07/31/89,,0,,,,,5010,0,5\r\n"
       "100,X-1,07/01/89,10,07/31/89,,0,,,,,5010,0,10\r\n",
       "row 4, column invoice_no: invoice X-1 of vendor 00100 is on file as voucher 000010."},
      {"100,X-1,07/01/89,10,07/31/89,,0,7,,,,5010,0,10\r\n", "row 2, column cash_account: The cash account is not 1 to 4."},
      {"100,X-1,07/01/89,10,07/31/89,,0,,,,,5010,0,10,9\r\n", "row 2, column -: the row has 15 fields, the header row 14."},
      {"100,X-1,07/01/89,10,07/31/89,,0,,,\u20ac,,5010,0,10\r\n",
       "row 2, column description: holds a character the records cannot keep (above U+00FF)."},
      {"100,\"X-1,07/01/89,10\r\n", "row 2, column 2: a quoted field is never closed; nothing was written"},
  };
  // A fresh installation per case keeps the expected texts independent of order, and lets the dump
  // at the end prove that this case alone wrote no invoice.
  for (const Case& c : cases) {
    Installation inst;
    prepare(inst);
    const auto r = apdata(inst, {"import-vouchers"}, kHeader + c.rows);
    EXPECT_EQ(r.exit_code, 1) << c.rows;
    // The unclosed-quote message already ends with its own "nothing was written", so only the
    // newline is added to it.
    const std::string expected = c.message.find("nothing was written") == std::string::npos
                                     ? "apdata: " + c.message + " Nothing was written.\n"
                                     : "apdata: " + c.message + "\n";
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(apdata(inst, {"dump", "INVOICE"}).out, "") << c.rows;
  }
}

// The first two headers also lack needed columns, so their expected messages fix the precedence:
// an unknown or repeated name is reported before a missing one. The third stops at invoice_date,
// the first column of kHeader it does not name.
TEST(ImportVouchers, TheHeaderRowNamesKnownColumnsOnceAndEveryColumnNeeded) {
  Installation inst;
  prepare(inst);
  EXPECT_EQ(apdata(inst, {"import-vouchers"}, "vendor,invoice_no,colour\r\n").err,
            "apdata: row 1, column colour: not a column of the voucher import. Nothing was written.\n");
  EXPECT_EQ(apdata(inst, {"import-vouchers"}, "vendor,vendor\r\n").err,
            "apdata: row 1, column vendor: named twice. Nothing was written.\n");
  EXPECT_EQ(apdata(inst, {"import-vouchers"}, "vendor,invoice_no\r\n").err,
            "apdata: row 1, column invoice_date: missing from the header row. Nothing was written.\n");
}

TEST(ImportVouchers, ASingleFundCompanyNeedsEachLinesPropertyCompany) {
  Installation inst("FUND1");
  prepare(inst);
  // LORNFILE is the company list that property_company is checked against; PROP1 is its one entry,
  // so PROP9 below has to be refused.
  ASSERT_EQ(apdata(inst, {"load", "LORNFILE"}, "{\"CompanyCode\":\"PROP1\"}\n").exit_code, 0);
  const auto refused =
      apdata(inst, {"import-vouchers"}, kHeader + "100,R-1,07/01/89,30,07/31/89,07/10/89,3,,,ROOF,PROP9,5000,0,30\r\n");
  EXPECT_EQ(refused.err,
            "apdata: row 2, column property_company: Property/company PROP9 is not in the company list. "
            "Nothing was written.\n");
  // This runs in the same installation as the refused import and still gets 000010, so a refusal
  // uses up no number. The second row leaves the voucher's columns blank but names PROP1 again,
  // since the property company belongs to the line and not to the voucher.
  const auto r = apdata(inst, {"import-vouchers"},
                        kHeader + "100,R-1,07/01/89,30,07/31/89,07/10/89,3,,,ROOF,PROP1,5000,0,10\r\n"
                                  "100,R-1,,,,,,,,,PROP1,6000,0,20\r\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "000010\n");
  // The voucher's discount of 3 is shared out in proportion to the line amounts: 3 x 10 / 30 =
  // 1.00 and 3 x 20 / 30 = 2.00. Here the lines go to SFDISTR, each with its company and vendor.
  EXPECT_EQ(apdata(inst, {"dump", "SFDISTR"}).out,
            "{\"CompanyCode\":\"PROP1\",\"VoucherNo\":\"000010\",\"DistAccount\":\"5000\",\"DistSub\":\"0000\","
            "\"DistAmount\":10.0,\"DistDiscount\":1.0,\"VendorKey\":\"00100\",\"DistReference\":\"\",\"DistMark\":\"\"}\n"
            "{\"CompanyCode\":\"PROP1\",\"VoucherNo\":\"000010\",\"DistAccount\":\"6000\",\"DistSub\":\"0000\","
            "\"DistAmount\":20.0,\"DistDiscount\":2.0,\"VendorKey\":\"00100\",\"DistReference\":\"\",\"DistMark\":\"\"}\n");
}

}  // namespace
