// Voiding recorded checks over whole runs of the real programs on a real store:
// the payment cycle pays three vouchers of ACME SUPPLY and BAKER PAPER, CHKVOID
// voids a check, and the vouchers, the check book, the void records, the ledger's
// reversal, the register and the reissue through PRESELCT and PAYRUN are checked
// against values worked out by hand; a kill at every write of a void and the
// restart leave the books either before or after the void.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/support/fault_walk.h"
#include "tests/support/payables_company.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::readFile;
using testsupport::runProcess;

const fs::path kBin = AP_BIN_DIR;

const std::string kCheckBookLink = "checkbook_link = true\n";
const std::string kLedger = "[glpost]\nposting_date = \"890731\"\nexpense_mode = 0\npayment_mode = 1\n";

// PRESELCT: mode 1, cash account 1, due and discount dates of today, the report to
// PRE.OUT, "1. Print A/P checks."; PAYRUN: cash account 1, no company name, check
// date CHECKDATE, no restart, no alignment, checks from FIRST to CHECKS.OUT, "Y",
// "2. Return to the menu.".
std::string cycleKeys(const std::string& check_date, const std::string& first) {
  return "1<Enter>1<Enter><Enter><Enter>D<Enter>PRE<Enter>1<Enter>1<Enter>N<Enter>" + check_date +
         "<Enter>N<Enter>N<Enter>" + first + "<Enter>D<Enter>CHECKS<Enter>Y<Enter>2<Enter>";
}
// CHKVOID: cash account 1, the check, the void date 07/20/89 and the reason, "Y",
// then Esc at the next cash account.
std::string voidKeys(const std::string& check_no, const std::string& void_date = "072089") {
  return "1<Enter>" + check_no + "<Enter>" + void_date + "<Enter>LOST IN THE MAIL<Enter>Y<Enter><Esc>";
}
// The bank's positive pay file into out/positive-pay (the installation fixes the time
// of day at 10:15:30, which names it).
const char* kPositivePay = "[positive_pay]\nfolder = \"out/positive-pay\"\n";
const std::string kRegister = "1<Enter>070189<Enter>073189<Enter>D<Enter>REG<Enter><Esc>";

// The payables company (tests/support/payables_company.h), 000020's distribution
// split 60.00/40.00 over 6100 and 6150. Paid on 07/15/89: check 1001 to ACME SUPPLY
// 980.00 + 40.00 (part 000021), check 1002 to BAKER PAPER 300.00.
class Company {
 public:
  explicit Company(const std::string& method = "A", bool positive_pay = false, bool check_book = true)
      : inst_("ACME", (check_book ? kCheckBookLink : "") + kLedger + (positive_pay ? kPositivePay : "")),
        method_(method) {
    if (positive_pay) fs::create_directories(positivePayFolder());
  }

  std::string apdata(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), (kBin / "apdata").string());
    const auto r = runProcess(args, input, inst_.env());
    EXPECT_EQ(r.exit_code, 0) << args[1] << ": " << r.err;
    return r.out;
  }

  int run(const std::string& program, const std::string& keys, testsupport::Environment extra = {}) {
    const fs::path key_file = inst_.root() / ("keys-" + std::to_string(++runs_) + ".txt");
    std::ofstream(key_file) << keys;
    auto env = inst_.env();
    env["AP_KEYS"] = key_file.string();
    env["AP_SCREEN"] = screens().string();
    env.merge(extra);
    const auto r = runProcess({(kBin / program).string()}, "", env, inst_.root());
    last_err_ = r.err;
    return r.exit_code;
  }
  void operatorRun(const std::string& program, const std::string& keys) {
    EXPECT_EQ(run(program, keys), 0) << program << ": " << last_err_;
  }

  // `more` runs before the cycle: vouchers of a test's own.
  void load(const std::function<void(Company&)>& more = {}) {
    apdata({"init"});
    for (const auto& l : testsupport::payablesCompany(method_)) apdata(l.args, l.input);
    if (more) more(*this);
    apdata({"load", "APDISTR"},
           R"({"VoucherNo": "000010", "DistAccount": "6100", "DistSub": "0000", "DistAmount": 1000.0})" "\n"
           R"({"VoucherNo": "000020", "DistAccount": "6100", "DistSub": "0000", "DistAmount": 60.0})" "\n"
           R"({"VoucherNo": "000020", "DistAccount": "6150", "DistSub": "0000", "DistAmount": 40.0})" "\n"
           R"({"VoucherNo": "000030", "DistAccount": "6200", "DistSub": "0000", "DistAmount": 300.0})" "\n"
           R"({"VoucherNo": "000040", "DistAccount": "6300", "DistSub": "0000", "DistAmount": 50.0})" "\n");
    operatorRun("PRESELCT", cycleKeys("", "1001"));
  }

  void copyFrom(const Company& other) { inst_.copyDrivesFrom(other.inst_); }

  // The records of a file by their key fields.
  std::map<std::string, json> records(const std::string& file, const std::string& key_field) {
    std::map<std::string, json> all;
    std::istringstream lines(apdata({"dump", file}));
    for (std::string line; std::getline(lines, line);) {
      const json j = json::parse(line);
      all[j[key_field].get<std::string>()] = j;
    }
    return all;
  }
  std::vector<json> lines(const std::string& file) {
    std::vector<json> all;
    std::istringstream in(apdata({"dump", file}));
    for (std::string line; std::getline(in, line);) all.push_back(json::parse(line));
    return all;
  }
  double balance() { return lines("CHKACCT").at(0)["CheckBookBalance"].get<double>(); }

  // The journal's cents by account, and by account for one description.
  std::map<std::string, long> journal(const std::string& description = "") {
    std::map<std::string, long> cents;
    for (const json& e : lines("JOURTRAN"))
      if (description.empty() || e["JournalDescription"] == description)
        cents[e["JournalAccount"].get<std::string>()] += std::lround(e["JournalAmount"].get<double>() * 100);
    return cents;
  }

  // What a void changes and what it must leave alone, the bank's files included.
  std::string books() {
    std::string all;
    for (const char* f : {"INVOICE", "INVDESC", "APDISTR", "CHKACCT", "CHKTRAN", "VOIDCHK", "VOIDVCH", "VOIDDIST",
                          "JOURTRAN", "CHKFILE.1"})
      all += std::string("== ") + f + "\n" + apdata({"dump", f});
    if (fs::exists(positivePayFolder())) {
      std::set<fs::path> files;
      for (const auto& e : fs::directory_iterator(positivePayFolder())) files.insert(e.path());
      for (const fs::path& f : files) all += "== " + f.filename().string() + "\n" + readFile(f);
    }
    return all;
  }

  fs::path positivePayFolder() const { return inst_.root() / "out" / "positive-pay"; }

  fs::path root() const { return inst_.root(); }
  fs::path screens() const { return inst_.root() / "screens.txt"; }
  fs::path companyDir() const { return inst_.companyDir(); }
  const std::string& lastError() const { return last_err_; }

 private:
  testsupport::Installation inst_;
  std::string method_;
  std::string last_err_;
  int runs_ = 0;
};

long sum(const std::map<std::string, long>& cents) {
  long total = 0;
  for (const auto& [account, amount] : cents) total += amount;
  return total;
}

class CheckVoid : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    accrual_ = new Company("A");
    accrual_->load();
    cash_ = new Company("C");
    cash_->load();
  }
  static void TearDownTestSuite() {
    delete accrual_;
    delete cash_;
  }
  static Company* accrual_;
  static Company* cash_;
};
Company* CheckVoid::accrual_ = nullptr;
Company* CheckVoid::cash_ = nullptr;

TEST_F(CheckVoid, AFullPaymentWithoutDiscountIsOpenAgainAndItsAmountBackInTheCheckBook) {
  Company c;
  c.copyFrom(*accrual_);
  c.operatorRun("CHKVOID", voidKeys("1002"));
  auto v = c.records("INVOICE", "VoucherNo");
  EXPECT_EQ(v["000030"]["CheckNo"], "");
  EXPECT_EQ(v["000030"]["CheckDate"], "000000");
  EXPECT_EQ(v["000030"]["PaidToDate"], 0.0);
  EXPECT_EQ(v["000030"]["PayStatus"], "S") << "the status the payment left alone";
  EXPECT_EQ(v["000010"]["CheckNo"], "001001") << "the other check stays";
  // 5,000.00 - 1,020.00 - 300.00 + 300.00.
  EXPECT_DOUBLE_EQ(c.balance(), 3980.0);
  const auto tran = c.lines("CHKTRAN");
  ASSERT_EQ(tran.size(), 3u) << "the check's own record stays beside the void's";
  const json& t = tran[2];
  EXPECT_EQ(t["TranReference"], "VOID");
  EXPECT_EQ(t["TranAmount"], 300.0);
  EXPECT_EQ(t["TranDate"], "89 720");
  EXPECT_EQ(t["TranCheckNo"], "    1002");
  EXPECT_EQ(t["TranPayee"], "BAKER PAPER");
  const auto voids = c.lines("VOIDCHK");
  ASSERT_EQ(voids.size(), 1u);
  EXPECT_EQ(voids[0], json::parse(R"({"VoidCashAccount":"1","CheckNo":"001002","CheckDate":"890715",)"
                                  R"("VoidDate":"890720","VendorKey":"00200","Payee":"BAKER PAPER","CheckAmount":300.0,)"
                                  R"("VoidReason":"LOST IN THE MAIL","VoucherCount":1,"CheckBookId":"BANK1",)"
                                  R"("CheckBookState":"P","ReversalState":"N","ReversalStamp":"",)"
                                  R"("PositivePayState":"N","PositivePayStamp":""})"));
  const auto line = c.lines("VOIDVCH");
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0]["VoucherNo"], "000030");
  EXPECT_EQ(line[0]["ReopenedHow"], "W");
  EXPECT_EQ(line[0]["NetPaid"], 300.0);
}

TEST_F(CheckVoid, ACheckOfTwoVouchersWithADiscountAndAPartOpensBothAndJoinsThePartBack) {
  Company c;
  c.copyFrom(*accrual_);
  c.operatorRun("CHKVOID", voidKeys("1001"));
  auto v = c.records("INVOICE", "VoucherNo");
  EXPECT_EQ(v.count("000021"), 0u) << "the part is joined back";
  EXPECT_EQ(v["000010"]["PaidToDate"], 0.0);
  EXPECT_EQ(v["000010"]["CheckNo"], "");
  EXPECT_EQ(v["000020"]["PaidToDate"], 0.0);
  EXPECT_EQ(v["000020"]["PartialPayAmount"], 40.0) << "the part payment is to be made again";
  EXPECT_EQ(v["000020"]["SplitAmount"], 0.0);
  EXPECT_EQ(v["000020"]["PayStatus"], "S");
  EXPECT_EQ(c.records("INVDESC", "VoucherNo").count("000021"), 0u);
  // 3,680.00 + 980.00 + 40.00.
  EXPECT_DOUBLE_EQ(c.balance(), 4700.0);
  const auto line = c.lines("VOIDVCH");
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(line[0]["VoucherNo"], "000010");
  EXPECT_EQ(line[0]["DiscountTaken"], 20.0);
  EXPECT_EQ(line[0]["NetPaid"], 980.0);
  EXPECT_EQ(line[1]["VoucherNo"], "000021");
  EXPECT_EQ(line[1]["ReopenedHow"], "J");
  EXPECT_EQ(line[1]["ReopenedVoucherNo"], "000020");
  EXPECT_EQ(c.lines("VOIDCHK").at(0)["CheckAmount"], 1020.0);
  // The aged trial balance of 07/31/89 (vendor key order, detail, to AGED.OUT) has
  // both vouchers open in full again; with no aging periods set up every age above
  // 0 days falls in the last column.
  c.operatorRun("AGING", "073189<Enter>N<Enter>Y<Enter>K<Enter>D<Enter>AGED<Enter>");
  const std::string aged = readFile(c.companyDir() / "AGED.OUT");
  EXPECT_NE(aged.find("Total-     1,100.00        0.00        0.00        0.00    1,100.00"), std::string::npos) << aged;
}

// Accrual. The posting of the cycle: expenses 6100 1,060.00, 6150 40.00, 6200
// 300.00, 6300 50.00; cash 1010 -1,320.00; discount 4900 -20.00; A/P 2000 -110.00
// (-1,450.00 booked, +1,340.00 paid). The void of check 1001 reverses its payment on
// 07/20/89: cash +1,020.00, discount +20.00, A/P -1,040.00; so the ledger holds what
// it would without check 1001: A/P -1,150.00 open, cash -300.00. The invoices and
// their payments were posted in one run, where no A/P entry of 000010 stands; the
// reversal's A/P credit opens the payable all the same.
TEST_F(CheckVoid, APostedPaymentIsReversedOnceByTheNextPostingAsIfTheCheckWasNeverPrinted) {
  Company c;
  c.copyFrom(*accrual_);
  c.operatorRun("GLPOST", "x");
  const auto posted = c.journal();
  EXPECT_EQ(posted, (std::map<std::string, long>{{"1010", -132000}, {"2000", -11000}, {"4900", -2000},
                                                 {"6100", 106000}, {"6150", 4000}, {"6200", 30000}, {"6300", 5000}}));
  c.operatorRun("CHKVOID", voidKeys("1001"));
  EXPECT_EQ(c.lines("VOIDCHK").at(0)["ReversalState"], "W");
  auto v = c.records("INVOICE", "VoucherNo");
  EXPECT_EQ(v["000010"]["PaymentPosted"], "");
  EXPECT_EQ(v["000010"]["InvoicePosted"], "D") << "the invoice stays booked";
  c.operatorRun("GLPOST", "x");
  EXPECT_EQ(c.journal("Void check 001001"),
            (std::map<std::string, long>{{"1010", 102000}, {"2000", -104000}, {"4900", 2000}}));
  for (const json& e : c.lines("JOURTRAN"))
    if (e["JournalDescription"] == "Void check 001001") {
      EXPECT_EQ(e["JournalDate"], "890720");
      EXPECT_EQ(e["JournalReference"], "01001");
    }
  EXPECT_EQ(c.journal(), (std::map<std::string, long>{{"1010", -30000}, {"2000", -115000}, {"4900", 0},
                                                      {"6100", 106000}, {"6150", 4000}, {"6200", 30000},
                                                      {"6300", 5000}}));
  EXPECT_EQ(sum(c.journal()), 0);
  EXPECT_EQ(c.lines("VOIDCHK").at(0)["ReversalState"], "P");
  const size_t entries = c.lines("JOURTRAN").size();
  c.operatorRun("GLPOST", "x");
  EXPECT_EQ(c.lines("JOURTRAN").size(), entries) << "a reversal is posted once";
}

// Accrual, a payment made before its invoice date: CARTER OIL's 000050 of 200.00,
// dated 08/05/89, due 07/10/89, is paid on check 1002 on 07/15/89 (the vendors'
// checks print before BAKER PAPER's check of its own, now 1003). The posting of
// July puts it into pre-paid expense (1300 +200.00, cash -200.00; the voucher "C",
// its invoice not booked); the void takes it out again (1300 -200.00, cash +200.00),
// so pre-paid expense nets to nothing and the invoice waits for its own period.
TEST_F(CheckVoid, APaymentPostedToPrepaidExpenseIsTakenOutOfItAgain) {
  Company c;
  c.load([](Company& co) {
    co.apdata({"load", "INVOICE"},
              R"({"VendorKey": "00300", "VoucherNo": "000050", "DueDate": "890710", "InvoiceNo": "C-2", )"
              R"("InvoiceAmount": 200.0, "InvoiceDate": "890805", "DiscountDate": "000000", "CashAccount": "1", )"
              R"("CheckDate": "000000"})" "\n");
    co.apdata({"load", "APDISTR"},
              R"({"VoucherNo": "000050", "DistAccount": "6300", "DistSub": "0000", "DistAmount": 200.0})" "\n");
  });
  ASSERT_EQ(c.records("INVOICE", "VoucherNo")["000050"]["CheckNo"], "001002");
  c.operatorRun("GLPOST", "x");
  EXPECT_EQ(c.records("INVOICE", "VoucherNo")["000050"]["PaymentPosted"], "C");
  EXPECT_EQ(c.journal()["1300"], 20000);
  c.operatorRun("CHKVOID", voidKeys("1002"));
  auto v = c.records("INVOICE", "VoucherNo");
  EXPECT_EQ(v["000050"]["PaymentPosted"], "");
  EXPECT_EQ(v["000050"]["InvoicePosted"], "");
  c.operatorRun("GLPOST", "x");
  EXPECT_EQ(c.journal("Void check 001002"), (std::map<std::string, long>{{"1010", 20000}, {"1300", -20000}}));
  EXPECT_EQ(c.journal()["1300"], 0);
  EXPECT_EQ(sum(c.journal()), 0);
}

// A payment voided before any posting has nothing to reverse: the first posting
// books the invoices and the one check left.
TEST_F(CheckVoid, APaymentVoidedBeforeThePostingNeedsNoReversal) {
  Company c;
  c.copyFrom(*accrual_);
  c.operatorRun("CHKVOID", voidKeys("1001"));
  EXPECT_EQ(c.lines("VOIDCHK").at(0)["ReversalState"], "N");
  c.operatorRun("GLPOST", "x");
  EXPECT_EQ(c.journal("Void check 001001"), (std::map<std::string, long>{}));
  EXPECT_EQ(c.journal(), (std::map<std::string, long>{{"1010", -30000}, {"2000", -115000}, {"6100", 106000},
                                                      {"6150", 4000}, {"6200", 30000}, {"6300", 5000}}));
}

// Cash method. The posting of the cycle: 000010 expense 6100 +1,000.00, cash
// -980.00, discount -20.00; part 000021 (40.00) takes its 40.00 from the first
// distribution of 000020: 6100 +40.00, cash -40.00; 000030 6200 +300.00, cash
// -300.00. The void of check 1001 takes back the expense of both vouchers with the
// cash and the discount, and opens their invoices again; the reissue on check 1003
// (07/21/89, after the discount date) books them once more.
TEST_F(CheckVoid, UnderTheCashMethodTheReversalTakesTheExpenseBackAndTheReissuePostsItAgain) {
  Company c("C");
  c.copyFrom(*cash_);
  c.operatorRun("GLPOST", "x");
  EXPECT_EQ(c.journal(), (std::map<std::string, long>{{"1010", -132000}, {"4900", -2000}, {"6100", 104000},
                                                      {"6200", 30000}}));
  c.operatorRun("CHKVOID", voidKeys("1001"));
  auto v = c.records("INVOICE", "VoucherNo");
  EXPECT_EQ(v["000010"]["InvoicePosted"], "") << "its expense is reversed with the payment";
  EXPECT_EQ(c.lines("VOIDDIST").size(), 2u);
  c.operatorRun("GLPOST", "x");
  EXPECT_EQ(c.journal("Void check 001001"),
            (std::map<std::string, long>{{"1010", 102000}, {"4900", 2000}, {"6100", -104000}}));
  EXPECT_EQ(c.journal(), (std::map<std::string, long>{{"1010", -30000}, {"4900", 0}, {"6100", 0}, {"6200", 30000}}));
  c.operatorRun("PRESELCT", cycleKeys("072189", "1003"));
  c.operatorRun("GLPOST", "x");
  EXPECT_EQ(c.journal(), (std::map<std::string, long>{{"1010", -134000}, {"4900", 0}, {"6100", 104000},
                                                      {"6200", 30000}}));
}

// The reissue is the ordinary cycle: the reopened vouchers are selected and paid on
// check 1003, the part once more as 000021; the register lists 1001 as void in its
// place, out of the totals.
TEST_F(CheckVoid, TheReopenedVouchersArePaidOnceOnANewCheckAndTheRegisterShowsTheVoid) {
  Company c;
  c.copyFrom(*accrual_);
  c.operatorRun("CHKVOID", voidKeys("1001"));
  c.operatorRun("PRESELCT", cycleKeys("072189", "1003"));
  auto v = c.records("INVOICE", "VoucherNo");
  EXPECT_EQ(v["000010"]["CheckNo"], "001003");
  EXPECT_EQ(v["000010"]["PaidToDate"], 1000.0);
  EXPECT_EQ(v["000021"]["CheckNo"], "001003");
  EXPECT_EQ(v["000021"]["InvoiceAmount"], 40.0);
  EXPECT_EQ(v["000020"]["PaidToDate"], 40.0);
  EXPECT_EQ(v.count("000022"), 0u) << "the part is paid once";
  // 4,700.00 - 1,000.00 (no discount after 07/20) - 40.00.
  EXPECT_DOUBLE_EQ(c.balance(), 3660.0);
  c.operatorRun("PAYLOG", kRegister);
  const std::string reg = readFile(c.companyDir() / "REG.OUT");
  const std::string expected =
      "001001  07/15/89  ACME SUPPLY CO            - 00100\r\n"
      "        VOID 07/20/89  LOST IN THE MAIL                Check Amt    1,020.00\r\n"
      " \r\n"
      "001002  07/15/89  BAKER PAPER               - 00200\r\n"
      "        06/03/89     00003    B-1               300.00        0.00      300.00\r\n"
      "                                           ----------- ----------- -----------\r\n"
      "                           Check Total===>      300.00        0.00      300.00\r\n"
      " \r\n"
      "001003  07/21/89  ACME SUPPLY CO            - 00100\r\n"
      "        06/01/89     00001    A-1             1,000.00        0.00    1,000.00\r\n"
      "        06/02/89     00002    A-2                40.00        0.00       40.00\r\n"
      "                                           ----------- ----------- -----------\r\n"
      "                           Check Total===>    1,040.00        0.00    1,040.00\r\n"
      " \r\n"
      "                                           ----------- ----------- -----------\r\n"
      "                         Company Total===>    1,340.00        0.00    1,340.00\r\n";
  EXPECT_NE(reg.find(expected), std::string::npos) << reg;
}

// Without the check book only the void record still carries a voided check's
// number: the check run refuses to print on it again and names the next free start
// (1001 void, 1002 BAKER PAPER's).
TEST_F(CheckVoid, WithoutTheCheckBookAVoidedNumberIsStillUsed) {
  Company c("A", false, false);
  c.load();
  c.operatorRun("CHKVOID", voidKeys("1001"));
  EXPECT_EQ(c.lines("VOIDCHK").at(0)["CheckBookState"], "N");
  EXPECT_DOUBLE_EQ(c.balance(), 5000.0) << "the check book was not touched";
  std::string reissue = cycleKeys("", "1001");
  reissue.insert(reissue.find("1001<Enter>") + 11, "1003<Enter>");
  c.operatorRun("PRESELCT", reissue);
  EXPECT_NE(readFile(c.screens()).find("Check 1001 is already used. Next free starting number: 1003"), std::string::npos);
  EXPECT_EQ(c.records("INVOICE", "VoucherNo")["000010"]["CheckNo"], "001003");
}

// Each refusal names the check and changes nothing: a number never recorded on the
// cash account, a check of another cash account, a check already void, a void date
// before the check date.
TEST_F(CheckVoid, ARefusedCheckOrDateChangesNothing) {
  Company c;
  c.copyFrom(*accrual_);
  c.operatorRun("CHKVOID", voidKeys("1002"));
  const std::string before = c.books();
  const struct {
    std::string keys, message;
  } cases[] = {
      {"1<Enter>1005<Enter><Esc><Esc>", "Check 001005 is not recorded on cash account 1."},
      {"2<Enter>1001<Enter><Esc><Esc>", "Check 001001 is not recorded on cash account 2."},
      {"1<Enter>1002<Enter><Esc><Esc>", "Check 001002 is already void: voided 07/20/89."},
      {"1<Enter>1001<Enter>071489<Enter><Esc><Esc><Esc>", "The void date is before the check date 07/15/89."},
      {"1<Enter>1001<Enter>072089<Enter>WRONG PAYEE<Enter>N<Enter><Esc>", "Check 001001 was not voided."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.message);
    fs::remove(c.screens());
    c.operatorRun("CHKVOID", k.keys);
    EXPECT_NE(readFile(c.screens()).find(k.message), std::string::npos);
    EXPECT_EQ(c.books(), before);
  }
}

// The check book's account held by another workstation: the void waits on the check
// run's screen with nothing written, and goes through once the lock is free.
TEST_F(CheckVoid, ALockedCheckBookWaitsWithNothingWrittenThenTheVoidGoesThroughOnce) {
  Company c;
  c.copyFrom(*accrual_);
  const std::string before = c.books();
  std::thread holder([&] { c.apdata({"lock", "hold", "BANK1", "3"}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::string keys = "1<Enter>1002<Enter>072089<Enter>LOST<Enter>Y<Enter>";
  for (int i = 0; i < 12; ++i) keys += "<Enter>";
  const int status = c.run("CHKVOID", keys + "<Esc>");
  holder.join();
  EXPECT_EQ(status, 0) << c.lastError();
  const std::string screens = readFile(c.screens());
  const size_t wait = screens.find("Cannot lock checking account record. Press <ENTER> to retry.");
  ASSERT_NE(wait, std::string::npos);
  EXPECT_NE(screens.find("Check 001002 is void", wait), std::string::npos);
  EXPECT_DOUBLE_EQ(c.balance(), 3980.0);
  EXPECT_EQ(c.lines("CHKTRAN").size(), 3u);
  EXPECT_NE(c.books(), before);
}

// A kill at every write of a void (the vouchers and the void record, the check
// book, the positive pay file, the void record's last word) and the restart the
// operator makes (CHKVOID again, which finishes the steps left open) leave the
// books as before the void or as after it, with the bank's file written once;
// before it, voiding again gives the same books as one clean void.
TEST_F(CheckVoid, AKillAtAnyWriteOfAVoidAndTheRestartLeaveTheBooksBeforeOrAfterIt) {
  Company before("A", true);
  before.copyFrom(*accrual_);
  before.operatorRun("GLPOST", "x");
  const std::string books_before = before.books();
  Company clean("A", true);
  clean.copyFrom(before);
  // In the run's own folder: a count file another suite can also write to sums
  // both runs' writes, and the walk then waits for writes no run makes.
  const fs::path count = clean.root() / "writes.txt";
  ASSERT_EQ(clean.run("CHKVOID", voidKeys("1001"), testsupport::countWritesInto(count)), 0);
  const std::string books_after = clean.books();
  const long writes = testsupport::countedWrites(count);
  ASSERT_GE(writes, 8);
  std::vector<std::string> faults(static_cast<size_t>(writes + 1));
  const std::string file = "== POSPAY-1-890715-101530.csv\n"
                           "account,check_number,issue_date,amount,payee,status\r\n"
                           "BANK1,1001,1989-07-15,1020.00,ACME SUPPLY CO,V\r\n";
  EXPECT_NE(books_after.find(file), std::string::npos) << "the void's positive pay file: " << books_after;
  testsupport::forEachWrite(1, writes, [&](long n) {
    Company c("A", true);
    c.copyFrom(before);
    std::string& fault = faults[static_cast<size_t>(n)];
    const int status = c.run("CHKVOID", voidKeys("1001"), testsupport::faultAt(n));
    if (status != 128 + 9) {
      fault = "write " + std::to_string(n) + ": ended with " + std::to_string(status);
      return;
    }
    const std::string voids = c.apdata({"dump", "VOIDCHK"});
    const bool waiting = voids.find(R"("CheckBookState":"W")") != std::string::npos ||
                         voids.find(R"("PositivePayState":"W")") != std::string::npos;
    if (c.run("CHKVOID", waiting ? "<Enter><Esc>" : "<Esc>") != 0) {
      fault = "write " + std::to_string(n) + ": the restart ended with " + c.lastError();
      return;
    }
    const std::string books = c.books();
    if (books == books_after) return;
    if (books != books_before) {
      fault = "write " + std::to_string(n) + ": the books are neither before nor after the void:\n" + books;
      return;
    }
    if (c.run("CHKVOID", voidKeys("1001")) != 0 || c.books() != books_after)
      fault = "write " + std::to_string(n) + ": voiding again does not give the clean void's books";
  });
  for (const std::string& f : faults) EXPECT_EQ(f, "");
}

}  // namespace
