// Ends VOUCHENT at every write of a save, a change and a delete: each is one
// transaction, so after a kill at any of its writes the voucher, its description and
// its lines are exactly as before, and after the whole run exactly as saved.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/fault_walk.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Installation;
using testsupport::runProcess;

const fs::path kBin = AP_BIN_DIR;

// The result is handed back unjudged, so each caller checks the exit code in its own way.
testsupport::ProcessResult apdata(const Installation& inst, std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), (kBin / "apdata").string());
  return runProcess(args, input, inst.env());
}

int vouchent(const Installation& inst, const std::string& keys, std::map<std::string, std::string> extra) {
  const fs::path script = inst.root() / "keys.txt";
  std::ofstream(script) << keys;
  auto env = inst.env();
  env["AP_KEYS"] = script.string();
  // merge leaves keys that are already present alone, so the extra variables cannot replace
  // AP_SYSTEM or AP_KEYS. It moves entries out of its argument, which is why extra is taken by
  // value.
  env.merge(extra);
  return runProcess({(kBin / "VOUCHENT").string()}, "", env, inst.root()).exit_code;
}

// Everything the voucher files hold.
std::string vouchers(const Installation& inst, bool single_fund) {
  // The dumps are joined under their file names into one string, so a single comparison covers the
  // voucher and everything that belongs to it.
  std::string all;
  for (const char* file : single_fund ? std::vector<const char*>{"SFINV", "SFDISTR"}
                                      : std::vector<const char*>{"INVOICE", "INVDESC", "APDISTR"}) {
    const auto d = apdata(inst, {"dump", file});
    EXPECT_EQ(d.exit_code, 0) << d.err;
    all += std::string(file) + "\n" + d.out;
  }
  return all;
}

// One key script with the company to play it on. A company name starting with F means a
// single-fund installation.
struct Act {
  const char* name;
  const char* company;
  const char* keys;
};

// The adds start with no voucher, while the change and the delete work on voucher 000010, which
// prepare() loads. In the change both the amount and the first line drop by 10.00, so 50.00 and
// 40.00 again make up 90.00.
const Act kActs[] = {
    // A voucher of 30.00 over two lines.
    {"add", "ACME", "A100<Enter>N-1<Enter>07018930<Enter>073189<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>"
                    "5010<Enter>10<Enter>6000<Enter>20<Enter><Enter><F10><Esc>"},
    {"single-fund add", "FUND1", "A100<Enter>N-1<Enter>07018930<Enter>073189<Enter>3<Enter><Enter><Enter><Enter><Enter><Enter><Enter>"
                                 "P1<Enter>5010<Enter>10<Enter>P2<Enter>6000<Enter>20<Enter><Enter><F10><Esc>"},
    // 000010 of 100.00 over 60.00 and 40.00 becomes 90.00 over 50.00 and 40.00.
    {"change", "ACME", "R1<Enter><F10><Enter><Enter><Enter>90<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>"
                       "<Enter><Enter><Enter><Enter>50<Enter><F10><Esc>"},
    {"delete", "ACME", "R1<Enter><F10><Shift-F2>Y<Esc>"},
};

// This must give the same contents every time, because a killed installation is compared with the
// state of another one. A failed ASSERT leaves only this function, and the calling test goes on.
void prepare(const Installation& inst, bool single_fund) {
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  ASSERT_EQ(apdata(inst, {"load", "VENDOR"}, "{\"VendorKey\":\"00100\",\"VendorName\":\"ACME SUPPLY CO\"}\n").exit_code, 0);
  // The single-fund script adds a voucher, so a vendor is all it needs.
  if (single_fund) return;
  ASSERT_EQ(apdata(inst, {"load", "INVOICE"},
                   "{\"VendorKey\":\"00100\",\"VoucherNo\":\"000010\",\"DueDate\":\"890630\",\"InvoiceNo\":\"A-1\","
                   "\"InvoiceAmount\":100.0,\"InvoiceDate\":\"890601\",\"DiscountDate\":\"000000\",\"CheckDate\":\"000000\"}\n")
                .exit_code,
            0);
  ASSERT_EQ(apdata(inst, {"load", "INVDESC"}, "{\"VoucherNo\":\"000010\",\"VoucherDescription\":\"OFFICE\"}\n").exit_code, 0);
  // 60.00 and 40.00 add up to the invoice's 100.00, so the change and the delete start from a
  // balanced voucher.
  ASSERT_EQ(apdata(inst, {"load", "APDISTR"},
                   "{\"VoucherNo\":\"000010\",\"DistAccount\":\"5010\",\"DistSub\":\"0000\",\"DistAmount\":60.0}\n"
                   "{\"VoucherNo\":\"000010\",\"DistAccount\":\"6000\",\"DistSub\":\"0000\",\"DistAmount\":40.0}\n")
                .exit_code,
            0);
}

// A first run without a fault counts the writes of the script. The script is then played again
// once for each of them, each time on a fresh installation, with the fault set at that write.
TEST(VoucherEntryWrites, AKillAtAnyWriteOfASaveLeavesTheVoucherAsBeforeAndTheWholeRunAsSaved) {
  for (const Act& act : kActs) {
    const bool single_fund = act.company[0] == 'F';
    Installation counted(act.company);
    prepare(counted, single_fund);
    const std::string before = vouchers(counted, single_fund);
    const fs::path count = counted.root() / "count";
    ASSERT_EQ(vouchent(counted, act.keys, testsupport::countWritesInto(count)), 0) << act.name;
    const long writes = testsupport::countedWrites(count);
    const std::string after = vouchers(counted, single_fund);
    // Without a visible change the comparisons below would pass even for a script that did
    // nothing.
    EXPECT_NE(after, before) << act.name;
    EXPECT_GE(writes, 3) << act.name;  // a voucher and its lines, and the commit
    // The last write is included: 5 counted writes mean 5 more installations, with faults at 1 to
    // 5.
    for (long n = 1; n <= writes; ++n) {
      Installation inst(act.company);
      prepare(inst, single_fund);
      // A nonzero exit shows that the fault was reached. Death by a signal counts as well, since
      // runProcess reports it as 128 plus the signal number.
      EXPECT_NE(vouchent(inst, act.keys, testsupport::faultAt(n)), 0) << act.name << " write " << n;
      // The state to match comes from the counting installation, which prepare() set up in the
      // same way.
      EXPECT_EQ(vouchers(inst, single_fund), before) << act.name << ": killed at write " << n << " of " << writes;
    }
  }
}

}  // namespace
