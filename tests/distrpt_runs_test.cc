// The expense distribution report over several runs of the real program on a real
// store: a crash at any of its writes (clean-up and stamps) leaves every voucher as
// it was or whole with its stamp and every distribution there or gone, and the run
// after it prints what one clean run prints; and its summary page carries, account
// by account, what GLPOST posts in summary from the same records.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/fault_walk.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runProcess;

const fs::path kBin = AP_BIN_DIR;

class Company {
 public:
  explicit Company(const std::string& extra = "") : inst_("ACME", extra) {
    apdata({"init"});
    apdata({"load", "NAMEGL", "--replace"},
           R"({"RecordKey": "ONEREC", "PeriodEndDate": "073189", "JournalSource": "AP"})" "\n");
    apdata({"load", "APNAME", "--replace"}, R"({"RecordKey": "ONEREC", "AccountingMethod": "A"})" "\n");
    apdata({"load", "APACCTS", "--replace"},
           R"({"RecordKey": "ONEREC", "AccountNo1": "1010", "AccountSub1": "0000", "AccountTitle1": "OPERATING CASH", )"
           R"("AccountNo2": "1020", "AccountSub2": "0000", "AccountTitle2": "PAYROLL CASH", )"
           R"("AccountNo5": "2000", "AccountSub5": "0000", "AccountTitle5": "ACCOUNTS PAYABL", "AccountNo6": "4900", )"
           R"("AccountSub6": "0000", "AccountTitle6": "PURCH DISCOUNTS", "AccountNo7": "1300", "AccountSub7": "0000", )"
           R"("AccountTitle7": "PREPAID EXPENSE"})" "\n");
    apdata({"load", "VENDOR"}, R"({"VendorKey": "00100", "VendorName": "ACME SUPPLY CO"})" "\n");
  }

  std::string apdata(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), (kBin / "apdata").string());
    const auto r = runProcess(args, input, inst_.env());
    EXPECT_EQ(r.exit_code, 0) << args[1] << ": " << r.err;
    return r.out;
  }

  // The report of all cash accounts on disk file OUT.OUT; returns the exit status.
  // `period` MMDDYY, or empty for the ledger's period end.
  int report(const std::string& method_answer = "Y", std::map<std::string, std::string> extra = {},
             const std::string& period = "") {
    const fs::path keys = inst_.root() / "keys.txt";
    std::ofstream(keys) << method_answer << "<Enter>" << period << "<Enter>Y<Enter><Enter>D<Enter>OUT<Enter>";
    return run("DISTRPT", keys, extra);
  }

  // GLPOST in summary over the same period.
  int post() {
    std::ofstream(inst_.settingsFile(), std::ios::app) << "[glpost]\nposting_date = \"890731\"\nexpense_mode = 0\n"
                                                          "payment_mode = 0\n";
    const fs::path keys = inst_.root() / "keys.txt";
    std::ofstream(keys) << "x";
    return run("GLPOST", keys, {});
  }

  std::string reportFile() {
    std::ifstream in(inst_.companyDir() / "OUT.OUT", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::set<std::string> records(const std::string& file) {
    std::set<std::string> out;
    std::istringstream lines(apdata({"dump", file}));
    for (std::string line; std::getline(lines, line);) out.insert(line);
    return out;
  }

  std::map<std::string, long> journalSums() {
    std::map<std::string, long> by_account;
    std::istringstream lines(apdata({"dump", "JOURTRAN"}));
    for (std::string line; std::getline(lines, line);) {
      const auto e = nlohmann::json::parse(line);
      by_account[e["JournalAccount"].get<std::string>()] += std::lround(e["JournalAmount"].get<double>() * 100);
    }
    return by_account;
  }

  void snapshot() { inst_.keepDrives(); }
  void restore() { inst_.restoreDrives(); }
  const std::string& lastError() const { return err_; }
  fs::path root() const { return inst_.root(); }

 private:
  int run(const std::string& program, const fs::path& keys, std::map<std::string, std::string> extra) {
    auto env = inst_.env();
    env["AP_KEYS"] = keys.string();
    env["AP_SCREEN"] = (inst_.root() / "screens.txt").string();
    env.merge(extra);
    const auto r = runProcess({(kBin / program).string()}, "", env, inst_.root());
    err_ = r.err;
    return r.exit_code;
  }

  testsupport::Installation inst_;
  std::string err_;
};

// Debits positive and credits negative, in cents by account, from the summary page:
// every line from the column heading on that holds " - " in columns 16-18.
std::map<std::string, long> summarySums(const std::string& report) {
  std::map<std::string, long> by_account;
  const size_t page = report.rfind("G/L Acct.");
  std::istringstream lines(report.substr(page == std::string::npos ? report.size() : page));
  const auto cents = [](std::string s) {
    std::erase(s, ',');
    std::erase(s, ' ');
    return s.empty() ? 0L : std::lround(std::stod(s) * 100);
  };
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 64 || line.compare(15, 3, " - ") != 0) continue;
    line.resize(79, ' ');
    by_account[line.substr(11, 4)] += cents(line.substr(50, 14)) - cents(line.substr(66, 13));
  }
  std::erase_if(by_account, [](const auto& e) { return e.second == 0; });
  return by_account;
}

// An accrual month: an unpaid voucher on two accounts, one paid within its
// discount date, one posted to pre-paid before ("C") whose invoice date has come,
// one dated after the period but paid in it, a voucher and its distribution marked
// deleted, and a distribution without its voucher.
void loadMonth(Company& c) {
  c.apdata({"load", "INVOICE"},
           R"({"VendorKey": "00100", "VoucherNo": "000010", "InvoiceAmount": 150.0, "InvoiceDate": "890705", "DiscountDate": "000000", "CashAccount": "1", "CheckDate": "000000", "PostingStamp": "09:00:00"})" "\n"
           R"({"VendorKey": "00100", "VoucherNo": "000020", "InvoiceAmount": 100.0, "InvoiceDate": "890705", "DiscountDate": "890720", "DiscountAmount": 2.0, "CashAccount": "2", "CheckNo": "000501", "CheckDate": "890715", "PaidToDate": 100.0})" "\n"
           R"({"VendorKey": "00100", "VoucherNo": "000030", "InvoiceAmount": 80.0, "InvoiceDate": "890710", "DiscountDate": "890625", "DiscountAmount": 1.6, "CashAccount": "1", "CheckNo": "000401", "CheckDate": "890620", "PaidToDate": 80.0, "PaymentPosted": "C"})" "\n"
           R"({"VendorKey": "00100", "VoucherNo": "000040", "InvoiceAmount": 60.0, "InvoiceDate": "890810", "DiscountDate": "890730", "DiscountAmount": 1.2, "CashAccount": "1", "CheckNo": "000502", "CheckDate": "890725", "PaidToDate": 60.0})" "\n"
           R"({"VendorKey": "00100", "VoucherNo": "-00050", "InvoiceAmount": 10.0, "InvoiceDate": "890701", "DiscountDate": "000000", "CashAccount": "1", "CheckDate": "000000"})" "\n");
  c.apdata({"load", "APDISTR"},
           R"({"VoucherNo": "000010", "DistAccount": "6100", "DistSub": "0000", "DistAmount": 100.0})" "\n"
           R"({"VoucherNo": "000010", "DistAccount": "6200", "DistSub": "0000", "DistAmount": 50.0})" "\n"
           R"({"VoucherNo": "000020", "DistAccount": "6100", "DistSub": "0000", "DistAmount": 100.0})" "\n"
           R"({"VoucherNo": "000030", "DistAccount": "6200", "DistSub": "0000", "DistAmount": 80.0})" "\n"
           R"({"VoucherNo": "000040", "DistAccount": "6300", "DistSub": "0000", "DistAmount": 60.0})" "\n"
           R"({"VoucherNo": "-00050", "DistAccount": "6300", "DistSub": "0000", "DistAmount": 10.0})" "\n"
           R"({"VoucherNo": "000060", "DistAccount": "6100", "DistSub": "0000", "DistAmount": 25.0})" "\n");
}

TEST(DistributionSummary, CarriesWhatTheLedgerPostingPostsAndBalances) {
  for (const std::string method : {"A", "C"}) {
    SCOPED_TRACE("method " + method);
    Company c;
    c.apdata({"load", "APNAME", "--replace"}, R"({"RecordKey": "ONEREC", "AccountingMethod": ")" + method + "\"}\n");
    loadMonth(c);
    ASSERT_EQ(c.report(), 0) << c.lastError();
    const auto summary = summarySums(c.reportFile());
    ASSERT_FALSE(summary.empty());
    long balance = 0;
    for (const auto& [account, cents] : summary) balance += cents;
    EXPECT_EQ(balance, 0) << "debits equal credits";
    ASSERT_EQ(c.post(), 0) << c.lastError();
    EXPECT_EQ(summary, c.journalSums());
  }
}

TEST(DistributionSummary, ARunAtTheSameSecondAsTheLastCountsEveryVoucherOnceAgain) {
  // Every run here starts at 10:15:30, so the second finds each voucher already
  // holding its stamp "30": it still lists and counts each of them once, and its
  // report is the first one's.
  Company c;
  loadMonth(c);
  ASSERT_EQ(c.report(), 0) << c.lastError();
  const std::string first = c.reportFile();
  ASSERT_FALSE(summarySums(first).empty());
  ASSERT_EQ(c.report(), 0) << c.lastError();
  EXPECT_EQ(c.reportFile(), first);
}

TEST(PrepaidRoundTrip, TheTwoPeriodsSummariesNetPrepaidToZeroAndCountTheDiscountOnce) {
  // A 100.00 invoice dated 08/15/89, paid on 07/20/89 within its 2.00 discount: the
  // July report, GLPOST's July posting (which leaves the voucher "C"), and the
  // August report.
  Company c;
  c.apdata({"load", "INVOICE"},
           R"({"VendorKey": "00100", "VoucherNo": "000010", "InvoiceAmount": 100.0, "InvoiceDate": "890815", )"
           R"("DiscountDate": "890725", "DiscountAmount": 2.0, "CashAccount": "1", "CheckNo": "000501", )"
           R"("CheckDate": "890720", "PaidToDate": 100.0})" "\n");
  c.apdata({"load", "APDISTR"},
           R"({"VoucherNo": "000010", "DistAccount": "6100", "DistSub": "0000", "DistAmount": 100.0})" "\n");
  ASSERT_EQ(c.report("Y", {}, "073189"), 0) << c.lastError();
  const auto july = summarySums(c.reportFile());
  EXPECT_EQ(july, (std::map<std::string, long>{{"1300", 10000}, {"1010", -9800}, {"4900", -200}}));
  ASSERT_EQ(c.post(), 0) << c.lastError();
  ASSERT_EQ(c.report("Y", {}, "083189"), 0) << c.lastError();
  const auto august = summarySums(c.reportFile());
  EXPECT_EQ(august, (std::map<std::string, long>{{"6100", 10000}, {"1300", -10000}}));
}

TEST(DistributionCrash, AKillAtAnyWriteLeavesEachRecordOldOrWholeAndTheNextRunPrintsTheCleanReport) {
  Company clean;
  loadMonth(clean);
  const auto vouchers_before = clean.records("INVOICE"), dists_before = clean.records("APDISTR");
  clean.snapshot();
  // In the run's own folder, where no other suite's run can add its writes.
  const fs::path count = clean.root() / "writes.txt";
  ASSERT_EQ(clean.report("Y", testsupport::countWritesInto(count)), 0) << clean.lastError();
  const std::string clean_report = clean.reportFile();
  const auto vouchers_after = clean.records("INVOICE"), dists_after = clean.records("APDISTR");
  const long total = testsupport::countedWrites(count);
  // Three deletions (a marked distribution, its voucher, the orphan), four stamps,
  // and the work file's three account totals.
  ASSERT_GE(total, 7);
  for (long n = 1; n <= total; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    clean.restore();
    EXPECT_NE(clean.report("Y", testsupport::faultAt(n)), 0);
    for (const auto& v : clean.records("INVOICE"))
      EXPECT_TRUE(vouchers_before.contains(v) || vouchers_after.contains(v)) << v;
    for (const auto& d : dists_after) EXPECT_TRUE(clean.records("APDISTR").contains(d)) << d;
    for (const auto& d : clean.records("APDISTR")) EXPECT_TRUE(dists_before.contains(d)) << d;
    ASSERT_EQ(clean.report(), 0) << clean.lastError();
    EXPECT_EQ(clean.reportFile(), clean_report);
    EXPECT_EQ(clean.records("INVOICE"), vouchers_after);
    EXPECT_EQ(clean.records("APDISTR"), dists_after);
  }
}

}  // namespace
