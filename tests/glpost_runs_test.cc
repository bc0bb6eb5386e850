// The ledger posting over several runs of the real program on a real store: a
// payment made before its invoice date goes through pre-paid expense and out again
// with pre-paid netting to zero and the discount credited once; a crash or a failed
// write at every write point of a run leaves the books as before it, and the run
// after it posts exactly what one clean run posts; a full journal, files on two
// drives and unusable run parameters stop the run with nothing written. On a
// database server, the server ending the connection at any row the run writes
// leaves the books as before it too.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/env/testenv.h"
#include "tests/support/fault_walk.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runProcess;

const fs::path kBin = AP_BIN_DIR;

struct Parameters {
  std::string posting_date = "890731";
  int expense_mode = 0;
  int payment_mode = 1;
};

// A company on a fresh store: its ledger record, accounts and one vendor.
class Ledger {
 public:
  explicit Ledger(const std::string& extra_settings = "", const std::string& drives = "") {
    settings({}, extra_settings, drives);
    apdata({"init"});
    apdata({"load", "NAMEGL", "--replace"},
           R"({"RecordKey": "ONEREC", "PeriodEndDate": "073189", "JournalSource": "AP"})" "\n");
    apdata({"load", "APNAME", "--replace"}, R"({"RecordKey": "ONEREC", "AccountingMethod": "A"})" "\n");
    apdata({"load", "APACCTS", "--replace"},
           R"({"RecordKey": "ONEREC", "AccountNo1": "1010", "AccountTitle1": "OPERATING CASH", )"
           R"("AccountNo5": "2000", "AccountTitle5": "ACCOUNTS PAYABL", "AccountNo6": "4900", )"
           R"("AccountTitle6": "PURCH DISCOUNTS", "AccountNo7": "1300", "AccountTitle7": "PREPAID EXPENSE"})" "\n");
    apdata({"load", "VENDOR"}, R"({"VendorKey": "00100", "VendorName": "ACME SUPPLY CO"})" "\n");
  }

  void settings(const Parameters& p, const std::string& extra = "", const std::string& drives = "") {
    std::ofstream(inst_.settingsFile()) << "date = \"07/15/89\"\ncompany = \"ACME\"\nsystem_drive = \"C\"\n"
                                           "start_directory = \"\\\\AP\"\ntime = \"10:15:30\"\n"
                                        << extra << "\n[glpost]\nposting_date = \"" << p.posting_date
                                        << "\"\nexpense_mode = " << p.expense_mode
                                        << "\npayment_mode = " << p.payment_mode << "\n[drives]\nC = \"c\"\n"
                                        << drives << "\n"
                                        << inst_.storeSettings();
  }

  std::string apdata(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), (kBin / "apdata").string());
    const auto r = runProcess(args, input, inst_.env());
    EXPECT_EQ(r.exit_code, 0) << args[1] << ": " << r.err;
    return r.out;
  }

  // Runs GLPOST with a key for an error message; returns the exit status.
  int post(std::map<std::string, std::string> extra = {}) {
    const fs::path keys = inst_.root() / "keys.txt";
    std::ofstream(keys) << "x";
    auto env = inst_.env();
    env["AP_KEYS"] = keys.string();
    env["AP_SCREEN"] = (inst_.root() / "screens.txt").string();
    env.merge(extra);
    const auto r = runProcess({(kBin / "GLPOST").string()}, "", env, inst_.root());
    err_ = r.err;
    return r.exit_code;
  }

  // The state a posting changes, as apdata shows it.
  std::string books() {
    return apdata({"dump", "JOURTRAN"}) + apdata({"dump", "INVOICE"}) + apdata({"dump", "APDISTR"}) +
           apdata({"dump", "NAMEGL"});
  }

  // The journal's entries as cents by account.
  std::map<std::string, long> sums() {
    std::map<std::string, long> by_account;
    std::istringstream lines(apdata({"dump", "JOURTRAN"}));
    for (std::string line; std::getline(lines, line);) {
      const auto e = nlohmann::json::parse(line);
      by_account[e["JournalAccount"].get<std::string>()] += std::lround(e["JournalAmount"].get<double>() * 100);
    }
    return by_account;
  }

  std::string flags(const std::string& voucher) {
    std::istringstream lines(apdata({"dump", "INVOICE"}));
    for (std::string line; std::getline(lines, line);) {
      const auto v = nlohmann::json::parse(line);
      if (v["VoucherNo"] == voucher)
        return v["PaymentPosted"].get<std::string>() + "/" + v["InvoicePosted"].get<std::string>();
    }
    return "missing";
  }

  std::string screens() {
    std::ifstream in(inst_.root() / "screens.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Keeps the store as it is now, and brings it back.
  void snapshot() { inst_.keepDrives(); }
  void restore() { inst_.restoreDrives(); }

  const std::string& lastError() const { return err_; }
  const testsupport::Installation& installation() const { return inst_; }

 private:
  testsupport::Installation inst_;
  std::string err_;
};

// Each run's entries in cents by account, less those of the runs before.
std::map<std::string, long> difference(std::map<std::string, long> after, const std::map<std::string, long>& before) {
  for (const auto& [account, cents] : before) after[account] -= cents;
  std::erase_if(after, [](const auto& e) { return e.second == 0; });
  return after;
}

long total(const std::map<std::string, long>& sums) {
  long t = 0;
  for (const auto& [account, cents] : sums) t += cents;
  return t;
}

TEST(PrepaidRoundTrip, PrepaidNetsToZeroAndTheDiscountIsCreditedOnce) {
  // A 100.00 invoice dated 08/15/89, paid on 07/20/89 (within its discount date
  // when it has one), posted at the end of July and again at the end of August.
  const struct {
    double discount;
    int payment_mode;
  } cases[] = {{2.0, 1}, {0.0, 1}, {2.0, 0}, {0.0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("discount " + std::to_string(c.discount) + ", payment mode " + std::to_string(c.payment_mode));
    Ledger l;
    l.apdata({"load", "INVOICE"},
             R"({"VendorKey": "00100", "VoucherNo": "000010", "InvoiceAmount": 100.0, "InvoiceDate": "890815", )"
             R"("DiscountDate": "890725", "DiscountAmount": )" + std::to_string(c.discount) +
                 R"(, "CashAccount": "1", "CheckNo": "000501", "CheckDate": "890720", "PaidToDate": 100.0})" "\n");
    l.apdata({"load", "APDISTR"},
             R"({"VoucherNo": "000010", "DistAccount": "6100", "DistSub": "0000", "DistAmount": 100.0})" "\n");
    const long discount = std::lround(c.discount * 100);

    l.settings({.posting_date = "890731", .payment_mode = c.payment_mode});
    ASSERT_EQ(l.post(), 0) << l.lastError();
    const auto july = l.sums();
    EXPECT_EQ(july, difference({{"1300", 10000}, {"1010", discount - 10000}, {"4900", -discount}}, {}));
    EXPECT_EQ(total(july), 0);
    EXPECT_EQ(l.flags("000010"), "C/");

    l.settings({.posting_date = "890831", .payment_mode = c.payment_mode});
    ASSERT_EQ(l.post(), 0) << l.lastError();
    const auto august = difference(l.sums(), july);
    EXPECT_EQ(august, (std::map<std::string, long>{{"6100", 10000}, {"1300", -10000}}));
    EXPECT_EQ(l.flags("000010"), "P/D");

    l.settings({.posting_date = "890930", .payment_mode = c.payment_mode});
    ASSERT_EQ(l.post(), 0) << l.lastError();
    EXPECT_EQ(difference(l.sums(), july), august) << "a third run posts nothing";
    EXPECT_EQ(l.sums()["1300"], 0);
  }
}

TEST(CheckRunBetweenPostings, TheRewriteLeavesTheStampBlankAndTheNextRunPostsThePaymentOnce) {
  // A 100.00 invoice with a 2.00 discount, posted unpaid at the end of July; then a
  // check run pays it on 07/15/89 and the ledger runs again.
  Ledger l;
  l.apdata({"load", "INVOICE"},
           R"({"VendorKey": "00100", "VoucherNo": "000010", "InvoiceAmount": 100.0, "InvoiceDate": "890705", )"
           R"("DiscountDate": "890720", "DiscountAmount": 2.0, "CashAccount": "1", "CheckDate": "000000"})" "\n");
  l.apdata({"load", "APDISTR"},
           R"({"VoucherNo": "000010", "DistAccount": "6100", "DistSub": "0000", "DistAmount": 100.0})" "\n");
  ASSERT_EQ(l.post(), 0) << l.lastError();
  const auto invoice = l.sums();
  EXPECT_EQ(invoice, (std::map<std::string, long>{{"6100", 10000}, {"2000", -10000}}));
  EXPECT_EQ(l.flags("000010"), "/D");

  l.apdata({"load", "CHKFILE.1"}, R"({"BatchCount": 2})" "\n" R"({"BatchVoucherNo": "000010"})" "\n");
  const testsupport::Installation& inst = l.installation();
  std::ofstream(inst.root() / "payrun.txt")
      << "1<Enter>N<Enter><Enter>N<Enter>N<Enter>1001<Enter>D<Enter>CHECKS<Enter>Y<Enter>2<Enter>";
  auto env = inst.env();
  env["AP_KEYS"] = (inst.root() / "payrun.txt").string();
  const auto paid = runProcess({(kBin / "PAYRUN").string()}, "", env, inst.root());
  ASSERT_EQ(paid.exit_code, 0) << paid.err;

  // Positions 112-120 of the rewritten voucher: the stamp and the blank after it.
  const auto v = nlohmann::json::parse(l.apdata({"dump", "INVOICE", "--hex"}));
  EXPECT_EQ(v["CheckNo"], "001001");
  EXPECT_EQ(v["_hex"].get<std::string>().substr(2 * 111), "202020202020202020");

  ASSERT_EQ(l.post(), 0) << l.lastError();
  const auto payment = difference(l.sums(), invoice);
  EXPECT_EQ(payment, (std::map<std::string, long>{{"2000", 10000}, {"1010", -9800}, {"4900", -200}}));
  EXPECT_EQ(l.flags("000010"), "P/D");
  ASSERT_EQ(l.post(), 0) << l.lastError();
  EXPECT_EQ(difference(l.sums(), invoice), payment) << "a third run posts nothing";
}

// A small accrual run: an unpaid voucher, one paid with its discount, one posted
// before and paid now, a voucher with two distributions, and a distribution whose
// voucher is gone.
void loadSmallRun(Ledger& l) {
  l.apdata({"load", "INVOICE"},
           R"({"VendorKey": "00100", "VoucherNo": "000010", "InvoiceAmount": 150.0, "InvoiceDate": "890705", "DiscountDate": "000000", "CheckDate": "000000"})" "\n"
           R"({"VendorKey": "00100", "VoucherNo": "000020", "InvoiceAmount": 100.0, "InvoiceDate": "890705", "DiscountDate": "890720", "DiscountAmount": 2.0, "CheckNo": "000501", "CheckDate": "890715", "PaidToDate": 100.0})" "\n"
           R"({"VendorKey": "00100", "VoucherNo": "000030", "InvoiceAmount": 80.0, "InvoiceDate": "890610", "DiscountDate": "000000", "CheckNo": "000502", "CheckDate": "890718", "PaidToDate": 80.0, "InvoicePosted": "D"})" "\n");
  l.apdata({"load", "APDISTR"},
           R"({"VoucherNo": "000010", "DistAccount": "6100", "DistSub": "0000", "DistAmount": 100.0})" "\n"
           R"({"VoucherNo": "000010", "DistAccount": "6200", "DistSub": "0000", "DistAmount": 50.0})" "\n"
           R"({"VoucherNo": "000020", "DistAccount": "6100", "DistSub": "0000", "DistAmount": 100.0})" "\n"
           R"({"VoucherNo": "000030", "DistAccount": "6200", "DistSub": "0000", "DistAmount": 80.0})" "\n"
           R"({"VoucherNo": "000040", "DistAccount": "6300", "DistSub": "0000", "DistAmount": 25.0})" "\n");
}

TEST(PostingCrash, ACrashOrFailureAtAnyWriteLeavesTheBooksAsBeforeAndTheNextRunPostsOnce) {
  for (const int payment_mode : {1, 0}) {
    SCOPED_TRACE("payment mode " + std::to_string(payment_mode));
    Ledger clean;
    clean.settings({.payment_mode = payment_mode});
    loadSmallRun(clean);
    clean.snapshot();
    const std::string before = clean.books();
    const fs::path count = clean.installation().root() / "count.txt";
    ASSERT_EQ(clean.post(testsupport::countWritesInto(count)), 0) << clean.lastError();
    const std::string after = clean.books();
    EXPECT_EQ(total(clean.sums()), 0);
    EXPECT_EQ(clean.flags("000010"), "/D");
    EXPECT_EQ(clean.flags("000030"), "P/D");
    const long writes = testsupport::countedWrites(count);
    ASSERT_GT(writes, 10);  // stamps, the deletion, entries, marks, the ledger flag and the commit

    for (long n = 1; n <= writes; ++n) {
      for (const std::string how : {"", ":2"}) {
        SCOPED_TRACE("write " + std::to_string(n) + how);
        clean.restore();
        const int status = clean.post({{"AP_FAULT_AT", std::to_string(n) + how}});
        EXPECT_EQ(status, how.empty() ? 128 + 9 : 1) << clean.lastError();
        EXPECT_EQ(clean.books(), before);
        ASSERT_EQ(clean.post(), 0) << clean.lastError();
        EXPECT_EQ(clean.books(), after);
      }
    }
  }
}

// Every row the store writes on the server passes a trigger that counts it and, at
// the row whose number ap_test.end_at holds, has the server end the writer's
// connection in the middle of its statement, as an administrator's
// pg_terminate_backend or a server restart would. Only the record files' tables
// are watched, whatever their names: every table outside the server's own schemas.
constexpr const char* kEndTheConnectionAtARow = R"SQL(
CREATE SCHEMA ap_test;
CREATE SEQUENCE ap_test.row_writes;
CREATE TABLE ap_test.end_at (n bigint NOT NULL);
INSERT INTO ap_test.end_at VALUES (0);
CREATE FUNCTION ap_test.count_write() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF nextval('ap_test.row_writes') = (SELECT n FROM ap_test.end_at) THEN
    PERFORM pg_terminate_backend(pg_backend_pid());
  END IF;
  RETURN NULL;
END $$;
DO $$
DECLARE t record;
BEGIN
  FOR t IN SELECT s.nspname, c.relname FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace
           WHERE c.relkind = 'r' AND s.nspname NOT IN ('pg_catalog', 'information_schema', 'ap_test')
             AND s.nspname NOT LIKE 'pg_toast%'
  LOOP
    EXECUTE format('CREATE TRIGGER ap_test_count AFTER INSERT OR UPDATE OR DELETE ON %I.%I '
                   'FOR EACH ROW EXECUTE FUNCTION ap_test.count_write()', t.nspname, t.relname);
  END LOOP;
END $$;
)SQL";

TEST(PostingOnAServer, TheServerEndingTheConnectionAtAnyRowLeavesTheBooksAsBeforeAndTheNextRunPostsOnce) {
  if (!testenv::onPostgres()) GTEST_SKIP() << "only a database server ends a program's connection";
  Ledger clean;
  loadSmallRun(clean);
  const std::string conninfo = clean.installation().conninfo();
  testenv::query(conninfo, kEndTheConnectionAtARow);
  clean.snapshot();
  const std::string before = clean.books();
  ASSERT_EQ(clean.post(), 0) << clean.lastError();
  const std::string after = clean.books();
  const long rows = std::stol(testenv::query(conninfo, "SELECT last_value FROM ap_test.row_writes").at(0));
  ASSERT_GT(rows, 10) << "the posting's rows were not seen";

  for (long n = 1; n <= rows; ++n) {
    SCOPED_TRACE("row " + std::to_string(n));
    clean.restore();
    testenv::query(conninfo, "UPDATE ap_test.end_at SET n = " + std::to_string(n));
    EXPECT_EQ(clean.post(), 1) << clean.lastError();
    EXPECT_NE(clean.screens().find("Btrieve Error -  20 on "), std::string::npos) << "the record manager's screen";
    EXPECT_EQ(clean.books(), before);
    testenv::query(conninfo, "UPDATE ap_test.end_at SET n = 0");
    ASSERT_EQ(clean.post(), 0) << clean.lastError();
    EXPECT_EQ(clean.books(), after);
  }
}

TEST(PostingRefused, AFullJournalWritesNothing) {
  Ledger l;
  loadSmallRun(l);
  std::string journal;
  for (int n = 0; n < 10000; ++n) {
    char no[5];
    std::snprintf(no, sizeof no, "%04d", n);
    journal += std::string(R"({"JournalSource": "GL", "JournalEntryNo": ")") + no + R"(", "JournalAmount": 0.0})" "\n";
  }
  l.apdata({"load", "JOURTRAN"}, journal);
  const std::string before = l.books();
  EXPECT_EQ(l.post(), 1);
  EXPECT_NE(l.screens().find("No Free Journal Entry Number Left - Nothing Posted."), std::string::npos);
  EXPECT_EQ(l.books(), before);
}

TEST(PostingRefused, FilesOfTheRunOnTwoDrivesWriteNothing) {
  Ledger l("[groups]\n\"33\" = \"D\"\n", "D = \"d\"\n");
  loadSmallRun(l);
  const std::string before = l.books();
  EXPECT_EQ(l.post(), 1);
  EXPECT_NE(l.screens().find("Journal, Invoice, Distribution and Ledger Files Must Share One Drive."),
            std::string::npos);
  EXPECT_EQ(l.books(), before);
}

TEST(PostingRefused, RunParametersThatCannotBeUsed) {
  testsupport::Installation inst;
  std::ofstream(inst.settingsFile()) << "date = \"07/15/89\"\ncompany = \"ACME\"\nsystem_drive = \"C\"\n"
                                        "start_directory = \"\\\\AP\"\n[glpost]\nposting_date = \"890731\"\n"
                                        "expense_mode = 2\n[drives]\nC = \"c\"\n";
  auto r = runProcess({(kBin / "GLPOST").string()}, "", inst.env(), inst.root());
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "GLPOST: " + inst.settingsFile().string() + ": glpost.expense_mode: must be from 0 to 1\n");
  std::ofstream(inst.settingsFile()) << "date = \"07/15/89\"\ncompany = \"ACME\"\nsystem_drive = \"C\"\n"
                                        "start_directory = \"\\\\AP\"\n[drives]\nC = \"c\"\n";
  r = runProcess({(kBin / "GLPOST").string()}, "", inst.env(), inst.root());
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "GLPOST: " + inst.settingsFile().string() + ": glpost: missing\n");
}

}  // namespace
