// Vouchers entered on VOUCHENT's screen go through the payment cycle like loaded
// ones: PRESELCT selects the one due and leaves the one held, PAYRUN pays it and
// starts PAYLOG, whose register lists it, and GLPOST posts its invoice and payment.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::runProcess;

// Programs are started by their full path under this folder, because runProcess does not search
// PATH.
const fs::path kBin = AP_BIN_DIR;

// One installation and the two ways to act on it. apdata() expects success and hands back the
// output, while run() plays a key script to a screen program and leaves its exit code for the test
// to judge.
class Company {
 public:
  // The extra text is a table of its own, and it lands after the plain keys of the settings file,
  // so those keys stay at the top level.
  Company() : inst_("ACME", "[glpost]\nposting_date = \"890731\"\nexpense_mode = 0\npayment_mode = 1\n") {}

  std::string apdata(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), (kBin / "apdata").string());
    const auto r = runProcess(args, input, inst_.env());
    // The program path was put in front, so args[1] is the apdata command. EXPECT is used because
    // a fatal assertion cannot return from a function with a result.
    EXPECT_EQ(r.exit_code, 0) << args[1] << ": " << r.err;
    return r.out;
  }

  int run(const std::string& program, const std::string& keys) {
    const fs::path key_file = inst_.root() / ("keys-" + program + ".txt");
    // The stream is a temporary that closes at the end of the statement, so the keys are on disk
    // before the program starts. File names carry the program's name, which keeps the scripts of
    // one test apart.
    std::ofstream(key_file) << keys;
    auto env = inst_.env();
    env["AP_KEYS"] = key_file.string();
    env["AP_SCREEN"] = (inst_.root() / ("screens-" + program + ".txt")).string();
    return runProcess({(kBin / program).string()}, "", env, inst_.root()).exit_code;
  }

  const testsupport::Installation& inst() const { return inst_; }

 private:
  testsupport::Installation inst_;
};

TEST(VoucherEntryCycle, AnEnteredVoucherIsSelectedPaidReportedAndPosted) {
  Company c;
  c.apdata({"init"});
  // init has already given the one-record files their record, so loading them takes --replace.
  // VENDOR starts empty and does not need it.
  c.apdata({"load", "APNAME", "--replace"}, R"({"RecordKey": "ONEREC", "CompanyName": "ACME WIDGET COMPANY", "AccountingMethod": "A"})" "\n");
  c.apdata({"load", "APACCTS", "--replace"},
           R"({"RecordKey": "ONEREC", "AccountNo1": "1010", "AccountTitle1": "OPERATING CASH", "AccountNo5": "2000", )"
           R"("AccountTitle5": "ACCOUNTS PAYABL", "AccountNo6": "4900", "AccountTitle6": "PURCH DISCOUNTS"})" "\n");
  c.apdata({"load", "NAMEGL", "--replace"}, R"({"RecordKey": "ONEREC", "PeriodEndDate": "073189", "JournalSource": "AP"})" "\n");
  c.apdata({"load", "VENDOR"}, R"({"VendorKey": "00100", "VendorName": "ACME SUPPLY CO", "VendorCashAccount": "1"})" "\n");

  // E-1 of 250.00, due 07/10/89, over 6100 and 6200; E-2 of 80.00 on hold.
  const std::string head = "<Enter><Enter><Enter><Enter><Enter><Enter>";
  // A date is typed without Enter: 070189250 is the date 07/01/89 followed by the amount 250. The
  // lines of 150 and 100 add up to that amount.
  ASSERT_EQ(c.run("VOUCHENT", "A100<Enter>E-1<Enter>070189250<Enter>071089" + head +
                                  "<Enter><Enter>6100<Enter>150<Enter>6200<Enter>100<Enter><Enter><F10>"
                                  "A100<Enter>E-2<Enter>07028980<Enter>071089<Enter><Enter><Enter><Enter><Enter><Enter>H<Enter>"
                                  "6100<Enter>80<Enter><Enter><F10><Esc>"),
            0);
  // The first and last place of the hold status agree when no more than one voucher carries it.
  ASSERT_EQ(c.apdata({"dump", "INVOICE"}).find("\"PayStatus\":\"H\""), c.apdata({"dump", "INVOICE"}).rfind("\"PayStatus\":\"H\""));

  // PRESELCT: all invoices of cash account 1 due by today, report to PRE.OUT, print the
  // checks: PAYRUN from check 1001 to CHECKS.OUT, confirmed, then PAYLOG's register.
  ASSERT_EQ(c.run("PRESELCT", "1<Enter>1<Enter><Enter><Enter>D<Enter>PRE<Enter>1<Enter>"
                              "1<Enter>N<Enter><Enter>N<Enter>N<Enter>1001<Enter>D<Enter>CHECKS<Enter>Y<Enter>1<Enter>"
                              "1<Enter>071589<Enter>071589<Enter>D<Enter>REG<Enter><Esc>"),
            0);
  // Posting comes last, as it needs both the entered vouchers and the payment. The dump below
  // shows what it marks: InvoicePosted on both vouchers, PaymentPosted on the paid one.
  ASSERT_EQ(c.run("GLPOST", "x"), 0);

  // Both vouchers fall due on the same day, so the hold status is what kept E-2 from being paid.
  // The check date is the 07/15/89 typed above, and the posting stamp is the fixed time from the
  // settings file, which lets the whole dump be compared exactly.
  EXPECT_EQ(c.apdata({"dump", "INVOICE"}),
            "{\"VendorKey\":\"00100\",\"VoucherNo\":\"000010\",\"DueDate\":\"890710\",\"InvoiceNo\":\"E-1\","
            "\"InvoiceAmount\":250.0,\"InvoiceDate\":\"890701\",\"DiscountDate\":\"000000\",\"DiscountAmount\":0.0,"
            "\"PartialPayAmount\":0.0,\"CashAccount\":\"1\",\"CheckNo\":\"001001\",\"CheckDate\":\"890715\",\"PoNumber\":\"\","
            "\"InvoicePosted\":\"D\",\"PayStatus\":\"S\",\"SplitAmount\":0.0,\"PaymentPosted\":\"P\",\"PaidToDate\":250.0,"
            "\"Recurring\":\"\",\"PostingStamp\":\"10:15:30\"}\n"
            "{\"VendorKey\":\"00100\",\"VoucherNo\":\"000020\",\"DueDate\":\"890710\",\"InvoiceNo\":\"E-2\","
            "\"InvoiceAmount\":80.0,\"InvoiceDate\":\"890702\",\"DiscountDate\":\"000000\",\"DiscountAmount\":0.0,"
            "\"PartialPayAmount\":0.0,\"CashAccount\":\"1\",\"CheckNo\":\"\",\"CheckDate\":\"000000\",\"PoNumber\":\"\","
            "\"InvoicePosted\":\"D\",\"PayStatus\":\"H\",\"SplitAmount\":0.0,\"PaymentPosted\":\"\",\"PaidToDate\":0.0,"
            "\"Recurring\":\"\",\"PostingStamp\":\"10:15:30\"}\n");
  // The name REG typed in the script becomes REG.OUT in the company folder.
  const std::string reg = readFile(c.inst().companyDir() / "REG.OUT");
  EXPECT_NE(reg.find("001001"), std::string::npos) << reg;
  EXPECT_NE(reg.find("250.00"), std::string::npos) << reg;
  // The journal: the invoices' expense lines and the payment, each for its amount.
  const std::string journal = c.apdata({"dump", "JOURTRAN"});
  // Each account only has to appear somewhere in the journal, in any order: 6100 and 6200 from the
  // lines of E-1, and 1010, the operating cash account.
  for (const char* posted : {"\"JournalAccount\":\"6100\",\"JournalSub\":\"0000\",\"JournalEntryNo2\":",
                             "\"JournalAccount\":\"6200\"", "\"JournalAccount\":\"1010\""})
    EXPECT_NE(journal.find(posted), std::string::npos) << posted << "\n" << journal;
}

}  // namespace
