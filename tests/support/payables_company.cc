/*
 * Holds the records of the payment-cycle company as a fixed list of loads, with the accounting
 * method as its one variable part. Each entry pairs the arguments for apdata with the JSON lines
 * it reads.
 */
#include "tests/support/payables_company.h"

namespace testsupport {

// The method is pasted into the JSON unescaped, so it must hold no quote or backslash. The records
// refer to each other by key: invoices name their VendorKey, INVDESC names voucher 000020, and
// CHKXREF leads from account 1010 to the BANK1 of CHKACCT. A key changed in one place must change
// in the others.
std::vector<RecordLoad> payablesCompany(const std::string& accounting_method) {
  // The line ends stand outside the raw strings, where \n is an escape and not two characters. The
  // period end is written month first (073189), the invoice dates year first (890701), and an
  // invoice without a discount has the DiscountDate 000000.
  return {
      {{"load", "APNAME", "--replace"},
       R"({"RecordKey": "ONEREC", "CompanyName": "ACME WIDGET COMPANY", "AccountingMethod": ")" + accounting_method +
           "\"}\n"},
      {{"load", "APACCTS", "--replace"},
       R"({"RecordKey": "ONEREC", "AccountNo1": "1010", "AccountTitle1": "OPERATING CASH", )"
       R"("AccountNo5": "2000", "AccountTitle5": "ACCOUNTS PAYABL", "AccountNo6": "4900", )"
       R"("AccountTitle6": "PURCH DISCOUNTS", "AccountNo7": "1300", "AccountTitle7": "PREPAID EXPENSE"})" "\n"},
      {{"load", "NAMEGL", "--replace"}, R"({"RecordKey": "ONEREC", "PeriodEndDate": "073189", "JournalSource": "AP"})" "\n"},
      {{"load", "CHKXREF"},
       R"({"CompanyCode": "ACME", "XrefCashAccount": "1010", "XrefCashSub": "0000", "CheckBookId": "BANK1"})" "\n"},
      {{"load", "CHKACCT"}, R"({"CheckBookId": "BANK1", "CheckBookBalance": 5000.0})" "\n"},
      {{"load", "VENDOR"}, R"({"VendorKey": "00100", "VendorName": "ACME SUPPLY CO"})" "\n"
                           R"({"VendorKey": "00200", "VendorName": "BAKER PAPER"})" "\n"
                           R"({"VendorKey": "00300", "VendorName": "CARTER OIL"})" "\n"},
      {{"load", "INVOICE"},
       R"({"VendorKey": "00100", "VoucherNo": "000010", "DueDate": "890701", "InvoiceNo": "A-1", "InvoiceAmount": 1000.0, "InvoiceDate": "890601", "DiscountDate": "890720", "DiscountAmount": 20.0, "CashAccount": "1", "CheckDate": "000000"})" "\n"
       R"({"VendorKey": "00100", "VoucherNo": "000020", "DueDate": "890705", "InvoiceNo": "A-2", "InvoiceAmount": 100.0, "InvoiceDate": "890602", "DiscountDate": "000000", "PartialPayAmount": 40.0, "CashAccount": "1", "CheckDate": "000000"})" "\n"
       R"({"VendorKey": "00200", "VoucherNo": "000030", "DueDate": "890710", "InvoiceNo": "B-1", "InvoiceAmount": 300.0, "InvoiceDate": "890603", "DiscountDate": "000000", "CashAccount": "1", "CheckDate": "000000", "Recurring": "B"})" "\n"
       R"({"VendorKey": "00300", "VoucherNo": "000040", "DueDate": "890815", "InvoiceNo": "C-1", "InvoiceAmount": 50.0, "InvoiceDate": "890710", "DiscountDate": "000000", "CashAccount": "1", "CheckDate": "000000"})" "\n"},
      {{"load", "INVDESC"}, R"({"VoucherNo": "000020", "VoucherDescription": "PARTS"})" "\n"},
  };
}

}  // namespace testsupport
