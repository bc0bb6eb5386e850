// Drives the real apdata executable on an installation in a temporary folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "records/catalogue.h"
#include "store/database.h"
#include "store/installation_store.h"
#include "store/work_file.h"
#include "tests/support/process.h"
#include "tests/support/work_files.h"
#include "tools/apdata/apdata_run.h"

namespace {

using testsupport::Installation;
using testsupport::runProcess;

using apdatatest::apdata;

TEST(Apdata, InitCreatesEveryFileOnceAndTheOneRecordFilesGetTheirRecord) {
  Installation inst;
  auto first = apdata(inst, {"init"});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  // One init fills two folders: VENDOR belongs to the company and CHKACCT to the system folder
  // above it.
  EXPECT_NE(first.out.find("created VENDOR in " + inst.companyDir().string()), std::string::npos);
  EXPECT_NE(first.out.find("created CHKACCT in " + inst.systemDir().string()), std::string::npos);
  auto second = apdata(inst, {"init"});
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(second.out, "");  // existing files are left alone
  for (const char* one : {"APNAME", "APACCTS", "NAMEGL"}) {
    auto d = apdata(inst, {"dump", one});
    EXPECT_EQ(d.exit_code, 0);
    // The first 22 characters are the opening brace and the whole RecordKey field with its comma.
    // The fields after it are left out of the check.
    EXPECT_EQ(d.out.substr(0, 22), "{\"RecordKey\":\"ONEREC\",") << one;
  }
  // An ordinary file is created without records, so its dump is empty.
  EXPECT_EQ(apdata(inst, {"dump", "VENDOR"}).out, "");
}

// Several administrators setting up the same fresh installation at once: each
// creation waits for the other, every file is made once and whole, and no one fails.
TEST(Apdata, InitsAtTheSameTimeAllSucceedAndMakeEachFileOnce) {
  // A clash depends on timing and may not show in one try, so there are five rounds, each on a
  // fresh installation.
  for (int round = 0; round < 5; ++round) {
    Installation inst;
    // In sh -c the argument after the script is $0, here the path of apdata. Each background init
    // writes its output, errors and exit code to files with its own number, and wait holds the
    // shell until all four are complete.
    const std::string script =
        "for i in 1 2 3 4; do (\"$0\" init >out.$i 2>err.$i; echo $? >rc.$i) & done; wait";
    // A plain wait ends with 0 whatever the inits returned, so this checks the shell alone. Their
    // own results are read from the rc files.
    ASSERT_EQ(runProcess({"/bin/sh", "-c", script, APDATA_PATH}, "", inst.env(), inst.root()).exit_code, 0);
    std::string created;
    for (int i = 1; i <= 4; ++i) {
      auto slurp = [&](const std::string& name) {
        std::ifstream f(inst.root() / (name + "." + std::to_string(i)));
        return std::string(std::istreambuf_iterator<char>(f), {});
      };
      EXPECT_EQ(slurp("rc"), "0\n") << slurp("err");
      // Which init creates which file changes from run to run, so the four outputs are judged
      // together.
      created += slurp("out");
    }
    for (const char* name : {"VENDOR", "INVOICE", "APNAME", "CHKACCT", "JOURTRAN"}) {
      const std::string line = std::string("created ") + name + " in ";
      const size_t first = created.find(line);
      EXPECT_NE(first, std::string::npos) << name;
      // The search starts one place after the first hit, so a find here is a second creation.
      EXPECT_EQ(created.find(line, first + 1), std::string::npos) << name << " created twice";
    }
    auto one = apdata(inst, {"dump", "APNAME"});
    // One line is one record: inits that run together must not each add their own.
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 1) << one.out << one.err;
  }
}

// An installation made before CHKTRAN had its key on the check-book account and
// check number: `apdata init` gives the existing file the key, records kept, and a
// walk on it finds the check-book account's checks by number.
TEST(Apdata, InitGivesAnExistingFileTheKeysItLacks) {
  Installation inst;
  // init has not run yet, so the folder for the older file is made by hand.
  std::filesystem::create_directories(inst.systemDir());
  {
    // The store is opened in a block of its own, so db is out of scope before apdata works on the
    // same folder.
    int st = -1;
    const settings::Settings s = settings::readSettings(inst.settingsFile());
    auto db = store::openStore(settings::Installation(s), inst.systemDir(), true, st);
    ASSERT_TRUE(db);
    store::FileSpec old = records::findRecordFile("CHKTRAN")->fileSpec();
    // Today's description cut down to its first key stands for the older file.
    old.keys.resize(1);
    ASSERT_EQ(db->createFile(old), 0);
  }
  // Dates and numbers run in opposite directions for BANK1: check 1002 is dated 89 715 and check
  // 1001 is dated 89 716. Reading by number therefore has to turn the load order round.
  ASSERT_EQ(apdata(inst, {"load", "CHKTRAN"},
                   R"({"CheckBookId": "BANK1", "TranDate": "89 715", "TranCheckNo": "    1002"})" "\n"
                   R"({"CheckBookId": "BANK1", "TranDate": "89 716", "TranCheckNo": "    1001"})" "\n"
                   R"({"CheckBookId": "BANK0", "TranDate": "89 716", "TranCheckNo": "    1001"})" "\n")
                .exit_code,
            0);
  auto init = apdata(inst, {"init"});
  ASSERT_EQ(init.exit_code, 0) << init.err;
  EXPECT_NE(init.out.find("added keys to CHKTRAN in " + inst.systemDir().string()), std::string::npos) << init.out;
  // Once the keys are there a further init has nothing to add and prints nothing.
  EXPECT_EQ(apdata(inst, {"init"}).out, "");
  // Keys are counted from 0, so 1 is the key that the older file lacked.
  auto by_number = apdata(inst, {"dump", "CHKTRAN", "--key", "1"});
  ASSERT_EQ(by_number.exit_code, 0) << by_number.err;
  const auto at = [&](const char* text) { return by_number.out.find(text); };
  EXPECT_LT(at(R"("CheckBookId":"BANK0")"), at(R"("TranDate":"89 716","TranSequence":0,"TranPayee":"","TranCheckNo":"    1001","CompanyCode":""})"));
  // Check 1001 comes before 1002, which puts the later date first.
  EXPECT_LT(at(R"("CheckBookId":"BANK1","TranDate":"89 716")"), at(R"("CheckBookId":"BANK1","TranDate":"89 715")"));
}

TEST(Apdata, LoadIsAllOrNothingAndNamesTheBadLine) {
  Installation inst;
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  const std::string good = "{\"VendorKey\":\"00002\",\"VendorName\":\"SMITH/JOHN\"}\n"
                           "{\"VendorKey\":\"00001\",\"VendorName\":\"ACME SUPPLY\",\"VendorYtdPaid\":1500.25}\n";
  auto bad = apdata(inst, {"load", "VENDOR"}, good + "\n{\"VendorKey\":\"00003\",\"VendorZip\":\"1234567890\"}\n");
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err, "apdata: line 4: field VendorZip: is longer than 9 characters\n");
  EXPECT_EQ(apdata(inst, {"dump", "VENDOR"}).out, "");

  // The third line repeats vendor 00002 from the first. Two records had been accepted by then, and
  // the empty dump shows that they were undone as well.
  auto dup = apdata(inst, {"load", "VENDOR"}, good + good);
  EXPECT_EQ(dup.exit_code, 1);
  EXPECT_EQ(dup.err,
            "apdata: line 3: a record with the same key exists (status 5); use --replace to replace it; nothing was written\n");
  EXPECT_EQ(apdata(inst, {"dump", "VENDOR"}).out, "");

  // The same two lines load now, which also shows that the failed loads left no keys behind.
  ASSERT_EQ(apdata(inst, {"load", "VENDOR"}, good).exit_code, 0);
  // Replacing goes by the key 00002: SMITH/JOHN gives way to JONES/MARY, and vendor 00001 keeps
  // its amount.
  auto replaced = apdata(inst, {"load", "VENDOR", "--replace"}, "{\"VendorKey\":\"00002\",\"VendorName\":\"JONES/MARY\"}\n");
  EXPECT_EQ(replaced.exit_code, 0) << replaced.err;
  auto dump = apdata(inst, {"dump", "VENDOR", "--key", "1"});
  EXPECT_EQ(dump.exit_code, 0);
  EXPECT_LT(dump.out.find("ACME SUPPLY"), dump.out.find("JONES/MARY"));  // name order
  EXPECT_NE(dump.out.find("\"VendorYtdPaid\":1500.25"), std::string::npos);
  EXPECT_EQ(dump.out.find("SMITH"), std::string::npos);

  auto not_json = apdata(inst, {"load", "VENDOR"}, "[1,\n");
  EXPECT_EQ(not_json.exit_code, 1);
  // rfind from position 0 tests how the text begins. The rest is the parser's own wording and is
  // left open.
  EXPECT_EQ(not_json.err.rfind("apdata: line 1: not valid JSON: ", 0), 0u) << not_json.err;
  auto unknown = apdata(inst, {"load", "VENDORS"}, good);
  EXPECT_EQ(unknown.exit_code, 1);
  // This message has no line number, because the file name is at fault and not the input.
  EXPECT_EQ(unknown.err, "apdata: VENDORS: not a record file of this system\n");
}

// Hostile values and texts: each gives one line naming the line and the field,
// short however long the input, and the good line before it is not written.
TEST(Apdata, ABadValueIsNamedInOneShortLineAndNothingIsWritten) {
  Installation inst;
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  // 10 << 20 is 10,485,760 characters, far more than a message may repeat.
  const std::string ten_mb(10 << 20, 'A');
  struct Case {
    const char* file;
    std::string line;
    std::string message;  // the whole message, or its start when `starts` is set
    bool starts;
  };
  // Each case breaks a different limit. 1e400 is beyond a double, which ends near 1.8e308. Long
  // names and numbers are cut to 40 characters and three dots. 18446744073709551615 is the largest
  // unsigned 64-bit value, so it is read as a whole number and fails the range, while
  // -9223372036854775809 is one below the smallest signed 64-bit value and is not accepted as a
  // whole number at all.
  const Case cases[] = {
      {"VENDOR", R"({"VendorKey":"00002","VendorYtdPaid":1e400})",
       "apdata: line 2: field VendorYtdPaid: the number '1e400' is too large\n", false},
      {"VENDOR", R"({"VendorKey":"00002","VendorName":")" + ten_mb,
       "apdata: line 2: field VendorName: not valid JSON: ", true},
      {"VENDOR", "{\"" + ten_mb + "\":1}",
       "apdata: line 2: field " + std::string(40, 'A') + "...: is not a field of VENDOR\n", false},
      {"VENDOR", R"({"VendorKey":"00002","VendorYtdPaid":)" + std::string(5000, '9') + "e9999}",
       "apdata: line 2: field VendorYtdPaid: the number '" + std::string(40, '9') + "...' is too large\n", false},
      {"CHKTRAN", R"({"TranSequence":18446744073709551615})",
       "apdata: line 2: field TranSequence: must be from -32768 to 32767\n", false},
      {"CHKTRAN", R"({"TranSequence":-9223372036854775809})",
       "apdata: line 2: field TranSequence: must be a whole number\n", false},
  };
  for (const auto& c : cases) {
    // The good line must suit the file, since VENDOR and CHKTRAN have different key fields.
    const std::string good = std::string(c.file) == "VENDOR" ? R"({"VendorKey":"00001"})" : R"({"CheckBookId":"1"})";
    auto r = apdata(inst, {"load", c.file}, good + "\n" + c.line + "\n");
    EXPECT_EQ(r.exit_code, 1) << c.message;
    if (c.starts) {
      // Only the start of the message is fixed here. The failure text is cut to 300 characters so
      // that an overlong message cannot flood the test log.
      EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err.substr(0, 300);
      EXPECT_NE(r.err.find("missing closing quote"), std::string::npos) << r.err.substr(0, 300);
      EXPECT_LT(r.err.size(), 300u);
    } else {
      EXPECT_EQ(r.err, c.message);
    }
    // A single newline means the message is one line, even for ten megabytes of input.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    // Nothing from a refused load stays, so one installation can serve all the cases.
    EXPECT_EQ(apdata(inst, {"dump", c.file}).out, "") << c.message;
  }

  // A number that would wrap into a valid operation or key number is refused too.
  auto op = apdata(inst, {"ops", "VENDOR"}, "[4294967301, 0, \"\"]\n");
  EXPECT_EQ(op.err, "apdata: line 1: the operation must be a number or a name such as \"GetEqual\"\n");
  // 4294967296 is 2^32 and would become key number 0 in the same way.
  auto key = apdata(inst, {"ops", "VENDOR"}, "[12, 4294967296, \"\"]\n");
  EXPECT_EQ(key.err, "apdata: line 1: the key number must be a small whole number\n");
}

TEST(Apdata, OpsRunsCallsOnOneHandle) {
  Installation inst;
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  // A call is the operation, the key number, the key and, for an insert, the record. Operation 2
  // inserts, 6 steps to the next record and 5 looks up an exact key. Both vouchers share check
  // number 000100, so key 3 holds a duplicate, and the steps go on from where the third call
  // stopped, which works because the handle stays the same.
  const std::string calls =
      "[2, 0, \"\", {\"VoucherNo\":\"000010\",\"VendorKey\":\"00001\",\"CheckNo\":\"000100\"}]\n"
      "[2, 0, \"\", {\"VoucherNo\":\"000020\",\"VendorKey\":\"00001\",\"CheckNo\":\"000100\"}]\n"
      "[\"GetGreaterOrEqual\", 3, \"000000\"]\n"
      "[6, 3, \"\"]\n"
      "[6, 3, \"\"]\n"
      "[5, 0, \"0000\"]\n";
  auto r = apdata(inst, {"ops", "INVOICE"}, calls);
  EXPECT_EQ(r.exit_code, 1);  // two calls did not succeed
  EXPECT_EQ(r.err, "apdata: INVOICE: a call returned a status other than 0\n");
  std::vector<std::string> lines;
  // Cuts the output at each newline, and text after the last newline would not be counted.
  for (size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(r.out.substr(at, nl - at));
  // This has to be an ASSERT, because the checks below index all six lines.
  ASSERT_EQ(lines.size(), 6u) << r.out << r.err;
  EXPECT_EQ(lines[0].substr(0, 37), "{\"status\":0,\"key\":\"000010\",\"record\":{");
  EXPECT_EQ(lines[2].substr(0, 27), "{\"status\":0,\"key\":\"000100\",");
  EXPECT_NE(lines[2].find("\"VoucherNo\":\"000010\""), std::string::npos);  // duplicates in insertion order
  EXPECT_NE(lines[3].find("\"VoucherNo\":\"000020\""), std::string::npos);
  // The second step runs past the last voucher: status 9 with an empty key.
  EXPECT_EQ(lines[4], "{\"status\":9,\"key\":\"\"}");
  // Looking up a voucher number that does not exist gives status 4 and hands back the key as it
  // was asked for.
  EXPECT_EQ(lines[5], "{\"status\":4,\"key\":\"0000\"}");

  auto bad = apdata(inst, {"ops", "INVOICE"}, "[5, 0]\n");
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err,
            "apdata: line 1: must be [operation, keyNumber, keyBuffer] or [operation, keyNumber, keyBuffer, record]\n");
}

TEST(Apdata, OpsEndingInsideATransactionSaysItWasRolledBackAndFails) {
  Installation inst;
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  // These two lines open a transaction and insert one vendor. The three runs below differ only in
  // how they go on.
  const std::string begin = "[\"BeginTransaction\", 0, \"\"]\n",
                    insert = "[2, 0, \"\", {\"VendorKey\":\"00001\"}]\n";
  auto open = apdata(inst, {"ops", "VENDOR"}, begin + insert);
  EXPECT_EQ(open.exit_code, 1);
  EXPECT_EQ(open.err, "apdata: VENDOR: the input ended inside a transaction; the transaction was left open and rolled back\n");
  // Both calls were answered before the input ended, so their replies are printed although the
  // insert is then undone.
  EXPECT_EQ(std::count(open.out.begin(), open.out.end(), '\n'), 2);
  EXPECT_EQ(apdata(inst, {"dump", "VENDOR"}).out, "");

  // The faulty third line stops the run inside the transaction, so one message gives both the
  // error and the rollback.
  auto bad = apdata(inst, {"ops", "VENDOR"}, begin + insert + "[5, 0]\n");
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err,
            "apdata: line 3: must be [operation, keyNumber, keyBuffer] or [operation, keyNumber, keyBuffer, record]; "
            "the transaction was left open and rolled back\n");
  EXPECT_EQ(apdata(inst, {"dump", "VENDOR"}).out, "");

  // Operation 20 ends the transaction and the insert stays. It can use vendor 00001 again because
  // the earlier inserts were rolled back.
  auto ended = apdata(inst, {"ops", "VENDOR"}, begin + insert + "[20, 0, \"\"]\n");
  EXPECT_EQ(ended.exit_code, 0) << ended.err;
  EXPECT_EQ(apdata(inst, {"dump", "VENDOR"}).out.substr(0, 21), "{\"VendorKey\":\"00001\",");
}

TEST(Apdata, DumpReadsTheCheckBatchFile) {
  Installation inst;
  ASSERT_EQ(apdata(inst, {"init"}).exit_code, 0);
  // The file is made of records of 10 bytes: a count of two bytes padded with 8 blanks, then a
  // voucher number of 6 characters with a check number of 4 bytes. The lengths are given to
  // std::string because these literals contain zero bytes, and without a length the text would end
  // at the first one.
  testsupport::putWorkFile(inst, "CHKFILE.1",
                           std::string("\x02\x00", 2) + std::string(8, ' ') +
                               std::string("000120") + std::string("\x00\x00\x00\x81", 4));  // check number 1
  auto d = apdata(inst, {"dump", "CHKFILE.1"});
  EXPECT_EQ(d.exit_code, 0) << d.err;
  // The count is shown as it is stored: it says 2 although one record follows.
  EXPECT_EQ(d.out, "{\"BatchCount\":2}\n{\"BatchVoucherNo\":\"000120\",\"BatchCheckNo\":1.0}\n");
  auto missing = apdata(inst, {"dump", "CHKFILE.2"});
  EXPECT_EQ(missing.exit_code, 1);
  // A work file is refused when a key is asked for, even though the same file can be dumped
  // without one.
  auto keyed = apdata(inst, {"dump", "CHKFILE.1", "--key", "1"});
  EXPECT_EQ(keyed.exit_code, 1);
}

TEST(Apdata, ABadSettingsFileIsNamed) {
  Installation inst;
  // Opening the stream empties the settings file the constructor wrote, so the date is all that is
  // left and company is the setting reported.
  std::ofstream(inst.settingsFile()) << "date = \"07/15/89\"\n";
  auto r = apdata(inst, {"init"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "apdata: " + inst.settingsFile().string() + ": company: missing\n");
}

// Where to look when the installation is wrong: the settings file that is not there,
// and a drive whose folder is missing, named with its setting and both ways out.
TEST(Apdata, AMissingSettingsFileOrDriveFolderSaysWhereToLook) {
  Installation inst;
  auto env = inst.env();
  env.erase("AP_SYSTEM");
  // The root holds an apsystem.toml, so the program runs in an empty folder, where looking in the
  // current folder finds nothing either.
  std::filesystem::create_directories(inst.root() / "elsewhere");
  auto r = runProcess({APDATA_PATH, "dump", "VENDOR"}, "", env, inst.root() / "elsewhere");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "apdata: apsystem.toml: cannot be read (AP_SYSTEM is not set, and this folder has no apsystem.toml)\n");
  // With the variable set, the message names that path and says that AP_SYSTEM led there.
  env["AP_SYSTEM"] = (inst.root() / "none.toml").string();
  r = runProcess({APDATA_PATH, "dump", "VENDOR"}, "", env);
  EXPECT_EQ(r.err, "apdata: " + env["AP_SYSTEM"] + ": cannot be read (the settings file AP_SYSTEM names)\n");

  // The constructor writes a settings file but makes no drive folder, so a dump before any init
  // finds drive C missing.
  const auto root = inst.root() / "c";
  r = apdata(inst, {"dump", "VENDOR"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "apdata: VENDOR: the folder " + root.string() + " of drive C (drives.C in " +
                       inst.settingsFile().string() + ") does not exist: set drives.C to the folder that holds the " +
                       "data, or run apdata init to make an empty installation there\n");
  // Once the drive folder exists the check gets one step further and reports the directory under
  // it. CHKACCT is a system file, so that is the system folder and not the company's.
  std::filesystem::create_directories(root);
  r = apdata(inst, {"dump", "CHKACCT"});
  EXPECT_EQ(r.err, "apdata: CHKACCT: the directory " + inst.systemDir().string() + " does not exist: check drives.C, " +
                       "start_directory and company in " + inst.settingsFile().string() +
                       ", or run apdata init to make an empty installation there\n");
  EXPECT_FALSE(std::filesystem::exists(inst.systemDir()));  // nothing was made
}

}  // namespace
